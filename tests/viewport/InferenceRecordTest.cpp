/*
 * Checks how a solver candidate becomes an inference record, when a face stays kept for an input
 * point, and whether a face occurrence contains a point. The fixture builds a small model and
 * scene, and its helpers make On Face candidates that the tests vary. MakeInferenceRecord chooses
 * the payload by the candidate's kind, UpdateKeptFace returns a callable that takes the point's
 * position, and FaceContainsPoint judges a point within the candidate's own occurrence. Placements
 * of one definition share their face, so path and transform have to match.
 */
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "InferenceFixture.h"
#include "detail/InferenceRecord.h"
#include "detail/InputPointData.h"
#include "detail/KeptFace.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"

namespace {

using viewport::InferenceType;
using viewport::detail::Candidate;
using viewport::detail::EmptyInstancePath;
using viewport::detail::Inference;
using viewport::detail::InferredEdge;
using viewport::detail::InferredFace;
using viewport::detail::InferredFrame;
using viewport::detail::InferredFromPoint;
using viewport::detail::InferredLine;
using viewport::detail::InferredPerpendicular;
using viewport::detail::InferredSnap;
using viewport::detail::InferredVertex;
using viewport::detail::MakeInferenceRecord;
using viewport::test::P3;
using viewport::test::PlainCandidate;
using viewport::test::Transform;
using viewport::test::V3;

// A unit square face with a hole from (0.4, 0.4) to (0.6, 0.6) in the root, and a definition holding a unit square
// placed twice, at x = 5 and at x = 10.
class InferenceRecordTest : public testing::Test {
 protected:
  InferenceRecordTest() {
    model::ModelBuilder builder;
    const model::Entities root = builder.RootEntities();
    face_ = model::test::AddPolygonFace(
        builder, root, {model::test::Square(0, 0, 1), {{0.4, 0.4, 0}, {0.4, 0.6, 0}, {0.6, 0.6, 0}, {0.6, 0.4, 0}}});
    const model::ComponentDefinition tile = viewport::test::AddSquareDefinition(builder, "tile");
    first_ = builder.AddComponentInstance(root, "first", tile, Transform::Translation({5, 0, 0}), std::nullopt, false);
    second_ =
        builder.AddComponentInstance(root, "second", tile, Transform::Translation({10, 0, 0}), std::nullopt, false);
    scene_ = viewport::test::MakeInferenceScene(viewport::test::BuildModel(builder));
    tile_face_ = tile.GetEntities().GetFaces().front();
  }

  // The On Face candidate of the root face at `position`, as the solver makes it.
  Candidate RootFace(const P3& position, std::optional<V3> normal = V3{0, 0, 1}) const {
    // Passing std::nullopt makes a candidate without a normal; leaving the argument out gives +z.
    // The transform is the identity because the face lies in the root, under no placement.
    Candidate candidate(position, InferenceType::OnFace, 3, 0, 10, std::nullopt, std::nullopt, *face_,
                        *scene_->root->AttachLeaf(*face_), Transform{}, normal, {}, {});
    return candidate;
  }
  Candidate TileFace(const model::ComponentInstance& instance, const P3& position) const {
    // The path runs from the root through the instance to the face, and the transform is that of
    // the instance. `position` is in root coordinates, so points of the first placement have x
    // from 5 to 6.
    const model::InstancePath path = *scene_->root->Append(instance);
    return Candidate(position, InferenceType::OnFace, 3, 0, 10, std::nullopt, std::nullopt, *tile_face_,
                     *path.AttachLeaf(*tile_face_), path.GetTransformation(), V3{0, 0, 1}, {}, {});
  }

  std::optional<model::Face> face_;
  std::optional<model::Face> tile_face_;
  std::optional<model::ComponentInstance> first_;
  std::optional<model::ComponentInstance> second_;
  std::optional<viewport::test::InferenceScene> scene_;
};

// One candidate with its fields filled in is recast to one kind after another. As the input
// differs in its kind alone, each payload shows which fields that kind takes over and which it
// drops.
TEST_F(InferenceRecordTest, RecordsCarryTheFieldsOfTheirKind) {
  const model::Edge edge = scene_->model.GetRootEntities().GetEdges().front();
  const model::InstancePath edge_path = *scene_->root->AttachLeaf(edge);
  const Transform shift = Transform::Translation({1, 2, 3});
  // The normal has length 2, so a record that normalised it would show (0, 0, 1). The line origin
  // (7, 8, 9) differs from the position (4, 5, 6), so a mix-up of the two would show as well.
  Candidate full({4, 5, 6}, InferenceType::Endpoint, 0, 1, 2, edge.GetStart(), edge, *face_, edge_path, shift,
                 V3{0, 0, 2}, {7, 8, 9}, {1, 0, 0});
  full.label = "Grid";
  // Ignored by every record, the From Point one included.
  full.derivedFrom = InferredFromPoint{{1, 1, 1}, InferredFrame{edge_path, shift}, InferenceType::OnRedAxis};

  const auto record = [&full](InferenceType kind) {
    Candidate candidate = full;
    candidate.kind = kind;
    return MakeInferenceRecord(candidate);
  };

  const Inference origin = record(InferenceType::Origin);
  EXPECT_EQ(origin.PayloadAs<InferredFrame>().path, edge_path);
  EXPECT_EQ(origin.PayloadAs<InferredFrame>().transform, shift);

  const Inference endpoint = record(InferenceType::Endpoint);
  EXPECT_EQ(endpoint.PayloadAs<InferredVertex>().vertex, edge.GetStart());
  EXPECT_EQ(endpoint.PayloadAs<InferredVertex>().edge, edge);
  EXPECT_EQ(endpoint.PayloadAs<InferredVertex>().path, edge_path);

  for (const InferenceType kind : {InferenceType::Intersection, InferenceType::Midpoint, InferenceType::OnEdge}) {
    const Inference on_edge = record(kind);
    EXPECT_EQ(on_edge.Kind(), kind);
    EXPECT_EQ(on_edge.PayloadAs<InferredEdge>().edge, edge);
    EXPECT_EQ(on_edge.PayloadAs<InferredEdge>().transform, shift);
  }

  const Inference on_face = record(InferenceType::OnFace);
  EXPECT_EQ(on_face.PayloadAs<InferredFace>().face, *face_);
  EXPECT_EQ(on_face.PayloadAs<InferredFace>().normal, (V3{0, 0, 2})) << "the normal as stored, not normalised";

  for (const InferenceType kind : {InferenceType::OnLine, InferenceType::OnSection, InferenceType::OnGreenAxis,
                                   InferenceType::PerpendicularToEdge}) {
    const Inference line = record(kind);
    EXPECT_EQ(line.PayloadAs<InferredLine>().origin, (P3{7, 8, 9}));
    EXPECT_EQ(line.PayloadAs<InferredLine>().direction, (V3{1, 0, 0}));
  }

  const Inference from_point = record(InferenceType::FromPoint);
  const auto& from = from_point.PayloadAs<InferredFromPoint>();
  // The candidate's derivedFrom holds (1, 1, 1) and the red axis, yet the record has a zero source
  // position, an empty frame and no axis.
  EXPECT_EQ(from.sourcePosition, (P3{0, 0, 0}));
  ASSERT_EQ(from.source.index(), 0u);
  EXPECT_EQ(std::get<0>(from.source).path, EmptyInstancePath());
  EXPECT_EQ(std::get<0>(from.source).transform, Transform{});
  EXPECT_FALSE(from.axis.has_value());

  // The candidate offers both an edge and the line direction (1, 0, 0); the edge takes precedence.
  const Inference perpendicular = record(InferenceType::Perpendicular);
  EXPECT_EQ(perpendicular.PayloadAs<InferredPerpendicular>().edge, edge);
  EXPECT_FALSE(perpendicular.PayloadAs<InferredPerpendicular>().direction.has_value()) << "an edge gives no direction";

  EXPECT_EQ(record(InferenceType::Snap).PayloadAs<InferredSnap>().label, "Grid");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(record(InferenceType::ComponentOrigin).Payload()));
  EXPECT_EQ(record(InferenceType::Free).PayloadAs<InferredFrame>().path, edge_path);

  // A value that the conversion does not know becomes Free with an empty path and an identity
  // transform. The genuine Free record above keeps edge_path, so the two differ in payload though
  // not in kind.
  const Inference unknown = record(static_cast<InferenceType>(36));
  EXPECT_EQ(unknown.Kind(), InferenceType::Free);
  EXPECT_EQ(unknown.PayloadAs<InferredFrame>().path, EmptyInstancePath());
  EXPECT_EQ(unknown.PayloadAs<InferredFrame>().transform, Transform{});
}

// In the endpoint and face payloads a missing path becomes EmptyInstancePath and a missing normal
// becomes (0, 0, 0). The perpendicular payload holds optionals instead, and what is absent stays
// absent there.
TEST_F(InferenceRecordTest, MissingFieldsBecomeEmptyExceptInThePerpendicularRecord) {
  const model::Edge edge = scene_->model.GetRootEntities().GetEdges().front();
  const Candidate endpoint({0, 0, 0}, InferenceType::Endpoint, 0, 0, 0, edge.GetStart(), edge, std::nullopt,
                           std::nullopt, Transform::Translation({1, 0, 0}), std::nullopt, {}, {});
  const Inference endpoint_record = MakeInferenceRecord(endpoint);
  const auto& vertex = endpoint_record.PayloadAs<InferredVertex>();
  EXPECT_EQ(vertex.path, EmptyInstancePath());
  EXPECT_FALSE(vertex.path.IsValid());
  EXPECT_FALSE(vertex.path == *scene_->root) << "the empty path belongs to no model";
  EXPECT_EQ(vertex.vertex, edge.GetStart());
  EXPECT_EQ(vertex.transform, Transform::Translation({1, 0, 0}));

  const Inference face = MakeInferenceRecord(RootFace({0.5, 0.5, 0}, std::nullopt));
  EXPECT_EQ(face.PayloadAs<InferredFace>().normal, (V3{0, 0, 0}));

  // Without an edge the record falls back on the line direction, kept at its length of 3.
  Candidate along_line = PlainCandidate(InferenceType::Perpendicular, {0, 0, 0}, 1);
  along_line.lineDirection = {0, 3, 0};
  const Inference perpendicular_record = MakeInferenceRecord(along_line);
  const auto& perpendicular = perpendicular_record.PayloadAs<InferredPerpendicular>();
  EXPECT_FALSE(perpendicular.edge.has_value());
  EXPECT_FALSE(perpendicular.path.has_value());
  EXPECT_EQ(perpendicular.direction, (V3{0, 3, 0}));
}

// Either test is enough: the point lies on the face's plane, or its depth exceeds the face's by no
// more than a tolerance, which the rows place between 5e-7 and 2e-6. At z = 1 the depth is 9
// against 10 and the face is kept; at z = -2e-6 it is 10.000002 and the face is dropped.
TEST_F(InferenceRecordTest, KeptFaceNeedsThePlaneOrADepthNotBehindTheFace) {
  // The camera looks down from z = 10, so a point's depth is 10 - z; the face candidate sits at depth 10.
  struct Case {
    const char* name;
    P3 position;
    std::optional<V3> normal;
    double face_depth;
    bool kept;
  };
  // The plane reaches past the outline, so (50, 50, 0) keeps the face. The point (0.2, 0.3, 0) has
  // depth 10: against a face depth of 5 it passes by the plane, while without a normal depth alone
  // decides and it fails.
  const Case cases[] = {
      {"on the face", {0.2, 0.3, 0}, V3{0, 0, 1}, 10, true},
      {"on the plane far beyond the face", {50, 50, 0}, V3{0, 0, 1}, 10, true},
      {"on the plane behind the face's depth", {0.2, 0.3, 0}, V3{0, 0, 1}, 5, true},
      {"in front of the face", {0.5, 0.5, 1}, V3{0, 0, 1}, 10, true},
      {"behind within the depth tolerance", {0.5, 0.5, -5e-7}, V3{0, 0, 1}, 10, true},
      {"behind beyond the depth tolerance", {0.5, 0.5, -2e-6}, V3{0, 0, 1}, 10, false},
      {"well behind", {0.5, 0.5, -1}, V3{0, 0, 1}, 10, false},
      {"without normal, behind the face's depth", {0.2, 0.3, 0}, std::nullopt, 5, false},
      {"without normal, at the face's depth", {0.2, 0.3, 0}, std::nullopt, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Candidate> face = RootFace({0.5, 0.5, 0}, c.normal);
    face->viewDepth = c.face_depth;
    viewport::detail::InputPointData data;
    // An older kept face with another path, transform and normal is planted first. The checks
    // below then show that it was replaced, or removed where the new face is refused.
    data.keptFace = InferredFace{*face_, *scene_->root, Transform::Translation({1, 0, 0}), {}};
    viewport::detail::UpdateKeptFace(data, *scene_->view, face)(c.position);
    ASSERT_EQ(data.keptFace.has_value(), c.kept);
    if (c.kept) {
      EXPECT_EQ(data.keptFace->face, *face_);
      EXPECT_EQ(data.keptFace->path, *face->path);
      EXPECT_EQ(data.keptFace->normal, c.normal.value_or(V3{}));
    }
  }

  viewport::detail::InputPointData data;
  data.keptFace = InferredFace{*face_, *scene_->root, Transform{}, {}};
  const std::optional<Candidate> none;
  viewport::detail::UpdateKeptFace(data, *scene_->view, none)({0.5, 0.5, 0});
  EXPECT_FALSE(data.keptFace.has_value()) << "without a face candidate the kept face is cleared";
}

// The point has to lie on the plane, inside the outer loop and outside the hole, all seen from the
// candidate's placement. In the first tile x = 5.2 is 0.2 within the unit square, but x = 10.2 is
// 5.2 and falls outside, although the second tile shows the same face there. A zero normal defines
// no plane and counts like a missing one.
TEST_F(InferenceRecordTest, FaceContainsOnlyPointsInsideThatFaceOccurrence) {
  const viewport::detail::QueryScene& scene = scene_->Bound();
  struct Case {
    const char* name;
    Candidate face;
    P3 point;
    bool contained;
  };
  const Case cases[] = {
      {"inside", RootFace({0.1, 0.1, 0}), {0.2, 0.8, 0}, true},
      {"in the hole", RootFace({0.1, 0.1, 0}), {0.5, 0.5, 0}, false},
      {"outside the outer loop", RootFace({0.1, 0.1, 0}), {1.5, 0.5, 0}, false},
      {"off the plane", RootFace({0.1, 0.1, 0}), {0.2, 0.8, 1e-3}, false},
      {"on the plane within its tolerance", RootFace({0.1, 0.1, 0}), {0.2, 0.8, 1e-10}, true},
      {"a normal of any length", RootFace({0.1, 0.1, 0}, V3{0, 0, 5}), {0.2, 0.8, 0}, true},
      {"without normal", RootFace({0.1, 0.1, 0}, std::nullopt), {0.2, 0.8, 0}, false},
      {"zero normal", RootFace({0.1, 0.1, 0}, V3{0, 0, 0}), {0.2, 0.8, 0}, false},
      {"the candidate's own occurrence", TileFace(*first_, {5.5, 0.5, 0}), {5.2, 0.2, 0}, true},
      {"another occurrence of the same face", TileFace(*first_, {5.5, 0.5, 0}), {10.2, 0.2, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(scene.FaceContainsPoint(c.face, c.point), c.contained);
  }
  // The same point passes in the first row; taking away the path alone turns the answer to false.
  Candidate without_path = RootFace({0.1, 0.1, 0});
  without_path.path.reset();
  EXPECT_FALSE(scene.FaceContainsPoint(without_path, {0.2, 0.8, 0}));
}

TEST(FaceContainmentTest, ThePartCutAwayBySectionPlaneIsNotContainedWhileCutsShow) {
  // The active section plane keeps x >= 0.5.
  model::ModelBuilder builder;
  const model::Face face = viewport::test::AddSquareFace(builder, builder.RootEntities(), {0, 0, 0}, 1);
  builder.AddSectionPlane(builder.RootEntities(), {0.5, 0, 0}, {1, 0, 0}, "cut", "A", true, false);
  viewport::test::InferenceScene scene = viewport::test::MakeInferenceScene(viewport::test::BuildModel(builder));
  // The candidate sits at x = 0.75, on the side that the plane keeps. The point at x = 0.25 is on
  // the cut side and is contained only in the pass without cuts.
  const Candidate candidate({0.75, 0.5, 0}, InferenceType::OnFace, 3, 0, 10, std::nullopt, std::nullopt, face,
                            *scene.root->AttachLeaf(face), Transform{}, V3{0, 0, 1}, {}, {});
  for (const bool cuts : {true, false}) {
    SCOPED_TRACE(cuts);
    scene.view->SetShowSectionCuts(cuts);
    // Bound() is called again after the flag changes, so that each pass queries with its own
    // setting.
    const viewport::detail::QueryScene& bound = scene.Bound();
    EXPECT_TRUE(bound.FaceContainsPoint(candidate, {0.75, 0.5, 0}));
    EXPECT_EQ(bound.FaceContainsPoint(candidate, {0.25, 0.5, 0}), !cuts);
  }
}

}  // namespace
