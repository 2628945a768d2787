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

}  // namespace
}  // namespace scripting
