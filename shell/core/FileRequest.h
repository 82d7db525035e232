#pragma once
// FileRequest: a file some code waits for: its name and a manual-reset
// event, made clear. A copy gets an event of its own, set when the
// source's is set at that moment. Ordered by name.
#include <string>

#include "plat/sync.h"
#include "plat/types.h"

namespace shell {

class FileRequest {
 public:
  explicit FileRequest(std::string name = {});
  FileRequest(const FileRequest& other);
  FileRequest& operator=(const FileRequest& other);
  ~FileRequest();

  const std::string& Name() const { return name_; }
  // True when the event was set within milliseconds.
  bool Wait(plat::DWORD milliseconds) const;
  // Sets (true) or clears the event.
  void Set(bool signalled);
  bool IsSet() const { return Wait(0); }
  plat::HANDLE Event() const { return event_; }

  bool operator<(const FileRequest& other) const { return name_ < other.name_; }

 private:
  std::string name_;
  plat::HANDLE event_ = nullptr;
};

}  // namespace shell
