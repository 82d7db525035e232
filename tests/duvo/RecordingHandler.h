/*
 * HandleEvent stores the code and sender, runs an optional callback and returns a preset answer,
 * while execute and Invalidate note the call and pass it on to the base class. Handlers sharing
 * one log leave a single trace of their order.
 */
#pragma once
// An EventHandler that records what it handles and can act on each event.

#include <functional>
#include <string>
#include <vector>

#include "duvo/core/EventHandler.h"

class RecordingHandler : public EventHandler {
 public:
  explicit RecordingHandler(EventHandler* parent, std::string name = "", std::vector<std::string>* log = nullptr)
      : EventHandler(parent), name_(std::move(name)), log_(log) {}

  int HandleEvent(Msg& event) override {
    codes.push_back(event.GetCode());
    senders.push_back(event.GetSender());
    if (log_) log_->push_back(name_ + ":" + std::to_string(event.GetCode()));
    // Runs after the recording and before answer is read, so the callback can still change the
    // result.
    if (onEvent) onEvent(event);
    return answer;
  }
  void execute() override {
    if (log_) log_->push_back(name_ + ":run");
    EventHandler::execute();
  }
  void Invalidate() override {
    ++invalidations;
    EventHandler::Invalidate();
  }

  std::vector<int32_t> codes;
  std::vector<EventHandler*> senders;
  std::function<void(Msg&)> onEvent;
  int answer = 0;
  int invalidations = 0;

 private:
  std::string name_;
  // Not owned and may be null; it must outlive the handler.
  std::vector<std::string>* log_;
};
