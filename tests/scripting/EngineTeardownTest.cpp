// Engines going away one by one and in a batch: what they held is collected either way, a batch only once its
// outermost level ends.
#include <gtest/gtest.h>
#include <js/GCAPI.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "ScriptFixture.h"
#include "engine/ThreadContext.h"
#include "scripting/Engine.h"

namespace scripting {
namespace {

constexpr int kEngines = 6;
constexpr std::string_view kHolder =
    "globalThis.kept = Array.from({ length: 1e5 }, (_, i) => ({ i, j: i, k: i, l: i }));";
// Each engine keeps 100,000 objects of four properties: more than 4 MB of collected heap.
constexpr uint64_t kHeldBytes = 4'000'000;

// Names the namespace, which a small run's engine makes: a few hundred kilobytes of collected heap.
constexpr std::string_view kSmall = "const made = quarvel.activeModel;";
// Small engines gone are collected together once they hold this much, in a few megabytes of heap.
constexpr uint64_t kSmallEnginesOwed = 4 << 20;

class EngineTeardownTest : public testing::ScriptFixture {
 protected:
  static uint64_t HeapBytes() {
    JSContext* context = detail::ThreadContext::Get()->Context();
    JS_GC(context);
    return JS_GetGCParameter(context, JSGC_BYTES);
  }
  std::vector<std::unique_ptr<Engine>> HoldingEngines() {
    std::vector<std::unique_ptr<Engine>> engines;
    for (int i = 0; i < kEngines; ++i) {
      auto& engine = engines.emplace_back(std::make_unique<Engine>());
      const RunResult run = runtime_->Execute(document_, {}, "holder", [&](Lease& lease, const RunOptions& options) {
        return engine->RunModule(lease, options, folder_ / "holder.js", kHolder);
      });
      EXPECT_TRUE(run) << run.error().message;
    }
    return engines;
  }
  // Runs one small script in a new engine, which then goes away.
  void RunSmallEngine() {
    Engine engine;
    const RunResult run = runtime_->Execute(document_, {}, "small", [&](Lease& lease, const RunOptions& options) {
      return engine.RunModule(lease, options, folder_ / "small.js", kSmall);
    });
    EXPECT_TRUE(run) << run.error().message;
  }
  // Reads the heap without collecting, so that what a batch still owes is seen.
  static uint64_t HeapBytesAsIs() { return JS_GetGCParameter(detail::ThreadContext::Get()->Context(), JSGC_BYTES); }
};

TEST_F(EngineTeardownTest, EnginesGoingAwayAloneFreeWhatTheyHeld) {
  const uint64_t before = HeapBytes();
  std::vector<std::unique_ptr<Engine>> engines = HoldingEngines();
  EXPECT_GT(HeapBytesAsIs(), before + kEngines * kHeldBytes);
  engines.clear();
  EXPECT_LT(HeapBytesAsIs(), before + kHeldBytes);
}

TEST_F(EngineTeardownTest, ABatchCollectsWhatItsEnginesHeldWhenItsOutermostLevelEnds) {
  const uint64_t before = HeapBytes();
  std::vector<std::unique_ptr<Engine>> engines = HoldingEngines();
  {
    const EngineTeardownBatch outer;
    {
      const EngineTeardownBatch inner;
      engines.clear();
    }
    EXPECT_GT(HeapBytesAsIs(), before + kEngines * kHeldBytes) << "the inner level collected";
  }
  EXPECT_LT(HeapBytesAsIs(), before + kHeldBytes);
  // Engines made after a batch still work and still collect on their own.
  std::vector<std::unique_ptr<Engine>> later = HoldingEngines();
  later.clear();
  EXPECT_LT(HeapBytesAsIs(), before + kHeldBytes);
}

// Small engines leave their zones to a collection of several at once, so that many runs pile up no more than a few
// megabytes; a full collection in between destroys those zones, which the next collection must no longer name.
TEST_F(EngineTeardownTest, SmallEnginesGoingAwayAreCollectedTogether) {
  const uint64_t before = HeapBytes();
  for (int i = 0; i < 3; ++i) RunSmallEngine();
  // Destroys the three zones.
  EXPECT_LT(HeapBytes(), before + kHeldBytes);
  for (int i = 0; i < 100; ++i) {
    RunSmallEngine();
    ASSERT_LT(HeapBytesAsIs(), before + kSmallEnginesOwed) << "after " << i + 1 << " more engines";
  }
}

}  // namespace
}  // namespace scripting
