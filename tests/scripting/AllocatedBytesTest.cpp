#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <thread>

#include "detail/AllocatedBytes.h"

namespace scripting::detail {
namespace {

constexpr int64_t kBlock = int64_t{32} << 20;
// Other threads of the test process may allocate meanwhile.
constexpr int64_t kSlack = int64_t{1} << 20;

int64_t Now() {
  return static_cast<int64_t>(AllocatedBytes());
}

// Keeps the compiler from pairing an allocation with its free and dropping both.
void* Kept(void* block) {
  asm volatile("" : : "r"(block) : "memory");
  return block;
}

TEST(AllocatedBytes, FollowsEveryWayOfAllocatingAndFreeing) {
  const struct {
    const char* how;
    void* (*allocate)();
  } cases[] = {
      {"malloc", [] { return std::malloc(kBlock); }},
      {"calloc", [] { return std::calloc(kBlock / 8, 8); }},
      {"aligned_alloc", [] { return std::aligned_alloc(4096, kBlock); }},
      {"posix_memalign",
       [] {
         void* block = nullptr;
         return posix_memalign(&block, 64, kBlock) == 0 ? block : nullptr;
       }},
      {"realloc from nothing", [] { return std::realloc(nullptr, kBlock); }},
      {"realloc growing", [] { return std::realloc(Kept(std::malloc(1024)), kBlock); }},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.how);
    const int64_t start = Now();
    void* block = Kept(test.allocate());
    ASSERT_NE(block, nullptr);
    EXPECT_NEAR(Now() - start, kBlock, kSlack);
    std::free(block);
    EXPECT_NEAR(Now() - start, 0, kSlack);
  }
}

TEST(AllocatedBytes, ReallocShrinkingAndFailingKeepTheCountRight) {
  const int64_t start = Now();
  void* block = Kept(std::malloc(kBlock));
  block = Kept(std::realloc(block, kBlock / 4));
  ASSERT_NE(block, nullptr);
  EXPECT_NEAR(Now() - start, kBlock / 4, kSlack);
#if !defined(__SANITIZE_ADDRESS__)
  // A size no allocator can give leaves the block and the count as they were (the sanitizer stops the process).
  volatile size_t impossible = SIZE_MAX / 2;
  EXPECT_EQ(std::realloc(block, impossible), nullptr);
  EXPECT_NEAR(Now() - start, kBlock / 4, kSlack);
#endif
  std::free(block);
  EXPECT_NEAR(Now() - start, 0, kSlack);
}

TEST(AllocatedBytes, ABlockCountsUntilFreedWhicheverThreadsAllocateAndFreeIt) {
  const int64_t start = Now();
  void* block = nullptr;
  std::thread([&] { block = Kept(std::malloc(kBlock)); }).join();
  // The thread that allocated it has ended.
  EXPECT_NEAR(Now() - start, kBlock, kSlack);
  std::thread([&] { std::free(block); }).join();
  EXPECT_NEAR(Now() - start, 0, kSlack);

  // Many short threads, each leaving a block behind: the ended threads' counts stay.
  constexpr int kThreads = 600;
  static void* blocks[kThreads];
  const int64_t before_many = Now();
  for (void*& each : blocks) std::thread([&each] { each = Kept(std::malloc(64 << 10)); }).join();
  EXPECT_NEAR(Now() - before_many, int64_t{kThreads} * (64 << 10), kSlack);
  for (void* each : blocks) std::free(each);
  EXPECT_NEAR(Now() - before_many, 0, kSlack);
}

}  // namespace
}  // namespace scripting::detail
