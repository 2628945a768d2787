// Tests of the shared immutable value: holders share one value, the last one frees it (the leak checker watches),
// and holders may be copied and dropped on several threads at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/detail/SharedConst.h"

namespace model::detail {
namespace {

TEST(SharedConst, HoldersShareOneValue) {
  const SharedConst<std::string> none;
  EXPECT_FALSE(none);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(none.get(), nullptr);

  SharedConst<std::string> first = SharedConst<std::string>::Make(std::string(64, 'v'));
  SharedConst<std::string> copy = first;
  EXPECT_EQ(copy, first);
  EXPECT_EQ(copy.get(), first.get());
  EXPECT_NE(first, SharedConst<std::string>::Make(*first)) << "equality is identity";
  SharedConst<std::string> moved = std::move(copy);
  EXPECT_EQ(copy, nullptr);
  first = nullptr;
  EXPECT_EQ(*moved, std::string(64, 'v'));
  moved = moved;
  EXPECT_EQ(moved->size(), 64u);
}

TEST(SharedConst, HoldersMayComeAndGoOnSeveralThreads) {
  const SharedConst<std::vector<int>> shared = SharedConst<std::vector<int>>::Make({1, 2, 3});
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        SharedConst<std::vector<int>> copy = shared;
        if (copy->size() != 3) std::abort();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(shared->size(), 3u);
}

}  // namespace
}  // namespace model::detail
