// The hull a large mesh step starts for its context stands for the context's vertices at Build only while it holds
// them all: a vertex added afterwards has the hull made again, and in the test build a hull that no longer is the
// hull of the vertices stops the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "CheckLog.h"
#include "builder/detail/ModelBuilderImpl.h"
#include "core/detail/ConvexHull.h"
#include "core/detail/ModelState.h"
#include "core/detail/PointOrder.h"
#include "core/detail/TrustChecks.h"
#include "model/ComponentDefinition.h"
#include "model/Entities.h"
#include "model/MeshPolygon.h"
#include "model/ModelBuilder.h"

namespace model {
namespace {

using Point3 = cgmath::Point3<double>;

// A square grid of `side` by `side` points in the plane z = 0, one unit apart, as quads.
struct GridMesh {
  std::vector<Point3> points;
  std::vector<MeshPolygon> polygons;
};

GridMesh MakeGridMesh(uint32_t side) {
  GridMesh mesh;
  for (uint32_t y = 0; y < side; ++y) {
    for (uint32_t x = 0; x < side; ++x) mesh.points.push_back({double(x), double(y), 0});
  }
  for (uint32_t y = 0; y + 1 < side; ++y) {
    for (uint32_t x = 0; x + 1 < side; ++x) {
      const uint32_t at = y * side + x;
      mesh.polygons.push_back({{at, at + 1, at + side + 1, at + side}, std::nullopt});
    }
  }
  return mesh;
}

// Enough points for the mesh step to start the context's hull.
constexpr uint32_t kHullGridSide = 257;
static_assert(kHullGridSide * kHullGridSide >= kHullBesideValidationVertices);

std::vector<Point3> Sorted(std::vector<Point3> points) {
  std::ranges::sort(points, detail::LexicographicLess);
  return points;
}

// The hull of the live vertices the context lists, as a rebuild makes it.
std::vector<Point3> HullOfVertices(const detail::ModelState& state, uint64_t context) {
  std::vector<Point3> positions;
  for (const EntityId id : state.contexts[context].vertices) {
    positions.push_back(state.entities[id].payload.Get<detail::VertexRecord>().position);
  }
  return Sorted(detail::ConvexHullPoints(positions));
}

// A definition placed once holds a large mesh; with `later_vertex`, a vertex added after the mesh lies far outside
// it, and the hull the placement is bounded by must hold it.
TEST(EarlyHull, APlacedContextHasTheHullOfEveryVertexItHolds) {
  const GridMesh grid = MakeGridMesh(kHullGridSide);
  for (const bool later_vertex : {false, true}) {
    SCOPED_TRACE(later_vertex ? "a vertex added after the mesh" : "the mesh alone");
    ModelBuilder builder(4, 1);
    const ComponentDefinition definition = builder.AddComponentDefinition("grid");
    ASSERT_TRUE(builder.AddMesh(definition.GetEntities(), grid.points, grid.polygons, {}).has_value());
    if (later_vertex) builder.AddVertex(definition.GetEntities(), {100, 100, 50});
    builder.AddComponentInstance(builder.RootEntities(), "placed", definition, cgmath::Affine3<double>(), std::nullopt,
                                 false);
    auto built = builder.Build();
    ASSERT_TRUE(built.has_value()) << built.error().message;
    const detail::ModelState& state = *built->GetState();
    const uint64_t context = definition.GetEntities().GetContext();
    ASSERT_TRUE(state.context_derived[context].hull.has_value());
    const std::vector<Point3> hull = Sorted(*state.context_derived[context].hull);
    EXPECT_EQ(hull, HullOfVertices(state, context));
    EXPECT_EQ(std::ranges::count(hull, Point3{100, 100, 50}), later_vertex ? 1 : 0);
  }
}

TEST(EarlyHullDeathTest, AHullThatNoLongerIsTheHullOfItsVerticesStopsTheTestBuild) {
  if (!detail::TrustChecksOn()) GTEST_SKIP() << "only the sanitized build checks trusted shortcuts";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const GridMesh grid = MakeGridMesh(kHullGridSide);
  const Point3 outside(-50, -50, 0);
  EXPECT_DEATH(
      {
        test::LogChecksToStderr();
        ModelBuilder builder;
        const Entities root = builder.RootEntities();
        if (!builder.AddMesh(root, grid.points, grid.polygons, {})) std::abort();
        // Moved past the builder, which has no step that moves a vertex: the vertex count still matches.
        const std::shared_ptr<detail::ModelState> state = root.GetState().lock();
        state->entities[state->contexts[0].vertices.front()].payload.Get<detail::VertexRecord>().position = outside;
        (void)builder.Build();
      },
      "the hull started with the mesh of context 0 is not the hull of the vertices it holds");
}

}  // namespace
}  // namespace model
