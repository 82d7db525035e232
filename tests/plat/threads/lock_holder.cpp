// plat_lock_holder NAME: takes the instance lock NAME, prints "held" or
// "busy <error>", then keeps it until its standard input closes.
#include <cstdio>
#include <unistd.h>

#include "plat/instance_lock.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  plat::InstanceLock lock = plat::InstanceLock::acquire(argv[1]);
  if (lock.held()) {
    std::printf("held\n");
  } else {
    std::printf("busy %u\n", lock.error());
  }
  std::fflush(stdout);
  char byte;
  while (read(0, &byte, 1) > 0) {
  }
  return 0;
}
