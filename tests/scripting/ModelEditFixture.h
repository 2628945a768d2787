// A runtime over a document that tests edit through scripts: console steps, the project's saved bytes, and the rule
// that a bad value inside an operation rolls back everything the operation did.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ConsoleSteps.h"
#include "ScriptFixture.h"
#include "model/project/EncodeProject.h"

namespace scripting::testing {

// An edit that must fail inside an operation, and the start of its error message.
struct BadEdit {
  const char* edit;
  const char* error;
};

class ModelEditFixture : public ScriptFixture {
 protected:
  void RunSteps(std::span<const Step> steps) {
    ExpectSteps(steps, *runtime_, [&](const char* input) { return Console(input); });
  }

  std::vector<uint8_t> SavedBytes() const {
    auto bytes = model::project::EncodeProject(document_.GetModel(), std::nullopt);
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or(std::vector<uint8_t>());
  }

  // Runs each edit in its own operation after `setup`, statements that may name what the edits use (`m` is the
  // model, `ents` its root context). The edit throws its error, the next edit of the operation is refused, and the
  // saved project is byte for byte what it was before.
  void ExpectBadEditsRollBack(std::string_view setup, std::span<const BadEdit> edits) {
    const std::vector<uint8_t> before = SavedBytes();
    for (const BadEdit& test : edits) {
      SCOPED_TRACE(test.edit);
      const std::string script =
          "const m = quarvel.activeModel; const ents = m.entities;\n"
          "m.operation('Bad', () => {\n" +
          std::string(setup) +
          "\n  let failure;\n"
          "  try { " +
          test.edit +
          " } catch (error) { failure = error }\n"
          "  try { ents.addEdges([[0, 9, 0], [1, 9, 0]]) } catch (error) { console.log(String(error)) }\n"
          "  throw failure;\n"
          "});\n";
      const RunResult result = RunText(script);
      ASSERT_FALSE(result.has_value());
      EXPECT_TRUE(result.error().message.starts_with(test.error)) << result.error().message;
      EXPECT_TRUE(runtime_->Output().starts_with("ModelError: Mutation requires an active model.operation()\n"))
          << runtime_->Output();
      EXPECT_EQ(SavedBytes(), before);
    }
  }
};

}  // namespace scripting::testing
