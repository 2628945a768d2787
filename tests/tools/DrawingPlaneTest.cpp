/*
 * Checks which plane and which pair of axes drawing starts in, given what was picked, the context
 * being edited and an axis lock. The constructor builds one small model, and helpers wrap its
 * vertices, edges and faces as inferences, which are packed into an input point without a view or
 * a real pick. Each test hands such a point to the two functions under test and compares world
 * directions. Without a lock, a face or the faces along a snapped element decide, and the
 * context's ground is the fallback.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "BuilderShapes.h"
#include "detail/InputPointData.h"
#include "model/ComponentDefinition.h"
#include "model/Group.h"
#include "model/Model.h"
#include "tools/DrawingPlane.h"

namespace {

using model::test::P3;
using model::test::V3;
using viewport::InferenceType;
using viewport::InputPoint;
using viewport::detail::Inference;
using Transform = cgmath::Affine3<double>;

// Compares each component on its own. The tolerance leaves room for rounding in the sines and
// cosines of the turned group, and nothing more.
void ExpectNear(const V3& actual, const V3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
  EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

// Two floor squares side by side (sharing the corners b at (1, 0, 0) and c at (1, 1, 0)), a wall standing on the
// floor's left side (sharing its corners a at the origin and d), a loose edge, and an empty group turned 30 degrees
// about blue.
class DrawingPlaneTest : public testing::Test {
 protected:
  DrawingPlaneTest() {
    model::ModelBuilder builder;
    const model::Entities root = builder.RootEntities();
    const auto vertex = [&](P3 p) { return builder.AddVertex(root, p); };
    const model::Vertex a = vertex({0, 0, 0}), b = vertex({1, 0, 0}), c = vertex({1, 1, 0}), d = vertex({0, 1, 0});
    // The wall first, so that the corner's first edges are the wall's.
    const model::Loop wall_loop =
        model::test::AddLoopThrough(builder, root, {a, vertex({0, 0, 1}), vertex({0, 1, 1}), d});
    wall_ = builder.AddFace(root, std::vector{wall_loop}, std::nullopt, false, std::nullopt);
    const model::Loop floor_loop = model::test::AddLoopThrough(builder, root, {a, b, c, d});
    floor_ = builder.AddFace(root, std::vector{floor_loop}, std::nullopt, false, std::nullopt);
    const model::Loop next_loop =
        model::test::AddLoopThrough(builder, root, {b, vertex({2, 0, 0}), vertex({2, 1, 0}), c});
    builder.AddFace(root, std::vector{next_loop}, std::nullopt, false, std::nullopt);
    loose_ = builder.AddEdge(root, vertex({5, 5, 5}), vertex({6, 5, 5}), std::nullopt, false, false, false);
    const model::ComponentDefinition definition = builder.AddComponentDefinition("Turned");
    group_ = builder.AddGroup(root, "Turned", definition, Transform::Rotation({0, 0, 0}, {0, 0, 1}, 30), std::nullopt,
                              false);
    auto built = builder.Build();
    EXPECT_TRUE(built.has_value());
    model_.emplace(std::move(*built));
    // Taken after the model has moved into its member, so that the path starts from the stored
    // model and not from the build result.
    root_ = *model::InstancePath::Root(*model_);
    origin_ = a;
    // The floor's loop starts with the edge from a to b. That edge borders the floor alone, while
    // its end b also belongs to the second square.
    floor_edge_ = floor_->GetOuterLoop().GetEdgeUses().front().GetEdge();
  }

  // The instance path ends in an edge at the vertex, so the vertex must have at least one: front()
  // on an empty list would be undefined.
  Inference Endpoint(const model::Vertex& vertex) const {
    const model::Edge edge = vertex.GetEdges().front();
    return Inference(InferenceType::Endpoint,
                     viewport::detail::InferredVertex{vertex, edge, *root_->AttachLeaf(edge), Transform{}});
  }
  Inference OnEdge(const model::Edge& edge) const {
    return Inference(InferenceType::OnEdge,
                     viewport::detail::InferredEdge{edge, *root_->AttachLeaf(edge), Transform{}});
  }
  // The normal is passed in rather than read from the face, so a test decides its sign whatever
  // the winding of the loop.
  Inference OnFace(const model::Face& face, V3 normal) const {
    return Inference(InferenceType::OnFace,
                     viewport::detail::InferredFace{face, *root_->AttachLeaf(face), Transform{}, normal});
  }

  // Makes a valid input point with the inferences in the given order. A default InputPoint, in
  // contrast, stands for empty space in these tests.
  static InputPoint PointWith(std::vector<Inference> inferences) {
    viewport::detail::InputPointData data;
    data.valid = true;
    data.inferences = std::move(inferences);
    InputPoint point;
    point.TakeData(std::move(data));
    return point;
  }

  // Optional because the values exist only once the builder in the constructor body has made them.
  // The tests dereference them without checking.
  std::optional<model::Model> model_;
  std::optional<model::InstancePath> root_;
  std::optional<model::Face> floor_;
  std::optional<model::Face> wall_;
  std::optional<model::Edge> loose_;
  std::optional<model::Group> group_;
  std::optional<model::Vertex> origin_;
  std::optional<model::Edge> floor_edge_;
};

TEST_F(DrawingPlaneTest, EmptySpaceGivesTheGroundOfTheContext) {
  const auto [u, v] = tools::DrawingPlaneAxes(InputPoint(), *root_, 0);
  ExpectNear(tools::ResolveDrawingPlane(InputPoint(), *root_, 0), {0, 0, 1});
  ExpectNear(u, {1, 0, 0});
  ExpectNear(v, {0, 1, 0});

  // Inside the turned group the first axis becomes (cos 30°, sin 30°, 0), about (0.866, 0.5, 0),
  // so the results are world directions. The normal stays on blue because the turn is about blue.
  const model::InstancePath inside = *root_->Append(*group_);
  const double turn = std::numbers::pi / 6;
  const auto [gu, gv] = tools::DrawingPlaneAxes(InputPoint(), inside, 0);
  ExpectNear(tools::ResolveDrawingPlane(InputPoint(), inside, 0), {0, 0, 1});
  ExpectNear(gu, {std::cos(turn), std::sin(turn), 0});
  ExpectNear(gv, {-std::sin(turn), std::cos(turn), 0});
}

TEST_F(DrawingPlaneTest, AWallGivesItsPlaneWithGreenAsFirstAxis) {
  const InputPoint on_wall = PointWith({OnFace(*wall_, {1, 0, 0})});
  ExpectNear(tools::ResolveDrawingPlane(on_wall, *root_, 0), {1, 0, 0});
  // Green and blue in this order keep the pair right-handed: green cross blue gives red, the
  // wall's normal.
  const auto [u, v] = tools::DrawingPlaneAxes(on_wall, *root_, 0);
  ExpectNear(u, {0, 1, 0});
  ExpectNear(v, {0, 0, 1});
}

TEST_F(DrawingPlaneTest, SnappedEdgesAndVerticesUseTheFacesAlongThem) {
  struct Case {
    const char* name;
    std::vector<Inference> inferences;
    V3 normal;
  };
  // Read from the face instead of written out, so that the expected sign follows the face's own
  // orientation.
  const V3 floor_normal = *floor_->GetNormal();
  // At the corner a, floor and wall disagree, so the ground wins. At b both faces are flat on the
  // floor and give one normal, and an edge with a single face gives that face's. A loose edge has
  // no face, so the face picked behind it decides, or the ground when there is none.
  const std::vector<Case> cases = {
      {"vertex where floor and wall meet", {Endpoint(*origin_)}, {0, 0, 1}},
      {"vertex inside the flat floor", {Endpoint(floor_edge_->GetEnd())}, floor_normal},
      {"edge of the floor only", {OnEdge(*floor_edge_)}, floor_normal},
      {"loose edge over the wall", {OnEdge(*loose_), OnFace(*wall_, {1, 0, 0})}, {1, 0, 0}},
      {"loose edge alone", {OnEdge(*loose_)}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(tools::ResolveDrawingPlane(PointWith(c.inferences), *root_, 0), c.normal);
  }
}

// The last argument is the lock: 1, 2 and 3 give a normal along red, green and blue, and 0 in the
// other tests leaves the choice to the pick.
TEST_F(DrawingPlaneTest, TheToolsAxisLockOverridesWhatIsUnderThePointer) {
  const InputPoint on_wall = PointWith({OnFace(*wall_, {1, 0, 0})});
  // Each lock is tried over a face with a different normal, so the expected result cannot come
  // from the face itself.
  ExpectNear(tools::ResolveDrawingPlane(PointWith({OnFace(*floor_, {0, 0, 1})}), *root_, 1), {1, 0, 0});
  ExpectNear(tools::ResolveDrawingPlane(on_wall, *root_, 2), {0, 1, 0});
  ExpectNear(tools::ResolveDrawingPlane(on_wall, *root_, 3), {0, 0, 1});
  const auto [u, v] = tools::DrawingPlaneAxes(on_wall, *root_, 1);
  ExpectNear(u, {0, 1, 0});
  ExpectNear(v, {0, 0, 1});
}

}  // namespace
