// A document that console inputs edit, with the saved project's bytes to compare, and the check that a value an
// edit refuses inside an operation rolls back everything the operation did.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ConsoleSteps.h"
#include "SavedProject.h"
#include "ScriptFixture.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/ImageTexture.h"
#include "model/Model.h"

namespace scripting::testing {

class ModelEditFixture : public ScriptFixture {
 protected:
  void RunSteps(std::span<const Step> steps) {
    ExpectSteps(steps, *runtime_, [&](const char* input) { return Console(input); });
  }
  std::vector<uint8_t> SavedBytes() const { return SavedProjectBytes(document_); }
  // A new material, made through the kernel, on every face of the root context.
  void PaintRootFaces(const char* name, std::optional<model::ImageTexture> texture = std::nullopt) {
    model::Model& model = document_.GetMutableModel();
    auto operation = model.BeginOperation("Paint");
    ASSERT_TRUE(operation.has_value());
    auto material = model.CreateMaterial(*operation, name, {0.5f, 0.25f, 0.125f, 1.0f}, std::move(texture));
    ASSERT_TRUE(material.has_value());
    for (const model::Face& face : model.GetRootEntities().GetFaces()) {
      ASSERT_TRUE(face.SetMaterial(*operation, *material).has_value());
    }
    ASSERT_TRUE(operation->Commit().has_value());
  }

  struct BadValue {
    const char* edit;
    const char* error;  // the start of the message
    // Checks made before the operation guard leave the operation open for the next edit.
    bool aborts = true;
  };
  // Runs each edit inside an operation after `setup` (statements over `m` and `ents`, the root context), then one
  // more edit, then rethrows the edit's error: the saved bytes must stay as they were before.
  void ExpectBadValuesLeaveTheProject(std::string_view setup, std::span<const BadValue> cases) {
    const std::vector<uint8_t> before = SavedBytes();
    for (const BadValue& test : cases) {
      SCOPED_TRACE(test.edit);
      const std::string script = std::string(
                                     "const m = quarvel.activeModel; const ents = m.entities;\n"
                                     "m.operation('Bad', () => {\n") +
                                 std::string(setup) + "\n  let failure;\n  try { " + test.edit +
                                 " } catch (error) { failure = error }\n"
                                 "  try { ents.addEdges([[0, 99, 0], [1, 99, 0]]) } catch (error) { "
                                 "console.log(String(error)) }\n"
                                 "  throw failure;\n"
                                 "});\n";
      const RunResult result = RunText(script);
      ASSERT_FALSE(result.has_value());
      EXPECT_TRUE(result.error().message.starts_with(test.error)) << result.error().message;
      if (test.aborts) {
        EXPECT_TRUE(runtime_->Output().starts_with("ModelError: Mutation requires an active model.operation()\n"))
            << runtime_->Output();
      } else {
        // The run's output holds the failure itself and nothing the next edit logged.
        EXPECT_TRUE(runtime_->Output().starts_with(test.error)) << runtime_->Output();
      }
      EXPECT_EQ(SavedBytes(), before);
    }
  }
};

}  // namespace scripting::testing
