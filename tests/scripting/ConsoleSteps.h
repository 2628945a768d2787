// Console inputs run one after another, each with the outcome it must have.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <span>

#include "scripting/Runtime.h"

namespace scripting::testing {

struct Step {
  const char* input;
  const char* outcome;  // the echoed output, or the start of the error message
  bool fails = false;
};

// Runs every step with `run`; the runtime's output holds the echo of a step that succeeded.
inline void ExpectSteps(std::span<const Step> steps, const Runtime& runtime,
                        const std::function<RunResult(const char*)>& run) {
  for (const Step& step : steps) {
    SCOPED_TRACE(step.input);
    const RunResult result = run(step.input);
    if (step.fails) {
      ASSERT_FALSE(result.has_value()) << runtime.Output();
      EXPECT_TRUE(result.error().message.starts_with(step.outcome)) << result.error().message;
    } else {
      ASSERT_TRUE(result.has_value()) << result.error().message;
      EXPECT_EQ(runtime.Output(), step.outcome);
    }
  }
}

}  // namespace scripting::testing
