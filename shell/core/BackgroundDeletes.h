#pragma once
// BackgroundDeletes: deletes files on a thread of its own, in the order
// given. Deleting a large file that was written moments ago costs the file
// system more than reading it back did, and the expansion thread should not
// wait for that between two installs.
//
// Threads: Delete and Finish from one owner thread; the deletes on the
// helper, which starts with the first Delete and ends in Finish.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace shell {

class BackgroundDeletes {
 public:
  BackgroundDeletes() = default;
  ~BackgroundDeletes();  // finishes every delete queued
  BackgroundDeletes(const BackgroundDeletes&) = delete;
  BackgroundDeletes& operator=(const BackgroundDeletes&) = delete;

  void Delete(std::string path);
  // Returns once every file queued so far is deleted; a later Delete starts
  // the helper again.
  void Finish();

 private:
  void Run();

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::string> queue_;
  bool finishing_ = false;
  std::thread helper_;
};

}  // namespace shell
