// The shutdown signals as a process meets them: the first is noted, one ignored at start stays ignored, a second
// one ends the process.
#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>
#include <cstdlib>

#include "platform/ShutdownSignals.h"

namespace {

bool Readable(int fd, int wait_ms) {
  // A timeout and a failed poll both count as not readable. A wait of 0 only looks.
  pollfd entry{.fd = fd, .events = POLLIN, .revents = 0};
  return poll(&entry, 1, wait_ms) == 1;
}

using Handler = void (*)(int);

Handler CurrentHandler(int number) {
  struct sigaction current {};
  // A null new action makes sigaction report the current one without changing it.
  sigaction(number, nullptr, &current);
  return current.sa_handler;
}

TEST(ShutdownSignalCatcher, NotesTheFirstSignalAndStaysReadable) {
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(number);
    // The catcher lives for one pass, so each signal starts with nothing noted.
    auto catcher = platform::ShutdownSignalCatcher::Start();
    ASSERT_TRUE(catcher) << catcher.error();
    EXPECT_EQ(platform::ShutdownSignal(), 0);
    const int fd = platform::ShutdownSignalFd();
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(Readable(fd, 0));
    // raise returns after the handler has run on this thread, so the number can be checked without
    // waiting.
    ASSERT_EQ(std::raise(number), 0);
    EXPECT_EQ(platform::ShutdownSignal(), number);
    EXPECT_TRUE(Readable(fd, 1000));
    // Every later wait ends at once too.
    EXPECT_TRUE(Readable(fd, 0));
  }
  EXPECT_EQ(platform::ShutdownSignalFd(), -1);
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) EXPECT_EQ(CurrentHandler(number), SIG_DFL) << number;
}

TEST(ShutdownSignalCatcher, LeavesASignalIgnoredAtStartIgnored) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  sigaction(SIGHUP, &ignore, &previous);
  {
    auto catcher = platform::ShutdownSignalCatcher::Start();
    ASSERT_TRUE(catcher) << catcher.error();
    EXPECT_EQ(CurrentHandler(SIGHUP), SIG_IGN);
    ASSERT_EQ(std::raise(SIGHUP), 0);
    EXPECT_EQ(platform::ShutdownSignal(), 0);
  }
  sigaction(SIGHUP, &previous, nullptr);
}

TEST(ShutdownSignalCatcherDeathTest, ASecondSignalEndsTheProcessAtOnce) {
  // The threadsafe style runs the test binary again for the child instead of only forking it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // SIGTERM is only noted and SIGINT then kills the child. If it survived both, _Exit(0) would end
  // it normally and the KilledBySignal check would fail.
  EXPECT_EXIT(
      {
        auto catcher = platform::ShutdownSignalCatcher::Start();
        std::raise(SIGTERM);
        std::raise(SIGINT);
        std::_Exit(0);
      },
      testing::KilledBySignal(SIGINT), "");
}

}  // namespace
