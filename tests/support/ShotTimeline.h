#pragma once
// When something first came up on a screen, told from screenshots taken at
// a steady pace and read apart from their taking. A look that shoots and
// then reads the shot (tesseract: a second or more on a busy machine) sees
// a change only at its next shot, up to a whole reading late, and by a
// different amount on each of several screens watched at once; here a
// thread only shoots, every `intervalMs`, each shot stamped with the time
// its taking began, while the caller reads the newest. What is looked for
// must stay once it is up (a prompt that waits for its answer), so the
// first shot that shows it is found afterwards, when there is time to read
// the shots in between (in halves): the moment found is late by at most
// one interval and one taking.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zevtest {

class ShotTimeline {
 public:
  using Clock = std::chrono::steady_clock;
  using Look = std::function<bool(const std::string&)>;

  // Starts shooting: `take(path)` writes one screenshot to path and says
  // whether it did; the shots are named `stem`-<n>.png.
  ShotTimeline(std::string stem, Look take, int intervalMs = 200)
      : stem_(std::move(stem)), take_(std::move(take)), interval_(intervalMs) {
    shooter_ = std::thread([this] { Shoot(); });
  }
  ShotTimeline(const ShotTimeline&) = delete;
  ShotTimeline& operator=(const ShotTimeline&) = delete;
  // Every shot but the one kept (Kept) is removed.
  ~ShotTimeline() {
    Stop();
    for (size_t i = 0; i < shots_.size(); ++i)
      if (i != kept_) std::filesystem::remove(shots_[i].path);
  }

  // Reads the newest shot with `shows` until one does, or `timeoutMs`
  // passed; the shooting stops then. Whether one showed.
  bool WaitUntilShown(const Look& shows, int timeoutMs) {
    shows_ = shows;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      size_t newest;
      {
        std::unique_lock<std::mutex> hold(lock_);
        if (!taken_.wait_until(hold, deadline, [&] { return shots_.size() > unread_; })) break;
        newest = shots_.size() - 1;
      }
      kept_ = newest;
      if (Read(newest)) {
        shown_ = newest;
        break;
      }
      unread_ = newest + 1;
      if (Clock::now() >= deadline) break;
    }
    Stop();
    return shown_ != kNone;
  }
  // When the taking of the first shot that showed began: the shots between
  // the last that did not and the one that did are read in halves. After
  // WaitUntilShown held.
  Clock::time_point FirstShown() {
    size_t low = unread_, high = shown_;
    while (low < high) {
      const size_t middle = low + (high - low) / 2;
      if (Read(middle))
        high = middle;
      else
        low = middle + 1;
    }
    kept_ = shown_ = unread_ = high;
    return shots_[high].at;
  }
  // How far the moment FirstShown gave may be from when the thing came up:
  // late by up to the time since the shot before (which did not show it),
  // early by up to its own taking, which ended before the next shot began.
  // After FirstShown.
  long FirstShownUncertaintyMs() const {
    const size_t h = shown_;
    if (h == kNone || h >= shots_.size()) return 0;
    auto ms = [](Clock::duration d) {
      return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    };
    const long before = h > 0 ? ms(shots_[h].at - shots_[h - 1].at) : 0;
    const long after = h + 1 < shots_.size() ? ms(shots_[h + 1].at - shots_[h].at) : interval_;
    return std::max(before, after);
  }
  // The shot kept: the first that showed, or the last one read.
  std::string Kept() const { return kept_ < shots_.size() ? shots_[kept_].path : ""; }
  int Shots() const { return static_cast<int>(shots_.size()); }
  int Readings() const { return readings_; }
  // The longest reading: how late a look that shoots and then reads can be.
  long LongestReadingMs() const { return longestReadingMs_; }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  struct Shot {
    std::string path;
    Clock::time_point at;
  };

  void Shoot() {
    for (int n = 0;; ++n) {
      const auto began = Clock::now();
      const std::string path = stem_ + "-" + std::to_string(n) + ".png";
      const bool ok = take_(path);
      std::unique_lock<std::mutex> hold(lock_);
      if (ok) shots_.push_back({path, began});
      taken_.notify_all();
      if (taken_.wait_until(hold, began + std::chrono::milliseconds(interval_), [&] { return stopped_; })) return;
    }
  }
  void Stop() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stopped_ = true;
      taken_.notify_all();
    }
    if (shooter_.joinable()) shooter_.join();
  }
  bool Read(size_t i) {
    ++readings_;
    std::string path;
    {
      std::lock_guard<std::mutex> hold(lock_);
      path = shots_[i].path;
    }
    const auto began = Clock::now();
    const bool shown = shows_(path);
    longestReadingMs_ = std::max<long>(
        longestReadingMs_, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began).count());
    return shown;
  }

  const std::string stem_;
  const Look take_;
  const int interval_;
  Look shows_;
  std::mutex lock_;
  std::condition_variable taken_;
  std::vector<Shot> shots_;  // in the order taken
  bool stopped_ = false;
  std::thread shooter_;
  size_t unread_ = 0;     // the shots before it are known not to show
  size_t shown_ = kNone;  // a shot known to show
  size_t kept_ = kNone;
  int readings_ = 0;
  long longestReadingMs_ = 0;
};

// Several screens watched at once, a timeline each (null for a screen not
// watched), each read by a thread of its own so that all are seen as they
// come: `shows(i, path)` reads screen i's shot (FirstShown too, later: what
// it refers to must outlive the timelines). Whether each showed.
inline std::vector<bool> waitUntilShownOnEach(std::vector<std::unique_ptr<ShotTimeline>>& timelines,
                                              const std::function<bool(size_t, const std::string&)>& shows,
                                              int timeoutMs) {
  std::vector<char> shown(timelines.size(), 0);
  std::vector<std::thread> readers;
  for (size_t i = 0; i < timelines.size(); ++i)
    if (timelines[i])
      readers.emplace_back([&, i] {
        // A copy: FirstShown reads with it after this returns.
        shown[i] = timelines[i]->WaitUntilShown([shows, i](const std::string& path) { return shows(i, path); },
                                                timeoutMs);
      });
  for (std::thread& t : readers) t.join();
  return std::vector<bool>(shown.begin(), shown.end());
}
// Each screen's first showing shot, in milliseconds after `start` (-1 for
// none), found side by side.
inline std::vector<long> firstShownOnEach(std::vector<std::unique_ptr<ShotTimeline>>& timelines,
                                          const std::vector<bool>& shown, ShotTimeline::Clock::time_point start) {
  std::vector<long> ms(timelines.size(), -1);
  std::vector<std::thread> readers;
  for (size_t i = 0; i < timelines.size(); ++i)
    if (timelines[i] && shown[i])
      readers.emplace_back([&, i] {
        ms[i] = std::chrono::duration_cast<std::chrono::milliseconds>(timelines[i]->FirstShown() - start).count();
      });
  for (std::thread& t : readers) t.join();
  return ms;
}

// The spread between the first showings found on several screens (`ms`, as
// firstShownOnEach gives them; -1 for none) that still stands for at most
// `allowedMs` between the moments they came up: the earliest and the latest
// found may each be off by its own uncertainty. Never below `floorMs`.
inline long spreadBoundMs(const std::vector<std::unique_ptr<ShotTimeline>>& timelines, const std::vector<long>& ms,
                          long allowedMs, long floorMs) {
  constexpr size_t kNone = static_cast<size_t>(-1);
  size_t earliest = kNone, latest = kNone;
  for (size_t i = 0; i < ms.size() && i < timelines.size(); ++i) {
    if (ms[i] < 0 || !timelines[i]) continue;
    if (earliest == kNone || ms[i] < ms[earliest]) earliest = i;
    if (latest == kNone || ms[i] > ms[latest]) latest = i;
  }
  if (earliest == kNone) return floorMs;
  return std::max(floorMs, allowedMs + timelines[earliest]->FirstShownUncertaintyMs() +
                               timelines[latest]->FirstShownUncertaintyMs());
}

}  // namespace zevtest
