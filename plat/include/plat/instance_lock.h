#pragma once
// Single-instance locks shared between processes of the same user.
//
// A lock is a file held with flock(LOCK_EX) in the lock folder:
// $XDG_RUNTIME_DIR/zev when that variable names a folder, else $ZEV_HOME/run,
// else /tmp/zev-<uid> (made 0700 and refused unless it belongs to the user and
// no one else may write it). The kernel drops the lock when its holder dies,
// so a crashed holder never blocks the next one. Two holds of one name conflict
// inside one process too (each hold is its own open file description).
//
// The file name is derived from the caller's name: characters other than
// letters, digits, '.', '-' and '_' become '_', the result is cut to 96
// characters and a hash of the whole original name is appended, so
// "C:\Games\Zantor.dll" becomes one safe file name and distinct names never
// share a file. Names are compared exactly (case counts).

#include <string>
#include <string_view>

#include "plat/types.h"

namespace plat {

// Results of acquire(), numbered like the platform's error values
// (ERROR_ALREADY_EXISTS 183, ERROR_ACCESS_DENIED 5) under names of this seam.
constexpr DWORD INSTANCE_LOCK_HELD = 0;
constexpr DWORD INSTANCE_LOCK_UNAVAILABLE = 5;
constexpr DWORD INSTANCE_LOCK_ALREADY_HELD = 183;

// One hold of a named lock; releasing happens on release() or destruction.
// Movable, not copyable; not shared between threads without the owner's lock.
class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Tries to take the lock without waiting. The result holds it, or tells why
  // not: INSTANCE_LOCK_ALREADY_HELD (183) when another holder has it,
  // INSTANCE_LOCK_UNAVAILABLE (5) when the lock folder or file cannot be used.
  [[nodiscard]] static InstanceLock acquire(std::string_view name);

  bool held() const { return fd_ >= 0; }
  // INSTANCE_LOCK_HELD (0) while held, else the reason acquire() failed.
  DWORD error() const { return error_; }
  // Drops the hold (no-op when not held).
  void release();

 private:
  InstanceLock(int fd, DWORD error) : fd_(fd), error_(error) {}
  int fd_ = -1;
  DWORD error_ = INSTANCE_LOCK_HELD;
};

// True when some holder (this process included) has the named lock now.
// A probe: the answer may change right after the call.
bool instanceLockIsHeld(std::string_view name);

// The lock folder in use (created on demand; empty when none can be made).
std::string instanceLockFolder();
// The lock file name (no folder) for a caller's name.
std::string instanceLockFileName(std::string_view name);

}  // namespace plat
