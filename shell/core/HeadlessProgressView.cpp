/*
 * Keeps progress display state in memory instead of drawing it, so it can be read back. Setters
 * and getters take the same mutex, which lets one thread update the view while another inspects
 * it. Each getter locks separately, so two calls in a row may see different moments.
 */
#include "core/DownloadProgressView.h"

namespace shell {

bool HeadlessProgressView::Create(plat::HWND) {
  std::lock_guard<std::mutex> guard(mutex_);
  created_ = true;
  // The home button counts as shown from creation; other controls stay hidden until Show is called
  // for them.
  shown_[kProgressHomeButton] = true;
  return true;
}

void HeadlessProgressView::Destroy() {
  std::lock_guard<std::mutex> guard(mutex_);
  created_ = false;
}

void HeadlessProgressView::SetText(int control, const std::string& text) {
  std::lock_guard<std::mutex> guard(mutex_);
  texts_[control] = text;
}

void HeadlessProgressView::Show(int control, bool show) {
  std::lock_guard<std::mutex> guard(mutex_);
  shown_[control] = show;
}

void HeadlessProgressView::SetRange(uint32_t range) {
  std::lock_guard<std::mutex> guard(mutex_);
  range_ = range;
}

void HeadlessProgressView::SetPosition(uint32_t position) {
  std::lock_guard<std::mutex> guard(mutex_);
  position_ = position;
  // Counts calls, not changes, so setting the same position twice adds two.
  ++positionUpdates_;
}

void HeadlessProgressView::FitLinesToCancel(bool) {}

std::string HeadlessProgressView::Text(int control) const {
  std::lock_guard<std::mutex> guard(mutex_);
  const auto it = texts_.find(control);
  // A control whose text was never set reads as empty, and looking it up adds no entry.
  return it == texts_.end() ? std::string() : it->second;
}

bool HeadlessProgressView::Shown(int control) const {
  std::lock_guard<std::mutex> guard(mutex_);
  const auto it = shown_.find(control);
  return it != shown_.end() && it->second;
}

uint32_t HeadlessProgressView::Range() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return range_;
}

uint32_t HeadlessProgressView::Position() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return position_;
}

size_t HeadlessProgressView::PositionUpdates() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return positionUpdates_;
}

bool HeadlessProgressView::Created() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return created_;
}

}  // namespace shell
