// Checks a test model with the whole-model validator and for finite geometry, as every topology test does after
// each edit.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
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

// The first live arc curve whose centre, radius, axes or angles are not finite. The validator reads the positions
// of vertices, not the geometry an arc keeps beside its edges.
inline std::optional<uint64_t> NonFiniteArc(const detail::ModelState& state) {
  for (uint64_t id = 0; id < state.entities.Count(); ++id) {
    const detail::EntityRecord* record = state.entities.FindLive(EntityId{id});
    if (record == nullptr || record->type != EntityType::kArcCurve) continue;
    const auto& arc = record->payload.Get<detail::ArcCurveRecord>();
    if (!cgmath::IsFinite(arc.center) || !std::isfinite(arc.radius) || !cgmath::IsFinite(arc.normal) ||
        !cgmath::IsFinite(arc.x_axis) || !std::isfinite(arc.start_angle) || !std::isfinite(arc.end_angle)) {
      return id;
    }
  }
  return std::nullopt;
}

// Success for a sound model with finite geometry; otherwise the validator's code, message, entity ids and context
// ids, or the arc whose geometry is not finite. `hole_mode` 1 also rejects holes of one face that overlap or nest,
// 0 accepts them.
inline ::testing::AssertionResult IsValidModel(const detail::ModelState& state, int32_t hole_mode = 1) {
  if (const std::optional<ModelError> error = detail::ValidateModel(state, hole_mode)) {
    return ::testing::AssertionFailure() << "model validation failed (code " << error->code << "): " << error->message
                                         << "; entities " << JoinIds(error->entity_ids) << ", contexts "
                                         << JoinIds(error->context_ids);
  }
  if (const std::optional<uint64_t> arc = NonFiniteArc(state)) {
    return ::testing::AssertionFailure() << "arc curve " << *arc << " has non-finite geometry";
  }
  return ::testing::AssertionSuccess();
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
