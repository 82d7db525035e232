/*
 * Delete queues a path and wakes one helper thread, which takes paths from the front until Finish
 * tells it to stop. lock_ guards the queue and finishing_.
 */
#include "core/BackgroundDeletes.h"

#include <system_error>

#include "plat/fileio.h"

namespace shell {

BackgroundDeletes::~BackgroundDeletes() { Finish(); }

void BackgroundDeletes::Delete(std::string path) {
  std::lock_guard<std::mutex> guard(lock_);
  queue_.push_back(std::move(path));
  if (!helper_.joinable()) {
    try {
      helper_ = std::thread(&BackgroundDeletes::Run, this);
    } catch (const std::system_error&) {
      // No thread to be had: the file is deleted here and now.
      const std::string now = std::move(queue_.back());
      // Without a helper the queue held only this path, so no earlier delete is overtaken.
      queue_.pop_back();
      (void)plat::deleteFile(now);
      return;
    }
  }
  wake_.notify_one();
}

void BackgroundDeletes::Finish() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!helper_.joinable()) return;
    finishing_ = true;
  }
  wake_.notify_one();
  // Joined without the lock, which Run needs to empty the queue.
  helper_.join();
  std::lock_guard<std::mutex> guard(lock_);
  // Left set, it would make the next helper return as soon as it found the queue empty.
  finishing_ = false;
}

void BackgroundDeletes::Run() {
  std::unique_lock<std::mutex> guard(lock_);
  for (;;) {
    wake_.wait(guard, [this] { return finishing_ || !queue_.empty(); });
    if (queue_.empty()) return;  // finishing, and nothing is left
    const std::string path = std::move(queue_.front());
    queue_.pop_front();
    // Released during the delete, so that Delete can queue more without waiting for the disk.
    guard.unlock();
    (void)plat::deleteFile(path);
    guard.lock();
  }
}

}  // namespace shell
