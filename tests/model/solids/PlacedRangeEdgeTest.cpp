// Sweeps, bevels, booleans, explodes and meshes made inside a group scaled ten thousand times: geometry whose world
// position reaches the edge of the coordinate range is made, and a sweep or mesh that would carry it just beyond is
// refused with the model unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SolidScenes.h"
#include "model/Bevel.h"
#include "model/Edge.h"
#include "model/Entities.h"
#include "model/MeshPolygon.h"
#include "model/SolidBooleans.h"
#include "model/ValueChecks.h"

namespace model::test {
namespace {

constexpr double kScale = 1e4;
// The contents' coordinate that the group places at the edge of the range.
const double kEdge = kMaxCoordinate / kScale;

using Run = std::function<std::expected<void, ModelError>(const ModelOperation&, const Entities&, double reach)>;

struct PlacedCase {
  std::string name;
  // Fills the scaled group's contents, which reach the edge when `reach` is kEdge.
  std::function<void(ModelBuilder&, const Entities&)> fill;
  // Makes geometry in the contents whose farthest x is `reach`.
  Run run;
  // The refusal just beyond the edge; none where the operation makes nothing outside what is already there.
  std::optional<std::string> beyond_message;
};

void AddBoxGroup(ModelBuilder& builder, const Entities& into, const P3& low, const P3& high) {
  const ComponentDefinition definition = builder.AddComponentDefinition("");
  SolidShapes(builder, definition.GetEntities()).AddBox(low, high);
  builder.AddGroup(into, "", definition, Affine(), std::nullopt, false);
}

std::vector<PlacedCase> PlacedCases() {
  const auto nothing = [](ModelBuilder&, const Entities&) {};
  return {
      {"Mesh", nothing,
       [](const ModelOperation& operation, const Entities& contents, double reach) -> std::expected<void, ModelError> {
         const std::vector<P3> points{{0, 0, 0}, {reach, 0, 0}, {0, 1, 0}};
         const std::vector<MeshPolygon> polygons{{{0, 1, 2}, std::nullopt}};
         auto added = contents.AddMesh(operation, points, polygons, {});
         if (!added) return std::unexpected(added.error());
         return {};
       },
       CoordinateRangeMessage("mesh points")},
      {"Sweep",
       [](ModelBuilder& builder, const Entities& contents) {
         SolidShapes(builder, contents).AddFace({{{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}});
       },
       [](const ModelOperation& operation, const Entities& contents, double reach) {
         const std::vector<P3> path{{0, 0.5, 0.5}, {reach, 0.5, 0.5}};
         return contents.GetFaces().front().Sweep(operation, path);
       },
       CoordinateRangeMessage("swept geometry")},
      // A fillet cuts into the solid and a union keeps within its operands: at the edge they work, and nothing
      // they make can lie beyond what is already there.
      {"Bevel",
       [](ModelBuilder& builder, const Entities& contents) {
         SolidShapes(builder, contents).AddBox({0, 0, 0}, {kEdge, kEdge, kEdge});
       },
       [](const ModelOperation& operation, const Entities& contents, double) -> std::expected<void, ModelError> {
         for (const Edge& edge : contents.GetEdges()) {
           const P3 a = edge.GetStartPosition();
           const P3 b = edge.GetEnd().GetPosition();
           if (a.x != kEdge || b.x != kEdge || a.y != kEdge || b.y != kEdge) continue;
           return contents.Bevel(operation, std::vector{edge}, BevelOptions{.distance = 1, .segments = 4}, Affine(),
                                 {});
         }
         return std::unexpected(ModelError::Geometry("no edge at the corner"));
       },
       std::nullopt},
      {"Union",
       [](ModelBuilder& builder, const Entities& contents) {
         AddBoxGroup(builder, contents, {0, 0, 0}, {0.6 * kEdge, 1, 1});
         AddBoxGroup(builder, contents, {0.4 * kEdge, 0.5, 0.5}, {kEdge, 2, 2});
       },
       [](const ModelOperation& operation, const Entities& contents, double) -> std::expected<void, ModelError> {
         const std::vector<Group> groups = contents.GetGroups();
         const std::vector<DrawingElement> solids(groups.begin(), groups.end());
         auto united = UnionSolids(contents, operation, solids);
         if (!united) return std::unexpected(united.error());
         return {};
       },
       std::nullopt},
      // Exploding moves a group's contents into its parent where the group placed them: nothing moves in the world.
      {"Explode",
       [](ModelBuilder& builder, const Entities& contents) {
         AddBoxGroup(builder, contents, {0.5 * kEdge, 0, 0}, {kEdge, 1, 1});
       },
       [](const ModelOperation& operation, const Entities& contents, double) -> std::expected<void, ModelError> {
         const std::vector<Group> groups = contents.GetGroups();
         const std::vector<DrawingElement> containers(groups.begin(), groups.end());
         auto exploded = contents.Explode(operation, containers);
         if (!exploded) return std::unexpected(exploded.error());
         return {};
       },
       std::nullopt},
  };
}

// The contents' vertices and faces, as a refusal must leave them.
std::pair<size_t, size_t> Counts(const Entities& contents) {
  return {contents.GetVertices().size(), contents.GetFaces().size()};
}

TEST(PlacedRangeEdgeTest, GeometryInAScaledGroupReachesTheEdgeAndNotBeyond) {
  for (const PlacedCase& c : PlacedCases()) {
    for (const bool beyond : {false, true}) {
      if (beyond && !c.beyond_message) continue;
      SCOPED_TRACE(c.name + (beyond ? " beyond" : " at the edge"));
      ModelBuilder builder;
      const ComponentDefinition definition = builder.AddComponentDefinition("scaled");
      c.fill(builder, definition.GetEntities());
      builder.AddGroup(builder.RootEntities(), "", definition, Affine::Scaling(kScale, kScale, kScale), std::nullopt,
                       false);
      auto built = builder.Build();
      ASSERT_TRUE(built.has_value()) << built.error().message;
      Model& model = *built;
      const Entities contents = ContentsOf(model.GetRootEntities().GetGroups().front());
      const auto before = Counts(contents);
      // A millimetre beyond the edge in the world.
      const double reach = beyond ? kEdge + 1e-3 / kScale : kEdge;

      auto operation = model.BeginOperation(c.name);
      ASSERT_TRUE(operation.has_value());
      const auto made = c.run(*operation, contents, reach);
      if (beyond) {
        ASSERT_FALSE(made.has_value());
        EXPECT_EQ(made.error().message, *c.beyond_message);
        operation->Abort();
        EXPECT_EQ(Counts(contents), before);
      } else {
        ASSERT_TRUE(made.has_value()) << made.error().message;
        ASSERT_TRUE(operation->Commit().has_value());
        const auto bounds = model.GetRootEntities().GetBounds();
        ASSERT_TRUE(bounds.has_value());
        EXPECT_NEAR(bounds->max.x, kMaxCoordinate, 1e-6);
      }
      ExpectValidModel(model);
    }
  }
}

// At a bend the profile's outer corner passes the path's corner: the path lies in the range, the swept geometry
// half a metre beyond it.
TEST(PlacedRangeEdgeTest, ABentSweepStopsWhereItsOuterCornerReachesTheEdge) {
  for (const double beyond : {-1e-3, 1e-3}) {
    SCOPED_TRACE(beyond);
    ModelBuilder builder;
    SolidShapes(builder, builder.RootEntities())
        .AddFace({{{0, -0.5, -0.5}, {0, 0.5, -0.5}, {0, 0.5, 0.5}, {0, -0.5, 0.5}}});
    auto built = builder.Build();
    ASSERT_TRUE(built.has_value()) << built.error().message;
    Model& model = *built;
    const double corner = kMaxCoordinate - 0.5 + beyond;
    const std::vector<P3> path{{0, 0, 0}, {corner, 0, 0}, {corner, 10, 0}};
    auto operation = model.BeginOperation("Sweep");
    ASSERT_TRUE(operation.has_value());
    const auto swept = model.GetRootEntities().GetFaces().front().Sweep(*operation, path);
    if (beyond > 0) {
      ASSERT_FALSE(swept.has_value());
      EXPECT_EQ(swept.error().message, CoordinateRangeMessage("swept geometry"));
      operation->Abort();
      EXPECT_EQ(model.GetRootEntities().GetFaces().size(), 1u);
    } else {
      ASSERT_TRUE(swept.has_value()) << swept.error().message;
      ASSERT_TRUE(operation->Commit().has_value());
      EXPECT_NEAR(model.GetRootEntities().GetBounds()->max.x, kMaxCoordinate + beyond, 1e-9);
    }
    ExpectValidModel(model);
  }
}

}  // namespace
}  // namespace model::test
