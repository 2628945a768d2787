/*
 * Checks what an InputPoint answers about its position, inferences, face, reference element and
 * path. The fixture builds a small model with elements in the root and in a shifted group, and
 * helpers wrap those elements in inference records. PointWith puts such records into an
 * InputPointData and hands it to a point through TakeData, so the tests choose the records and
 * their order themselves. Root and group differ in both path and transform, so an answer shows
 * which record it came from.
 */
#include <gtest/gtest.h>

#include <utility>

#include "BuilderShapes.h"
#include "detail/InputPointData.h"
#include "model/ComponentDefinition.h"
#include "model/Group.h"
#include "model/Model.h"
#include "viewport/InputPoint.h"

namespace {

using viewport::InferenceType;
using viewport::InputPoint;
using viewport::detail::Inference;
using viewport::detail::InputPointData;
using Point = cgmath::Point3<double>;
using Transform = cgmath::Affine3<double>;

// A unit square face at height 2 in the root, and a group (shifted by 10 in x) holding a loose edge.
class InputPointTest : public testing::Test {
 protected:
  InputPointTest() {
    model::ModelBuilder builder;
    const model::Entities root_context = builder.RootEntities();
    face_ = model::test::AddPolygonFace(builder, root_context, {model::test::Square(0, 0, 1, 2)});
    const model::ComponentDefinition definition = builder.AddComponentDefinition("Inside");
    const model::Entities inner = definition.GetEntities();
    inner_edge_ = builder.AddEdge(inner, builder.AddVertex(inner, {0, 0, 0}), builder.AddVertex(inner, {1, 0, 0}),
                                  std::nullopt, false, false, false);
    group_ = builder.AddGroup(root_context, "Group", definition, shift_, std::nullopt, false);
    auto built = builder.Build();
    EXPECT_TRUE(built.has_value());
    model_.emplace(std::move(*built));
    // The path is taken from the model in its final place in model_, after the move, not from the
    // local result.
    root_ = *model::InstancePath::Root(*model_);
    group_path_ = *root_->Append(*group_);
    // The loose edge belongs to the definition's entities, so the root's own edges are those of
    // the square.
    root_edge_ = model_->GetRootEntities().GetEdges().front();
  }

  // The normal is a parameter so that a test can store one that differs from the face's own and
  // recognise it in the answer.
  Inference OnFace(const cgmath::Vector3<double>& normal = {0, 0, 1}) const {
    return Inference(InferenceType::OnFace,
                     viewport::detail::InferredFace{*face_, *root_->AttachLeaf(*face_), Transform{}, normal});
  }
  Inference RootEndpoint() const {
    return Inference(InferenceType::Endpoint,
                     viewport::detail::InferredVertex{root_edge_->GetStart(), *root_edge_,
                                                      *root_->AttachLeaf(*root_edge_), Transform{}});
  }
  // The path runs through the group and the transform repeats the group's placement, so this
  // record belongs to the group and not to the root.
  Inference GroupOnEdge() const {
    return Inference(InferenceType::OnEdge,
                     viewport::detail::InferredEdge{*inner_edge_, *group_path_->AttachLeaf(*inner_edge_), shift_});
  }
  // A line record carries no model element, path or face. Tests use it as a record that the
  // element queries have to pass over.
  static Inference OnLine() { return Inference(InferenceType::OnLine, viewport::detail::InferredLine{{}, {1, 0, 0}}); }

  // Strength 1 and the label are the same whatever records are passed; they differ from the empty
  // point's 3 and "", which lets a test see Clear reset them.
  static InputPoint PointWith(std::vector<Inference> inferences,
                              std::optional<viewport::detail::InferredFace> kept_face = std::nullopt) {
    InputPoint point;
    InputPointData data;
    data.valid = true;
    data.position = {1, 1, 2};
    data.inferences = std::move(inferences);
    data.keptFace = std::move(kept_face);
    data.snapStrength = 1;
    data.label = "On Line";
    point.TakeData(std::move(data));
    return point;
  }

  // The optionals let the constructor body fill these members in, since their values come from the
  // builder and the built model.
  const Transform shift_ = Transform::Translation({10, 0, 0});
  std::optional<model::Model> model_;
  std::optional<model::Face> face_;
  std::optional<model::Edge> root_edge_;
  std::optional<model::Edge> inner_edge_;
  std::optional<model::Group> group_;
  std::optional<model::InstancePath> root_;
  std::optional<model::InstancePath> group_path_;
};

TEST_F(InputPointTest, NewPointIsEmpty) {
  const InputPoint point;
  EXPECT_FALSE(point.IsValid());
  // An empty point still answers a position, the origin, so callers need IsValid to tell it from a
  // point really placed there.
  EXPECT_EQ(point.Position(), (Point{0, 0, 0}));
  EXPECT_TRUE(point.InferenceTypes().empty());
  EXPECT_EQ(point.SnapStrength(), 3);
  EXPECT_TRUE(point.Label().empty());
  EXPECT_FALSE(point.Face().has_value());
  EXPECT_FALSE(point.FacePlane().has_value());
  EXPECT_FALSE(point.ReferenceElement().has_value());
  EXPECT_EQ(point.ReferenceTransform(), Transform{});
  EXPECT_FALSE(point.IsInferred());
  EXPECT_FALSE(point.LiesInPath(*root_));
}

TEST_F(InputPointTest, GivenPointsAreNotInferredButKeptOnesAre) {
  const InputPoint given = InputPoint::InputPointAt({1, 2, 3});
  EXPECT_TRUE(given.IsValid());
  EXPECT_EQ(given.Position(), (Point{1, 2, 3}));
  EXPECT_FALSE(given.IsInferred());
  EXPECT_EQ(given.SnapStrength(), 3);

  const InputPoint on_line = PointWith({OnLine()});
  EXPECT_FALSE(on_line.IsInferred());
  InputPoint kept;
  // A line record alone does not count as inferred, but a point taken over with CopyFrom does.
  // Plain assignment copies the data without that effect.
  kept.CopyFrom(on_line);
  EXPECT_TRUE(kept.IsInferred());
  EXPECT_EQ(kept.Label(), "On Line");
  InputPoint assigned;
  assigned = on_line;
  EXPECT_FALSE(assigned.IsInferred());

  // Starts from a valid point so that CopyFrom has something to overwrite; copying an empty point
  // must not mark the result as held.
  InputPoint kept_invalid = on_line;
  kept_invalid.CopyFrom(InputPoint{});
  EXPECT_FALSE(kept_invalid.Data().held);
  EXPECT_FALSE(kept_invalid.IsInferred());
}

TEST_F(InputPointTest, FirstEdgeAndReferenceComeFromTheFirstRecordThatHasOne) {
  // The line has no edge, so the search moves on to the endpoint and stops before the group's
  // edge. Had the group's record won, the transform would be shift_ instead of the identity. The
  // types keep the record order: 11, 3, 7.
  const InputPoint point = PointWith({OnLine(), RootEndpoint(), GroupOnEdge()});
  EXPECT_EQ(point.InferenceTypes(), (std::vector<int32_t>{11, 3, 7}));
  EXPECT_TRUE(point.HasInferenceType(7));
  EXPECT_FALSE(point.HasInferenceType(8));
  EXPECT_TRUE(point.IsInferred());
  EXPECT_EQ(point.SnappedElement(), root_edge_);
  EXPECT_EQ(point.EndpointElement(), root_edge_->GetStart());
  EXPECT_EQ(point.ReferenceElement(), root_->AttachLeaf(*root_edge_).value());
  EXPECT_EQ(point.ReferenceTransform(), Transform{});
}

TEST_F(InputPointTest, PerpendicularWithoutEdgeIsReferencedButDoesNotDecideThePath) {
  // With no edge stored, the reference falls back to the record's own path, here the group, along
  // with its transform.
  const Inference perpendicular(
      InferenceType::Perpendicular,
      viewport::detail::InferredPerpendicular{std::nullopt, *group_path_, shift_, cgmath::Vector3<double>{1, 0, 0}});
  const viewport::detail::InferredFace kept{*face_, *root_->AttachLeaf(*face_), Transform{}, {0, 0, 1}};
  // If the perpendicular record took part in the path test, its group path would make
  // LiesInPath(*root_) false, as in the "both" case further down.
  const InputPoint point = PointWith({perpendicular}, kept);
  EXPECT_FALSE(point.SnappedElement().has_value());
  EXPECT_EQ(point.ReferenceElement(), group_path_);
  EXPECT_EQ(point.ReferenceTransform(), shift_);
  // Only the kept face decides, and it lies in the root.
  EXPECT_TRUE(point.LiesInPath(*root_));
  EXPECT_FALSE(point.LiesInPath(*group_path_));
}

TEST_F(InputPointTest, KeptFaceAnswersTheFaceQueriesOnly) {
  const viewport::detail::InferredFace kept{*face_, *root_->AttachLeaf(*face_), shift_, {0, 0, 3}};
  // The line record has no face, so the face queries fall through to the kept one. The square's
  // first corner (0, 0, 2) shifted by 10 in x gives the plane point (10, 0, 2).
  const InputPoint point = PointWith({OnLine()}, kept);
  EXPECT_EQ(point.Face(), face_);
  EXPECT_EQ(point.FaceTransform(), shift_);
  EXPECT_EQ(point.FacePath(), kept.path);
  const auto plane = point.FacePlane();
  ASSERT_TRUE(plane.has_value());
  EXPECT_EQ(plane->point, (Point{10, 0, 2}));                    // the first loop vertex, moved by the transform
  EXPECT_EQ(plane->normal, (cgmath::Vector3<double>{0, 0, 3}));  // as stored, not normalised
  // A kept face does not serve as the reference element, although it has a path.
  EXPECT_FALSE(point.ReferenceElement().has_value());
}

TEST_F(InputPointTest, OnFaceRecordWinsOverTheKeptFace) {
  const viewport::detail::InferredFace kept{*face_, *root_->AttachLeaf(*face_), shift_, {0, 0, 3}};
  // The two faces are the same element, so only transform and normal tell them apart: identity and
  // (0, 0, -1) from the record, shift_ and (0, 0, 3) from the kept face.
  const InputPoint point = PointWith({OnFace({0, 0, -1})}, kept);
  EXPECT_EQ(point.FaceTransform(), Transform{});
  EXPECT_EQ(point.FacePlane()->normal, (cgmath::Vector3<double>{0, 0, -1}));
}

TEST_F(InputPointTest, FacePlaneOfAnErasedFaceIsNothing) {
  const InputPoint point = PointWith({OnFace()});
  auto operation = model_->BeginOperation("Erase");
  ASSERT_TRUE(operation.has_value());
  const model::DrawingElement erased[] = {*face_};
  ASSERT_TRUE(model_->GetRootEntities().EraseElements(*operation, erased).has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  // The plane needs the face's live geometry and is gone once the erase is committed, while Face()
  // still returns the stored handle.
  EXPECT_FALSE(point.FacePlane().has_value());
  EXPECT_EQ(point.Face(), face_);
}

TEST_F(InputPointTest, LiesInPathNeedsEveryParticipatingRecordInThePath) {
  struct Case {
    const char* name;
    std::vector<Inference> inferences;
    bool in_root;
    bool in_group;
  };
  // With both records each path has one record outside it, so neither matches. A line does not
  // take part, and a point without any participating record lies in no path rather than in every
  // one.
  const Case cases[] = {
      {"root endpoint", {RootEndpoint()}, true, false},
      {"group edge", {GroupOnEdge()}, false, true},
      {"both", {RootEndpoint(), GroupOnEdge()}, false, false},
      {"only a line", {OnLine()}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InputPoint point = PointWith(c.inferences);
    EXPECT_EQ(point.LiesInPath(*root_), c.in_root);
    EXPECT_EQ(point.LiesInPath(*group_path_), c.in_group);
  }
}

TEST_F(InputPointTest, CopiesAreDeepAndMovesHandTheDataOver) {
  InputPoint point = PointWith({RootEndpoint()});
  // The copy is made before Clear, so it would lose its record too if the two points shared their
  // data.
  const InputPoint copy = point;
  point.Clear();
  EXPECT_EQ(point.SnapStrength(), 3);
  EXPECT_TRUE(point.Label().empty());
  EXPECT_FALSE(point.IsValid());
  EXPECT_EQ(copy.InferenceTypes(), (std::vector<int32_t>{3}));

  InputPoint moved = PointWith({GroupOnEdge()});
  // The reference makes the next line a move of the point onto itself without spelling that out,
  // which compilers may warn about. The point has to keep its record through it.
  InputPoint& alias = moved;
  moved = std::move(alias);
  EXPECT_EQ(moved.InferenceTypes(), (std::vector<int32_t>{7}));
  InputPoint target;
  target = std::move(moved);
  EXPECT_EQ(target.SnappedElement(), inner_edge_);
}

}  // namespace
