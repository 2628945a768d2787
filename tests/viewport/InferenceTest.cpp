/*
 * Checks the lookups from an inference kind to its label, snap flag and snap class, and the
 * Inference record that pairs a kind with a payload. The first test casts plain numbers to kinds.
 * The later ones build records, two of them around elements of a one-square model, then copy,
 * reassign or outlive them and read the payload back by its type. The death test covers kinds
 * given a payload that does not belong to them.
 */
#include <gtest/gtest.h>

#include <optional>

#include "BuilderShapes.h"
#include "detail/Inference.h"
#include "model/Model.h"

namespace {

using viewport::InferenceType;
using viewport::detail::Inference;
using viewport::detail::InferenceLabel;
using viewport::detail::SnapClassOf;
using viewport::detail::SnapsToGeometry;

// The cast checks no range, so the lookups can be asked about 0, -1 and 36 as well as the kinds 1
// to 35.
InferenceType Kind(int32_t number) {
  return static_cast<InferenceType>(number);
}

TEST(InferenceTest, KindTablesAndNumbersOutsideTheRange) {
  struct Case {
    int32_t kind;
    const char* label;
    bool snaps;
    int32_t snap_class;
  };
  // The first three rows fix the fallback outside 1 to 35: empty label, no snap, class 3. Kind 32
  // also has an empty label but class 2, so an empty label alone does not mean an unknown number.
  const Case cases[] = {
      {0, "", false, 3},
      {-1, "", false, 3},
      {36, "", false, 3},
      {1, "Origin", true, 0},
      {2, "Component Origin Point", false, 0},
      {6, "Arc Midpoint", false, 0},
      {7, "On Edge", true, 1},
      {8, "On Face", true, 2},
      {11, "On Line", false, 1},
      {12, "On Section", true, 1},
      {13, "Intersection with Hidden Section", false, 0},
      {17, "From Point", false, 1},
      {21, "Perpendicular", true, 0},
      {22, "Perpendicular to Edge", false, 1},
      {29, "Three-Quarter Circle", false, 1},
      {31, "Circle/Polygon Center", false, 0},
      {32, "", false, 2},
      {35, "Snap", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(InferenceLabel(Kind(c.kind)), c.label);
    EXPECT_EQ(SnapsToGeometry(Kind(c.kind)), c.snaps);
    EXPECT_EQ(SnapClassOf(Kind(c.kind)), c.snap_class);
  }
  // The rows above cover six snapping kinds (1, 7, 8, 12, 21, 35). The total of 10 also guards the
  // kinds without a row: one flag flipped there changes the sum.
  int snapping = 0;
  for (int32_t kind = 1; kind <= 35; ++kind) snapping += SnapsToGeometry(Kind(kind)) ? 1 : 0;
  EXPECT_EQ(snapping, 10);
}

TEST(InferenceTest, RecordsAreValuesAcrossKinds) {
  Inference guide_point(InferenceType::GuidePoint);
  const Inference copy = guide_point;
  EXPECT_EQ(copy.Kind(), InferenceType::GuidePoint);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(copy.Payload()));

  guide_point = Inference(InferenceType::Snap, viewport::detail::InferredSnap{"Corner"});
  EXPECT_EQ(guide_point.PayloadAs<viewport::detail::InferredSnap>().label, "Corner");
  EXPECT_EQ(copy.Kind(), InferenceType::GuidePoint);
}

TEST(InferenceTest, AssigningAFromPointReplacesTheSourceAlternative) {
  using viewport::detail::FromPointSource;
  using viewport::detail::InferredEdge;
  using viewport::detail::InferredFromPoint;
  model::ModelBuilder builder;
  model::test::AddPolygonFace(builder, builder.RootEntities(), {model::test::Square(0, 0, 1)});
  const model::Edge edge = builder.RootEntities().GetEdges().front();
  auto model = builder.Build();
  ASSERT_TRUE(model.has_value());
  const model::InstancePath root = *model::InstancePath::Root(*model);
  const InferredEdge on_edge{edge, *root.AttachLeaf(edge), {}};

  // Alternatives 2 and 3 are both built from an InferredEdge, so the index, not the type, carries
  // the meaning: 2 reads as Midpoint, 3 as Intersection.
  Inference from_midpoint(
      InferenceType::FromPoint,
      InferredFromPoint{{1, 2, 3}, FromPointSource(std::in_place_index<2>, on_edge), InferenceType::OnRedAxis});
  const Inference from_origin(
      InferenceType::FromPoint,
      InferredFromPoint{
          {0, 0, 0}, FromPointSource(std::in_place_index<0>, viewport::detail::InferredFrame{root, {}}), std::nullopt});
  EXPECT_EQ(viewport::detail::SourceKind(from_midpoint.PayloadAs<InferredFromPoint>().source), InferenceType::Midpoint);
  // Source and axis both have to change here: a leftover axis would still say OnRedAxis.
  from_midpoint = from_origin;
  const auto& payload = from_midpoint.PayloadAs<InferredFromPoint>();
  EXPECT_EQ(viewport::detail::SourceKind(payload.source), InferenceType::Origin);
  EXPECT_FALSE(payload.axis.has_value());
  EXPECT_EQ(viewport::detail::SourceKind(FromPointSource(std::in_place_index<3>, on_edge)),
            InferenceType::Intersection);
}

TEST(InferenceTest, RecordsOutliveTheirModel) {
  // Declared outside the block so that the record survives the model, which is destroyed at the
  // closing brace.
  std::optional<Inference> record;
  {
    model::ModelBuilder builder;
    const model::Face face =
        model::test::AddPolygonFace(builder, builder.RootEntities(), {model::test::Square(0, 0, 1)});
    auto model = builder.Build();
    ASSERT_TRUE(model.has_value());
    auto root = model::InstancePath::Root(*model);
    ASSERT_TRUE(root.has_value());
    record.emplace(InferenceType::OnFace,
                   viewport::detail::InferredFace{face, *root, cgmath::Affine3<double>{}, {0, 0, 1}});
    EXPECT_TRUE(record->PayloadAs<viewport::detail::InferredFace>().face.IsValid());
  }
  // Copying after the model is gone, then destroying the original, shows that neither step needs a
  // live model. The handles in the copy then report themselves invalid.
  const Inference copy = *record;
  record.reset();
  EXPECT_FALSE(copy.PayloadAs<viewport::detail::InferredFace>().face.IsValid());
  EXPECT_FALSE(copy.PayloadAs<viewport::detail::InferredFace>().path.IsValid());
}

TEST(InferenceDeathTest, PayloadOfAnotherKindEndsTheProcess) {
  EXPECT_DEATH(Inference(InferenceType::OnEdge, viewport::detail::InferredSnap{"x"}), "inference of kind 7");
  EXPECT_DEATH(Inference(InferenceType::Endpoint), "inference of kind 3");
}

}  // namespace
