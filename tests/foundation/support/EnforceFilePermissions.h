// Lets a test see a permission failure also when it runs as root.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

namespace test {

// Makes this process obey file permissions as an ordinary user's does, also as root: every capability, those that
// override permissions among them, is given up for good. So it belongs in a child process only, such as the
// statement of EXPECT_EXIT.
inline void EnforceFilePermissions() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capset, &header, none) != 0) {
    std::perror("giving up the capabilities");
    ::_exit(2);
  }
}

}  // namespace test
