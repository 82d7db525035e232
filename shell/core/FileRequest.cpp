/*
 * Pairs a name with an event that each object creates, owns and closes itself. Copying passes on
 * the name and the current state, never the handle, so no two objects close the same one.
 */
#include "core/FileRequest.h"

#include "plat/sync.h"

namespace shell {

FileRequest::FileRequest(std::string name) : name_(std::move(name)), event_(plat::createEvent(true, false)) {}

FileRequest::FileRequest(const FileRequest& other)
    : name_(other.name_), event_(plat::createEvent(true, other.IsSet())) {}

FileRequest& FileRequest::operator=(const FileRequest& other) {
  if (this != &other) {
    name_ = other.name_;
    // Keeps this object's own handle, so code already waiting on it sees the new state.
    Set(other.IsSet());
  }
  return *this;
}

FileRequest::~FileRequest() {
  if (event_) plat::closeHandle(event_);
}

bool FileRequest::Wait(plat::DWORD milliseconds) const {
  return event_ && plat::waitForSingleObject(event_, milliseconds) == plat::WAIT_OBJECT_0;
}

void FileRequest::Set(bool signalled) {
  if (!event_) return;
  if (signalled) plat::setEvent(event_);
  else plat::resetEvent(event_);
}

}  // namespace shell
