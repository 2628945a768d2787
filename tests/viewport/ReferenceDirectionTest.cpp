// Tests of the reference direction taken from a point's inferences and of the perpendicular directions made from
// it.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "QueryFixtures.h"
#include "detail/ReferenceDirections.h"

namespace viewport::test {
namespace {

using detail::Inference;
using detail::InferredEdge;
using detail::InferredFrame;
using detail::InferredLine;
using detail::InferredPerpendicular;
using detail::InferredVertex;

// Records are read in order and the first that yields a direction wins. The result keeps the
// edge's or line's own length; it is not normalised.
TEST(ReferenceDirectionTest, TheFirstRecordOnAnEdgeOrLineGivesTheDirection) {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  // End minus start gives (2, 0, 0) for this edge and (0, 3, 0) for the next, different lengths
  // that show which edge an answer came from.
  const model::Edge along_x = AddLooseEdge(builder, root, {1, 0, 0}, {3, 0, 0});
  const model::Edge along_y = AddLooseEdge(builder, root, {0, 0, 0}, {0, 3, 0});
  const model::Model model = BuildModel(builder);
  const model::InstancePath path = *model::InstancePath::Root(model);
  // Turns (2, 0, 0) into (0, 2, 0) and (0, 3, 0) into (-3, 0, 0). The shift by 5 must not show up
  // in a direction.
  const Transform turned = QuarterTurnAt({5, 5, 5});
  // Carries a real id but an empty model pointer, so the edge cannot be resolved and its record
  // must be passed over.
  const model::Edge gone(std::weak_ptr<model::detail::ModelState>{}, along_x.GetId());

  struct Case {
    const char* name;
    std::vector<Inference> records;
    std::optional<V3> expected;
  };
  // The intersection and red axis records do carry an edge or a line, yet are skipped because of
  // their type. Where a perpendicular has both an edge and a direction, the edge wins: (-3, 0, 0),
  // not (1, 1, 0).
  const Case cases[] = {
      {"kinds without an edge direction are passed over",
       {Inference(InferenceType::Origin, InferredFrame{path, {}}),
        Inference(InferenceType::Intersection, InferredEdge{along_y, path, {}}),
        Inference(InferenceType::OnRedAxis, InferredLine{{0, 0, 0}, {1, 0, 0}}),
        Inference(InferenceType::OnEdge, InferredEdge{along_x, path, turned})},
       V3{0, 2, 0}},
      {"an endpoint on an edge that is gone",
       {Inference(InferenceType::Endpoint, InferredVertex{along_x.GetStart(), gone, path, {}}),
        Inference(InferenceType::OnLine, InferredLine{{9, 9, 9}, {0, 0, 5}})},
       V3{0, 0, 5}},
      {"an endpoint's edge, without the translation",
       {Inference(InferenceType::Endpoint, InferredVertex{along_x.GetStart(), along_x, path, turned})},
       V3{0, 2, 0}},
      {"a perpendicular without edge or direction",
       {Inference(InferenceType::Perpendicular, InferredPerpendicular{std::nullopt, std::nullopt, {}, std::nullopt}),
        Inference(InferenceType::Midpoint, InferredEdge{along_y, path, {}})},
       V3{0, 3, 0}},
      {"a perpendicular's direction",
       {Inference(InferenceType::Perpendicular, InferredPerpendicular{std::nullopt, std::nullopt, {}, V3{1, 1, 0}})},
       V3{1, 1, 0}},
      {"a perpendicular's edge",
       {Inference(InferenceType::Perpendicular, InferredPerpendicular{along_y, path, turned, V3{1, 1, 0}})},
       V3{-3, 0, 0}},
      {"no records", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detail::ReferenceDirection(c.records), c.expected);
  }
}

// Up to two unit directions are expected per reference: one square to reference and normal, and
// one square to that and the reference.
TEST(ReferenceDirectionTest, PerpendicularDirectionsSkipAxesAndListedDirections) {
  const std::array<V3, 3> axes{V3{1, 0, 0}, V3{0, 1, 0}, V3{0, 0, 1}};
  const double c30 = std::sqrt(3.0) / 2;
  const double r = std::sqrt(0.5);
  const V3 up{0, 0, 1};
  struct Case {
    const char* name;
    V3 reference;
    V3 normal;
    std::vector<V3> listed;
    std::vector<V3> expected;
  };
  // For (1, 0, 1) with up, the first candidate is (0, -1, 0), an axis and so dropped, leaving (-r,
  // 0, r). At 30 degrees in the plane the second candidate is the vertical axis and drops out
  // instead. An opposite direction counts as already listed. A zero reference adds nothing.
  const Case cases[] = {
      {"along the red axis", {2, 0, 0}, up, {}, {}},
      {"horizontal at 30 degrees", {c30, 0.5, 0}, up, {}, {{0.5, -c30, 0}}},
      {"horizontal at 30 degrees, already listed the other way", {c30, 0.5, 0}, up, {{-0.5, c30, 0}}, {{-0.5, c30, 0}}},
      {"sloped along red", {1, 0, 1}, up, {}, {{-r, 0, r}}},
      {"sloped at 30 degrees", {c30, 0.5, 1}, up, {}, {{0.5, -c30, 0}, {-c30 / 2 / r, -0.25 / r, 0.5 / r}}},
      {"parallel to the plane normal", {1, 0, 1}, {2, 0, 2}, {}, {{-r, 0, r}}},
      {"of no length", {0, 0, 0}, up, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The call appends to this list, so each case works on a copy, and entries already listed must
    // stay in front.
    std::vector<V3> directions = c.listed;
    detail::AddPerpendicularDirections(c.reference, c.normal, axes, directions);
    // Stops the case on a size mismatch, since the loop indexes both lists with one counter.
    ASSERT_EQ(directions.size(), c.expected.size());
    for (size_t k = 0; k < directions.size(); ++k) {
      EXPECT_NEAR(directions[k].x, c.expected[k].x, 1e-12);
      EXPECT_NEAR(directions[k].y, c.expected[k].y, 1e-12);
      EXPECT_NEAR(directions[k].z, c.expected[k].z, 1e-12);
    }
  }
}

}  // namespace
}  // namespace viewport::test
