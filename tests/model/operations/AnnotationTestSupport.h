// A model with one annotation of every kind in its root and in a definition, and the check that a refused edit
// left the model exactly as it was.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "BuilderShapes.h"
#include "EditTestSupport.h"
#include "ValidModel.h"
#include "model/ModelBuilder.h"

namespace model::test {

inline TextStyle LabelStyle() {
  return {"Sans", 12.0, {0.2f, 0.3f, 0.4f, 1.0f}};
}

// The root holds a leader text, a screen text, a dimension, two section planes (the second active) and a guide;
// the definition's contents, placed by a group, hold one active section plane of their own.
struct AnnotatedModel {
  Model model;
  Entities root;
  Entities inner;
  Text leader;
  Text screen;
  LinearDimension dimension;
  SectionPlane plane;
  SectionPlane active_plane;
  SectionPlane inner_plane;
  Guide guide;

  detail::ModelState& State() { return *model.GetState(); }
};

inline AnnotatedModel MakeAnnotatedModel() {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  const ComponentDefinition definition = b.AddComponentDefinition("Part");
  const Entities inner = definition.GetEntities();
  const Text leader = b.AddText(root, "note", {1, 2, 3}, {0, 0, 1}, std::nullopt, false, LabelStyle());
  const Text screen = b.AddText(root, "title", {}, {}, cgmath::Point2<double>{0.25, 0.75}, false, LabelStyle());
  const LinearDimension dimension = b.AddLinearDimension(root, {0, 0, 0}, {2, 0, 0}, {0, 1, 0}, "", false);
  const SectionPlane plane = b.AddSectionPlane(root, {0, 0, 1}, {0, 0, 1}, "Cut A", "A", false, false);
  const SectionPlane active_plane = b.AddSectionPlane(root, {0, 0, 2}, {1, 0, 0}, "Cut B", "B", true, false);
  const SectionPlane inner_plane = b.AddSectionPlane(inner, {0, 0, 0}, {0, 1, 0}, "Inner", "I", true, false);
  const Guide guide = b.AddGuide(root, {1, 1, 0}, {0, 0, 1}, false);
  b.AddGroup(root, "g", definition, {}, std::nullopt, false);
  auto built = b.Build();
  EXPECT_TRUE(built.has_value()) << built.error().message;
  return {std::move(*built), root, inner, leader, screen, dimension, plane, active_plane, inner_plane, guide};
}

// The call failed with `code`, `message` and `entity_ids` (no context ids), and the model is as before the call.
template <typename Result, typename Call>
void ExpectRefusedWithoutChange(const Model& model, Call call, int32_t code, const std::string& message,
                                const std::vector<uint64_t>& entity_ids = {}) {
  const StateSnapshot before = Snapshot(*model.GetState());
  const Result result = call();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().code, code);
  EXPECT_EQ(result.error().message, message);
  EXPECT_EQ(result.error().entity_ids, entity_ids);
  EXPECT_TRUE(result.error().context_ids.empty());
  EXPECT_EQ(FirstDifference(before, Snapshot(*model.GetState())), "");
}

// The journal of the running operation is what the call left it: a call that changed nothing recorded nothing.
inline size_t JournaledRecordCount(const Model& model) {
  return model.GetState()->history.active->changes.records.Size();
}

}  // namespace model::test
