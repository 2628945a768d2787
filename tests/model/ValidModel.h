// Checks a test model with the whole-model validator, as every topology test does after each edit.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <source_location>
#include <string>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/validation/detail/ValidateModel.h"
#include "model/Model.h"

namespace model::test {

inline std::string JoinIds(const std::vector<uint64_t>& ids) {
  std::string text;
  for (const uint64_t id : ids) text += (text.empty() ? "" : ", ") + std::to_string(id);
  return "[" + text + "]";
}

}  // namespace model::test

namespace model {

// How GoogleTest shows a model error in a failed expectation.
inline void PrintTo(const ModelError& error, std::ostream* out) {
  *out << "(code " << error.code << ") \"" << error.message << "\", entities " << test::JoinIds(error.entity_ids)
       << ", contexts " << test::JoinIds(error.context_ids);
}

}  // namespace model

namespace model::test {

// Success for a sound model; otherwise the validator's code, message, entity ids and context ids. `hole_mode` 1
// also rejects holes of one face that overlap or nest, 0 accepts them.
inline ::testing::AssertionResult IsValidModel(const detail::ModelState& state, int32_t hole_mode = 1) {
  const std::optional<ModelError> error = detail::ValidateModel(state, hole_mode);
  if (!error) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "model validation failed (code " << error->code << "): " << error->message
                                       << "; entities " << JoinIds(error->entity_ids) << ", contexts "
                                       << JoinIds(error->context_ids);
}

// Fails the running test at the caller's line when the model breaks an invariant.
inline void ExpectValidModel(const detail::ModelState& state, int32_t hole_mode = 1,
                             std::source_location where = std::source_location::current()) {
  if (::testing::AssertionResult result = IsValidModel(state, hole_mode); !result) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << result.message();
  }
}

inline void ExpectValidModel(const Model& model, int32_t hole_mode = 1,
                             std::source_location where = std::source_location::current()) {
  ExpectValidModel(*model.GetState(), hole_mode, where);
}

}  // namespace model::test
