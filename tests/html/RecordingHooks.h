/*
 * Turns hook calls into lines of text, so a test can compare a whole sequence with a list of
 * strings. Both recorders append to a public list and keep the display pointer they were given
 * without owning it. Their answers are steered through public fields that a test sets before the
 * call it wants to influence.
 */
#pragma once
// Hooks that record every call the display makes, as lines of text.

#include <string>
#include <vector>

#include "html/DocumentTextElement.h"
#include "html/Hook.h"

namespace html::test {

// The calls and displays lists grow together, so entry n of one belongs to entry n of the other.
class RecordingLinkHook : public HyperlinkHook {
 public:
  int Register(DocumentHyperlinkElement* element, DocumentOwner* display, const std::string& param) override {
    int id = nextId++;
    calls.push_back("Register " + Describe(element) + " param=" + param + " -> " + std::to_string(id));
    displays.push_back(display);
    return id;
  }
  void Unregister(int id, DocumentHyperlinkElement* element, DocumentOwner* display) override {
    calls.push_back("Unregister " + std::to_string(id));
    displays.push_back(display);
  }
  void OnMouseLeave(DocumentElement* element, DocumentOwner* display) override {
    calls.push_back("OnMouseLeave " + Describe(element));
    displays.push_back(display);
  }
  bool OnClick(DocumentElement* element, DocumentOwner* display) override {
    calls.push_back("OnClick " + Describe(element));
    displays.push_back(display);
    return follow;
  }

  // Tells only text from the rest: an element that is not text is reported as "image", whatever it
  // is, and a null pointer as "null".
  static std::string Describe(const DocumentElement* element) {
    if (auto* t = dynamic_cast<const DocumentTextElement*>(element)) return "text:" + std::string(t->GetText());
    return element ? "image" : "null";
  }

  std::vector<std::string> calls;
  std::vector<DocumentOwner*> displays;
  int nextId = 100;
  bool follow = true;
};

class RecordingFrameHook : public FrameHook {
 public:
  // A refusal is counted down and returns -1 without using a handle. With refusals at 1, the first
  // call gives -1 and the second gives 1.
  int Create(const std::string& param, Display* display, const RECT* r) override {
    calls.push_back("Create " + param + (r ? " " + Rect(*r) : std::string(" null")));
    displays.push_back(display);
    if (refusals > 0) {
      --refusals;
      return -1;
    }
    return nextHandle++;
  }
  void Destroy(int handle) override { calls.push_back("Destroy " + std::to_string(handle)); }
  void Move(int handle, const RECT* r) override { calls.push_back("Move " + std::to_string(handle) + " " + Rect(*r)); }

  static std::string Rect(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  }

  std::vector<std::string> calls;
  // Filled by Create only, so its indexes do not follow those of calls once a Move or Destroy is
  // recorded.
  std::vector<Display*> displays;
  int refusals = 0;
  int nextHandle = 1;
};

}  // namespace html::test
