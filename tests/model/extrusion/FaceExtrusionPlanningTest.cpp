// Planning a multi-face extrusion through the public entry: its argument checks, the zero-distance plan, whole plans
// of small sheets and solids, the refusals, and the invariants every plan keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "EditTestSupport.h"
#include "PlannerFixtures.h"
#include "core/detail/ModelState.h"
#include "extrusion/detail/FaceExtrusionPlan.h"

namespace model::test::extrusion {
namespace {

using detail::ExtrudeFacesPlanData;
using detail::NewFace;
using detail::VertexKey;

// Keeps the order and any repeats of the indices, which the zero-distance test relies on when it
// selects a face twice. An index past the end throws from at().
std::vector<Face> Faces(const PlannerFixture& fixture, const std::vector<size_t>& selected) {
  std::vector<Face> faces;
  for (const size_t index : selected) faces.emplace_back(fixture.model.GetState(), fixture.faces.at(index));
  return faces;
}

// Goes through the root entities as a caller would, so argument checks and planning run together.
// The defaults stand for one joined selection, no change of frame and no reference face.
std::expected<FaceExtrusionPlan, ModelError> Plan(const PlannerFixture& fixture, const std::vector<size_t>& selected,
                                                  double distance, bool separate = false,
                                                  const cgmath::Affine3<double>& transform = {},
                                                  const std::optional<Face>& reference = std::nullopt) {
  return fixture.model.GetRootEntities().PlanFaceExtrusion(Faces(fixture, selected), distance, separate, transform,
                                                           reference);
}

// The refusal's message, or "" for a plan; the model is left exactly as it was either way.
std::string Refusal(const PlannerFixture& fixture, const std::vector<size_t>& selected, double distance,
                    bool separate = false) {
  // The snapshots are taken on both sides of the call and compared whether it plans or refuses, so
  // a planner that writes to the model fails here even when its message is right.
  const StateSnapshot before = Snapshot(*fixture.model.GetState());
  const auto planned = Plan(fixture, selected, distance, separate);
  EXPECT_EQ(FirstDifference(before, Snapshot(*fixture.model.GetState())), "");
  return planned ? "" : planned.error().message;
}

// The tests select face 1 as the top; faces 2 to 5 are its sides and face 0 the bottom.
MeshSpec Box() {
  return {pushpull::BoxCorners(0, 0, 0, 1, 1, 1), pushpull::BoxFaces()};
}

// A square frustum whose sides lean in steeply: the top [0.5, 1.5]^2 at height 1 on the bottom [0, 2]^2.
MeshSpec Frustum() {
  // Each side leans in by 0.5 per unit of height, so the top, 1 wide at height 1, shrinks to a
  // point at height 2. A push of 1 reaches the apex and 1.5 goes past it. The corners list the
  // bottom four first and then the top four, because the loops are borrowed from the box.
  return {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0.5, 0.5, 1}, {1.5, 0.5, 1}, {1.5, 1.5, 1}, {0.5, 1.5, 1}},
          pushpull::BoxFaces()};
}

// A free square in the plane x = 1 facing +x, before the box [2, 3] x [0, 1] x [0, 1] (the square is face 6).
MeshSpec SquareBeforeABox() {
  // The box brings eight corners and six faces, so the square's corners are 8 to 11 and its face
  // index is 6. Its loop runs along +y and then +z, which makes it face +x, towards the box one
  // unit away.
  MeshSpec mesh{pushpull::BoxCorners(2, 0, 0, 3, 1, 1), pushpull::BoxFaces()};
  for (const P3& p : std::vector<P3>{{1, 0.25, 0.25}, {1, 0.75, 0.25}, {1, 0.75, 0.75}, {1, 0.25, 0.75}}) {
    mesh.points.push_back(p);
  }
  mesh.faces.push_back({{8, 9, 10, 11}});
  return mesh;
}

// Two unit squares one above the other, facing each other.
MeshSpec FacingSquares() {
  // The upper loop is 4, 7, 6, 5, the reverse of the lower one's pattern, so it faces down while
  // the lower square faces up. The gap between them is 1.
  return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
          {{{0, 1, 2, 3}}, {{4, 7, 6, 5}}}};
}

// A square facing up and a second one hinged on its edge x = 0 and folded back onto it, all but flat.
MeshSpec FoldedFlat() {
  // The flap rises only 1e-5 over a width of 0.5, so its normal is almost exactly opposite to the
  // square's. The two loops run the hinge edge in opposite directions, so neither face has to be
  // turned over and the fold itself is what the planner meets.
  return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 1, 1e-5}, {0.5, 0, 1e-5}},
          {{{0, 1, 2, 3}}, {{0, 3, 4, 5}}}};
}

// The cases follow the order of the checks. The first breaks two rules at once, a bad context and
// an empty selection, and the context's error has to win.
TEST(ExtrudeFacePlanning, TheEntryChecksItsArgumentsInOrder) {
  const PlannerFixture fixture(SquaresInARow(1));
  const PlannerFixture other(SquaresInARow(1));
  const std::vector<Face> faces = Faces(fixture, {0});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    // Context 0 is the root. The case with 7 names a context that the fixture's model does not
    // hold.
    uint64_t context;
    std::vector<Face> faces;
    double distance;
    cgmath::Affine3<double> transform;
    ModelError refusal;
  };
  // The determinant of exactly 1e-15 sits on the limit and is refused, so the limit itself counts
  // as not invertible. The scaling by NaN would spoil the determinant as well, yet it must be
  // reported as not finite, which fixes the order of those two checks.
  const std::vector<Case> cases{
      {"a missing context before no faces", 7, {}, 1, {}, ModelError(0, "drawing context is invalid", {}, {7})},
      {"no faces", 0, {}, 1, {}, ModelError(1, "Select faces to extrude.")},
      {"a face of another model",
       0,
       Faces(other, {0}),
       1,
       {},
       ModelError(0, "face does not belong to this drawing context", {other.faces[0].GetValue()}, {0})},
      {"an infinite distance",
       0,
       faces,
       std::numeric_limits<double>::infinity(),
       {},
       ModelError(1, "The extrusion distance must be finite.")},
      {"a linear part that is not finite", 0, faces, 1, cgmath::Affine3<double>::Scaling(1, nan, 1),
       ModelError(2, "extrusion transform must be finite")},
      {"a determinant of exactly 1e-15", 0, faces, 1, cgmath::Affine3<double>::Scaling(1e-15, 1, 1),
       ModelError(2, "extrusion transform must be invertible")},
  };
  for (const Case& c : cases) {
    // Built by hand from a context id, because the root entities could not stand for a missing
    // context.
    const Entities context(fixture.model.GetState(), c.context);
    const auto planned = context.PlanFaceExtrusion(c.faces, c.distance, false, c.transform, std::nullopt);
    ASSERT_FALSE(planned.has_value()) << c.name;
    // Compares whole errors, so the code and the ids attached to them are covered as well as the
    // message.
    EXPECT_EQ(planned.error(), c.refusal) << c.name;
  }
  // Only the linear part is tested: a translation that is not finite fails later, on the geometry.
  const auto translated = fixture.model.GetRootEntities().PlanFaceExtrusion(
      faces, 1, false, cgmath::Affine3<double>::Translation({nan, 0, 0}), std::nullopt);
  // The translation passes the argument checks and is caught later, so only the error's code is
  // tested and its wording is left open.
  ASSERT_FALSE(translated.has_value());
  EXPECT_EQ(translated.error().code, ModelError::kGeometry);
}

TEST(ExtrudeFacePlanning, AZeroDistancePlansOnlyThePlanesAndTheFacesAsTheyAre) {
  const PlannerFixture fixture(SquaresInARow(2));
  auto& state = *fixture.model.GetState();
  // A distance of 1e-9 already counts as zero. The selection names face 1 twice, with face 0 in
  // between.
  const auto planned = Plan(fixture, {1, 0, 1}, 1e-9);
  ASSERT_TRUE(planned.has_value()) << planned.error().message;
  const ExtrudeFacesPlanData& plan = **planned;
  // The plan refers to the model through a weak pointer and records the revision and the edit
  // stamp it was made at, which together tie it to one state of that model.
  EXPECT_EQ(plan.model.lock().get(), &state);
  EXPECT_EQ(plan.revision, state.revision);
  EXPECT_EQ(plan.edit_stamp, state.edit_stamp);
  // The second face once, in the order of first appearance.
  ASSERT_EQ(plan.planes.size(), 2u);
  // The first plane belongs to the second square, whose loop starts at x = 1, because that face
  // was selected first.
  EXPECT_EQ(plan.planes[0].point, (P3{1, 0, 0}));
  EXPECT_EQ(plan.planes[0].normal, (V3{0, 0, 1}));
  // One polygon per distinct face, in the same order as the planes and at the faces' present
  // positions.
  EXPECT_EQ(plan.preview_polygons, (std::vector<detail::PolygonSet>{{{{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}},
                                                                    {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}}));
  // Nothing to delete, create, move or join: a zero distance describes the selection without any
  // change to carry out.
  EXPECT_TRUE(plan.deleted_faces.empty());
  EXPECT_TRUE(plan.new_faces.empty());
  EXPECT_TRUE(plan.vertex_positions.empty());
  EXPECT_TRUE(plan.edge_plans.empty());
}

TEST(ExtrudeFacePlanning, PlanesAndPositionsFollowTheTransform) {
  const PlannerFixture fixture(SquaresInARow(1));
  // Twice the size, lifted: the distance is measured in the larger frame and positions come back in the context's.
  const cgmath::Affine3<double> transform{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {0, 0, 5}};
  const auto planned = Plan(fixture, {0}, 1, false, transform);
  ASSERT_TRUE(planned.has_value()) << planned.error().message;
  // The plane is given in the transformed frame: z = 0 becomes 2 * 0 + 5 = 5.
  EXPECT_EQ((*planned)->planes.front().point, (P3{0, 0, 5}));
  // The moved copy lies at 5 + 1 = 6 in the transformed frame, and going back gives (6 - 5) / 2 =
  // 0.5. A distance measured in the context's own frame would give 1 here.
  for (const auto& [key, position] : (*planned)->vertex_positions) EXPECT_DOUBLE_EQ(position.z, 0.5);
  // The preview stays in the transformed frame, so it shows 6 where the stored position is 0.5.
  EXPECT_DOUBLE_EQ((*planned)->preview_polygons.front().front().front().z, 6);
}

TEST(ExtrudeFacePlanning, ThreeCoplanarFacesInARowGetOneWallPerSide) {
  const PlannerFixture fixture(SquaresInARow(3));
  // The count is the same with separate on, because coplanar faces that touch stay in one group
  // either way.
  for (const bool separate : {false, true}) {
    const auto planned = Plan(fixture, {0, 1, 2}, 1, separate);
    ASSERT_TRUE(planned.has_value()) << planned.error().message;
    const ExtrudeFacesPlanData& plan = **planned;
    // Three moved faces, a merged wall along each long side and one at each end, and three base faces.
    ASSERT_EQ(plan.new_faces.size(), 10u) << separate;
    // Only the moved copies are reported; the walls and base faces are not.
    EXPECT_EQ(std::ranges::count_if(plan.new_faces, [](const NewFace& face) { return face.reported; }), 3);
    std::vector<size_t> wall_sizes;
    for (const NewFace& face : plan.new_faces) {
      // An empty record.loops picks out the walls, which have no single face to take a record
      // from.
      if (face.record.loops.empty()) wall_sizes.push_back(face.loops.front().size());
    }
    // Sorted because the order of the walls is not part of what is checked.
    std::ranges::sort(wall_sizes);
    // A long wall runs past four vertices at the bottom and four at the top, so its loop has 8
    // keys. An end wall has 2 and 2.
    EXPECT_EQ(wall_sizes, (std::vector<size_t>{4, 4, 8, 8})) << separate;
    // The ten new faces less the three base faces, which the preview leaves out.
    EXPECT_EQ(plan.preview_polygons.size(), 7u) << separate;
    // The three original squares go, since moved and base faces take their place.
    EXPECT_EQ(plan.deleted_faces.size(), 3u) << separate;
  }
}

TEST(ExtrudeFacePlanning, ABoxTopReshapesItsSidesInsteadOfWallingThem) {
  const PlannerFixture fixture(Box());
  // Pulling up and pushing down must give the same structure, as the top's neighbours follow it
  // both ways.
  for (const double distance : {0.5, -0.5}) {
    const auto planned = Plan(fixture, {1}, distance);
    ASSERT_TRUE(planned.has_value()) << planned.error().message;
    const ExtrudeFacesPlanData& plan = **planned;
    // The top and its four sides are replaced, and the bottom stays, since none of its corners
    // move.
    EXPECT_EQ(plan.deleted_faces.size(), 5u) << distance;
    ASSERT_EQ(plan.new_faces.size(), 5u) << distance;
    // Each side is a quad again, from its bottom edge to the moved top edge.
    for (size_t side = 1; side < 5; ++side) {
      // Index 0 holds the moved top, so the reshaped sides are 1 to 4.
      const auto& loop = plan.new_faces[side].loops.front();
      ASSERT_EQ(loop.size(), 4u) << side;
      // Two keys are moved copies of the top corners and two are existing bottom corners. A side
      // that kept its old top edge as well would have more than four keys.
      EXPECT_EQ(std::ranges::count_if(loop, [](const VertexKey& key) { return key.IsMoved(); }), 2) << side;
    }
  }
}

TEST(ExtrudeFacePlanning, RefusalsLeaveTheModelAsItWas) {
  struct Case {
    const char* name;
    MeshSpec mesh;
    std::vector<size_t> selected;
    double distance;
    std::string refusal;
  };
  // The square at x = 1 pushed by 1.5 ends at 2.5, inside the box that starts at 2. The facing
  // squares each move 0.75 across a gap of 1, so they pass each other. The box top goes from 1 to
  // -0.5, below its bottom at 0, and there it is the sides around it that turn over, hence the
  // other wording.
  const std::vector<Case> cases{
      {"two faces folded flat onto each other",
       FoldedFlat(),
       {0, 1},
       0.1,
       "Extrude can't move faces that fold back onto each other."},
      {"a face pushed into a box beside it",
       SquareBeforeABox(),
       {6},
       1.5,
       "Extrude would run into other geometry; try a smaller distance."},
      {"two faces pushed into each other",
       FacingSquares(),
       {0, 1},
       0.75,
       "The extruded faces would run into each other; try a smaller distance."},
      {"a strip with one twist",
       TwistedStrip(),
       {0, 1, 2, 3, 4, 5},
       0.1,
       "Extrude can't orient the selected faces to one side."},
      {"a frustum's top pushed to its apex",
       Frustum(),
       {1},
       1,
       "The distance is too large: a face would turn inside out."},
      {"a frustum's top pushed past its apex",
       Frustum(),
       {1},
       1.5,
       "The distance is too large: a face would turn inside out."},
      {"a box top pulled through its bottom",
       Box(),
       {1},
       -1.5,
       "The distance is too large: a face around the extrusion would turn inside out."},
  };
  for (const Case& c : cases) {
    const PlannerFixture fixture(c.mesh);
    // The text is compared in full, so a case that is refused for a different reason fails. A plan
    // gives an empty string and fails too.
    EXPECT_EQ(Refusal(fixture, c.selected, c.distance), c.refusal) << c.name;
  }
}

TEST(ExtrudeFacePlanning, AForeignOrStaleReferenceFaceIsIgnored) {
  // The second square is wound to face down. With no usable reference the first square's side
  // wins, which gives +z.
  const PlannerFixture fixture(SquaresInARow(2, {1}));
  const PlannerFixture other(SquaresInARow(1));
  // The three entries stand for no reference, a face of another model and an id that this model
  // does not hold. All three must give the same plane, and the last two must not turn into a
  // refusal.
  for (const std::optional<Face>& reference :
       {std::optional<Face>(), std::optional<Face>(Face(other.model.GetState(), other.faces[0])),
        std::optional<Face>(Face(fixture.model.GetState(), EntityId(999999)))}) {
    const auto planned = Plan(fixture, {0, 1}, 1, false, {}, reference);
    ASSERT_TRUE(planned.has_value()) << planned.error().message;
    EXPECT_EQ((*planned)->planes[0].normal, (V3{0, 0, 1}));
  }
  // A reference face among the selection decides the side.
  const auto planned = Plan(fixture, {0, 1}, 1, false, {}, Face(fixture.model.GetState(), fixture.faces[1]));
  ASSERT_TRUE(planned.has_value()) << planned.error().message;
  // The reference faces down, so the first square is turned to it and its plane flips from +z to
  // -z.
  EXPECT_EQ((*planned)->planes[0].normal, (V3{0, 0, -1}));
}

// Every key of every new face has a position and every edge a plan, for every fixture of the planner's tests.
TEST(ExtrudeFacePlanning, EveryPlannedKeyHasAPositionAndEveryEdgeAPlan) {
  // A 3 by 3 square with a 1 by 1 hole, and a second face that fills the hole. The hole's loop
  // runs the opposite way to the outer one, so the cases also cover a face with two loops.
  const MeshSpec framed{{{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}},
                        {{{0, 1, 2, 3}, {4, 7, 6, 5}}, {{4, 5, 6, 7}}}};
  struct Case {
    const char* name;
    MeshSpec mesh;
    std::vector<std::vector<size_t>> selections;
  };
  // Some combinations are bound to be refused, such as the facing squares moved by 0.75. They stay
  // in the table because a refusal must leave the model alone too.
  const std::vector<Case> cases{
      {"squares in a row", SquaresInARow(3, {1}), {{0}, {0, 1, 2}, {0, 2}}},
      {"bent sheet", BentSheet(), {{0}, {0, 1}}},
      {"twisted strip", TwistedStrip(), {{0}, {0, 1, 2}}},
      {"box", Box(), {{1}, {1, 2}, {0, 1, 2, 3, 4, 5}}},
      {"frustum", Frustum(), {{1}, {2}}},
      {"framed square", framed, {{0}, {1}, {0, 1}}},
      {"divided box", pushpull::DividedBox(), {{0}, {1}, {0, 1}}},
      {"square before a box", SquareBeforeABox(), {{6}, {6, 2}}},
      {"facing squares", FacingSquares(), {{0, 1}}},
      {"folded flat", FoldedFlat(), {{0}, {0, 1}}},
  };
  size_t plans = 0;
  for (const Case& c : cases) {
    const PlannerFixture fixture(c.mesh);
    for (const auto& selection : c.selections) {
      for (const double distance : {0.25, -0.25, 0.75, -0.75}) {
        for (const bool separate : {false, true}) {
          const StateSnapshot before = Snapshot(*fixture.model.GetState());
          const auto planned = Plan(fixture, selection, distance, separate);
          // Checked before the refusals are skipped, so it covers every combination.
          EXPECT_EQ(FirstDifference(before, Snapshot(*fixture.model.GetState())), "") << c.name;
          if (!planned) continue;
          ++plans;
          const ExtrudeFacesPlanData& plan = **planned;
          for (const NewFace& face : plan.new_faces) {
            for (const auto& loop : face.loops) {
              for (size_t j = 0; j < loop.size(); ++j) {
                // Existing keys are exempt, because their positions are in the model and the plan
                // holds only those of moved copies.
                if (loop[j].IsMoved()) {
                  EXPECT_TRUE(plan.vertex_positions.contains(loop[j])) << c.name << distance;
                }
                // The remainder joins the last key back to the first, so the closing edge of each
                // loop is checked as well.
                EXPECT_TRUE(plan.edge_plans.contains(detail::MakeEdgeKey(loop[j], loop[(j + 1) % loop.size()])))
                    << c.name << distance;
              }
            }
          }
        }
      }
    }
  }
  // Most of them plan: the invariant is not checked on refusals alone.
  EXPECT_GT(plans, 100u);
}

}  // namespace
}  // namespace model::test::extrusion
