// Tests of validating only what an edit touched: it refuses what the context's own validation refuses, with the same
// first error, also when the broken record is one the edit left alone but whose check reads a touched one.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "BuilderShapes.h"
#include "EditTestSupport.h"
#include "core/detail/ModelState.h"
#include "core/validation/detail/ValidateModel.h"
#include "model/Curve.h"
#include "model/Edge.h"
#include "model/Face.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/Vertex.h"

namespace model::test {
namespace {

// A square face with a square hole, an open curve of two edges and a row of loose edges, enough that a small
// edit's records are far fewer than the context lists.
struct TouchedFixture {
  Model model;
  EntityId outer_edge;   // an edge of the face's outer loop
  EntityId hole_corner;  // a corner of the hole
  EntityId curve_edge;   // the curve's second edge
  EntityId loose_start;  // the first loose edge's ends
  EntityId loose_end;
};

TouchedFixture MakeTouchedFixture() {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  const Face face = AddPolygonFace(builder, root, {Square(0, 0, 4), Square(1, 1, 1)});
  std::vector<Vertex> curve_points;
  for (const P3& p : std::vector<P3>{{0, 10, 0}, {1, 10, 0}, {2, 11, 0}}) {
    curve_points.push_back(builder.AddVertex(root, p));
  }
  const std::vector<Edge> curve{
      builder.AddEdge(root, curve_points[0], curve_points[1], std::nullopt, false, false, false),
      builder.AddEdge(root, curve_points[1], curve_points[2], std::nullopt, false, false, false)};
  builder.AddCurve(root, curve);
  std::vector<Vertex> loose;
  for (int i = 0; i < 200; ++i) {
    const Vertex start = builder.AddVertex(root, {double(i), 20, 0});
    const Vertex end = builder.AddVertex(root, {double(i), 21, 0});
    builder.AddEdge(root, start, end, std::nullopt, false, false, false);
    loose.push_back(start);
    loose.push_back(end);
  }
  auto model = builder.Build();
  EXPECT_TRUE(model.has_value()) << (model ? "" : model.error().message);
  const detail::ModelState& state = *model->GetState();
  const auto edge_of_loop = [&](EntityId loop) {
    const EntityId use = state.entities[loop].payload.Get<detail::LoopRecord>().edge_uses[0];
    return state.entities[use].payload.Get<detail::EdgeUseRecord>().edge;
  };
  const auto& loops = state.entities[face.GetId()].payload.Get<detail::FaceRecord>().loops;
  const EntityId outer_edge = edge_of_loop(loops[0]);
  const EntityId hole_corner = state.entities[edge_of_loop(loops[1])].payload.Get<detail::EdgeRecord>().start;
  return {std::move(*model), outer_edge, hole_corner, curve[1].GetId(), loose[0].GetId(), loose[1].GetId()};
}

TEST(ValidateTouchedRecordsTest, RefusesWhatTheContextsValidationRefuses) {
  struct Case {
    std::string name;
    std::function<void(MutationWriter&, const TouchedFixture&)> edit;
    std::string reason;  // the end of the first error's message; empty for a sound edit
  };
  const std::vector<Case> cases{
      {"a loose edge moved a little",
       [](MutationWriter& w, const TouchedFixture& f) {
         w.EditPosition(f.loose_end) = {0, 22, 0};
       },
       ""},
      {"a new vertex without a finite position",
       [](MutationWriter& w, const TouchedFixture&) {
         WriteVertex(w, {std::nan(""), 0, 0});
       },
       " has a non-finite position"},
      // The edge is untouched: only its end moved.
      {"an end moved onto the other end of its edge",
       [](MutationWriter& w, const TouchedFixture& f) {
         w.EditPosition(f.loose_end) = {0, 20 + 1e-10, 0};
       },
       " is shorter than the model's point tolerance"},
      // The loop that runs along the edge is untouched.
      {"an edge of a loop given another end",
       [](MutationWriter& w, const TouchedFixture& f) {
         w.Edit(f.outer_edge).payload.Get<detail::EdgeRecord>().end = f.loose_start;
       },
       " is disconnected"},
      // The face is untouched: its hole now reaches out of it.
      {"a corner of a hole moved out of its face",
       [](MutationWriter& w, const TouchedFixture& f) {
         w.EditPosition(f.hole_corner) = {6, 6, 0};
       },
       "hole"},
      // The curve is untouched.
      {"an edge of a curve given another start",
       [](MutationWriter& w, const TouchedFixture& f) {
         w.Edit(f.curve_edge).payload.Get<detail::EdgeRecord>().start = f.loose_start;
       },
       " has disconnected edges"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TouchedFixture f = MakeTouchedFixture();
    detail::ModelState& state = *f.model.GetState();
    auto operation = f.model.BeginOperation("Break");
    ASSERT_TRUE(operation.has_value());
    {
      MutationWriter writer(state);
      c.edit(writer, f);
      const std::vector<uint64_t> root{0};
      const std::optional<ModelError> whole = detail::ValidateEntities(state, root, 1);
      const std::optional<ModelError> touched =
          detail::ValidateTouchedRecords(state, 0, writer.TouchedIds().ToVector(), 1);
      EXPECT_EQ(touched, whole);
      ASSERT_EQ(touched.has_value(), !c.reason.empty()) << (touched ? touched->message : "");
      if (touched) EXPECT_NE(touched->message.find(c.reason), std::string::npos) << touched->message;
    }
    operation->Abort();
  }
}

}  // namespace
}  // namespace model::test
