#include "threads/parker.h"

#include <linux/futex.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace plat::detail {
namespace {

timespec asTimespec(std::chrono::nanoseconds span) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span);
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(seconds.count());
  ts.tv_nsec = static_cast<long>((span - seconds).count());
  return ts;
}

}  // namespace

const std::shared_ptr<Parker>& Parker::current() {
  thread_local const std::shared_ptr<Parker> parker = std::make_shared<Parker>();
  return parker;
}

Parker::~Parker() {
  if (const int fd = wakeFd_.load(); fd >= 0) ::close(fd);
}

int Parker::wakeDescriptor() {
  int fd = wakeFd_.load(std::memory_order_acquire);
  if (fd >= 0) return fd;
  // Made by the owner only (its first descriptor sleep), so no second one races it.
  fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  wakeFd_.store(fd, std::memory_order_release);
  return fd;
}

void Parker::sleep(uint32_t ticket, const Clock::time_point* deadline) {
  timespec until{};
  if (deadline) {
    // steady_clock is CLOCK_MONOTONIC, the clock an absolute futex wait uses.
    const auto since = deadline->time_since_epoch();
    if (since.count() < 0) return;
    until = asTimespec(since);
  }
  // Returns at once when the word moved; EINTR and time-outs are ordinary returns.
  syscall(SYS_futex, &word_, FUTEX_WAIT_BITSET_PRIVATE, ticket, deadline ? &until : nullptr, nullptr,
          FUTEX_BITSET_MATCH_ANY);
}

bool Parker::sleepOrReadable(uint32_t ticket, int descriptor, const Clock::time_point* deadline) {
  const int wakeFd = wakeDescriptor();
  if (wakeFd < 0) {
    sleep(ticket, deadline);
    return false;
  }
  // Announce the poll before looking at the word, and wakers bump the word
  // before looking at this flag: one of the two always sees the other.
  polling_.store(true, std::memory_order_seq_cst);
  if (word_.load(std::memory_order_seq_cst) != ticket) {
    polling_.store(false, std::memory_order_relaxed);
    return false;
  }
  pollfd fds[2] = {{wakeFd, POLLIN, 0}, {descriptor, POLLIN, 0}};
  timespec left{};
  if (deadline) {
    const auto span = *deadline - Clock::now();
    left = asTimespec(span.count() > 0 ? std::chrono::duration_cast<std::chrono::nanoseconds>(span)
                                       : std::chrono::nanoseconds(0));
  }
  const int ready = ::ppoll(fds, 2, deadline ? &left : nullptr, nullptr);
  polling_.store(false, std::memory_order_seq_cst);
  if (ready <= 0) return false;
  if (fds[0].revents & POLLIN) {
    uint64_t count;
    [[maybe_unused]] ssize_t n = ::read(wakeFd, &count, sizeof count);
  }
  return (fds[1].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
}

void Parker::unpark() {
  word_.fetch_add(1, std::memory_order_seq_cst);
  if (polling_.load(std::memory_order_seq_cst)) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_.load(std::memory_order_acquire), &one, sizeof one);
    return;
  }
  syscall(SYS_futex, &word_, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace plat::detail
