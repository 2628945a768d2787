// Tests of the per-context query indices: edges at vertices, edge uses, box queries and instances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "CheckLog.h"
#include "TestModel.h"

namespace model::detail {
namespace {

using test::Ids;
using test::TestModel;

BBox3 Box(Point3 min, Point3 max) {
  return {min, max};
}

// A row of `count` unit edges along x: vertices at x = 0..count, edge i joins vertex i and i + 1.
struct Row {
  std::vector<EntityId> vertices;
  std::vector<EntityId> edges;
};

Row AddRow(TestModel& model, int count, double y = 0.0, uint64_t context = 0) {
  Row row;
  for (int i = 0; i <= count; ++i) row.vertices.push_back(model.AddVertex({double(i), y, 0}, context));
  for (int i = 0; i < count; ++i) row.edges.push_back(model.AddEdge(row.vertices[i], row.vertices[i + 1], context));
  return row;
}

TEST(QueryIndex, EdgesAtVertexAndBetweenVertices) {
  TestModel model;
  const Row row = AddRow(model, 3);
  const EntityId loop_vertex = model.AddVertex({9, 9, 9});
  const EntityId self_loop = model.AddEdge(loop_vertex, loop_vertex);
  const EntityId parallel = model.AddEdge(row.vertices[2], row.vertices[1]);

  EXPECT_EQ(Ids(model->EdgesAtVertex(0, row.vertices[0])), Ids({row.edges[0]}));
  EXPECT_EQ(Ids(model->EdgesAtVertex(0, row.vertices[1])), Ids({row.edges[0], row.edges[1], parallel}));
  // An edge whose ends are one vertex is listed once there.
  EXPECT_EQ(Ids(model->EdgesAtVertex(0, loop_vertex)), Ids({self_loop}));
  EXPECT_EQ(Ids(model->EdgesBetween(0, loop_vertex, loop_vertex)), Ids({self_loop}));
  // Either order of the two vertices finds edges of either direction.
  EXPECT_EQ(Ids(model->EdgesBetween(0, row.vertices[1], row.vertices[2])), Ids({row.edges[1], parallel}));
  EXPECT_EQ(Ids(model->EdgesBetween(0, row.vertices[2], row.vertices[1])), Ids({row.edges[1], parallel}));
  EXPECT_TRUE(model->EdgesBetween(0, row.vertices[0], row.vertices[3]).empty());
  EXPECT_TRUE(model->EdgesAtVertex(0, EntityId{12345}).empty());
}

TEST(QueryIndex, EdgeIndexFollowsEditsWithoutRebuilding) {
  TestModel model;
  const Row row = AddRow(model, 4);
  ASSERT_EQ(model->EdgesAtVertex(0, row.vertices[4]).size(), 1u);
  ContextIndex& index = model->IndexOf(0);
  ASSERT_TRUE(index.edges_valid);

  // Re-point edge 0 from (v0, v1) to (v0, v4).
  model.Edit<EdgeRecord>(row.edges[0], [&](EdgeRecord& edge) { edge.end = row.vertices[4]; });
  model.Delete(row.edges[3]);
  const EntityId added = model.AddEdge(row.vertices[4], row.vertices[2]);
  EXPECT_FALSE(index.edges_pending.empty());

  EXPECT_EQ(Ids(model->EdgesAtVertex(0, row.vertices[4])), Ids({row.edges[0], added}));
  EXPECT_EQ(Ids(model->EdgesAtVertex(0, row.vertices[1])), Ids({row.edges[1]}));
  EXPECT_EQ(Ids(model->EdgesBetween(0, row.vertices[4], row.vertices[0])), Ids({row.edges[0]}));
  EXPECT_TRUE(model->EdgesBetween(0, row.vertices[0], row.vertices[1]).empty());
  EXPECT_TRUE(model->EdgesBetween(0, row.vertices[3], row.vertices[4]).empty());
  EXPECT_TRUE(index.edges_valid);
  EXPECT_TRUE(index.edges_pending.empty());
  // Emptied buckets are gone, not left behind empty.
  EXPECT_EQ(index.edges_by_vertex_pair.Find(VertexPair{row.vertices[0], row.vertices[1]}), nullptr);
}

TEST(QueryIndex, EdgeUsesAtEdge) {
  TestModel model;
  const Row row = AddRow(model, 2);
  const auto add_use = [&](EntityId edge) {
    EdgeUseRecord use;
    use.edge = edge;
    return model.Add(EntityType::kEdgeUse, use);
  };
  const EntityId first = add_use(row.edges[0]);
  const EntityId second = add_use(row.edges[0]);
  EXPECT_EQ(Ids(model->EdgeUsesAtEdge(0, row.edges[0])), Ids({first, second}));
  EXPECT_TRUE(model->EdgeUsesAtEdge(0, row.edges[1]).empty());

  model.Edit<EdgeUseRecord>(second, [&](EdgeUseRecord& use) { use.edge = row.edges[1]; });
  model.Delete(first);
  EXPECT_TRUE(model->EdgeUsesAtEdge(0, row.edges[0]).empty());
  EXPECT_EQ(Ids(model->EdgeUsesAtEdge(0, row.edges[1])), Ids({second}));
}

TEST(QueryIndex, NotesBeyondThePendingLimitInvalidate) {
  TestModel model;
  const Row row = AddRow(model, 10);
  model->EdgesAtVertex(0, row.vertices[0]);
  ContextIndex& index = model->IndexOf(0);
  const uint64_t stamp = index.stamp;
  // The limit is the number of indexed edges plus 64.
  for (int i = 0; i <= 10 + 64; ++i) model->NoteEdge(0, row.edges[i % 10]);
  EXPECT_TRUE(index.edges_valid);
  model->NoteEdge(0, row.edges[0]);
  EXPECT_FALSE(index.edges_valid);
  EXPECT_TRUE(index.edges_pending.empty());
  EXPECT_EQ(index.stamp, stamp + 76);
  // A sub-index that is not valid ignores notes and rebuilds whole at the next query.
  model->NoteEdge(0, row.edges[0]);
  EXPECT_TRUE(index.edges_pending.empty());
  EXPECT_EQ(Ids(model->EdgesAtVertex(0, row.vertices[5])), Ids({row.edges[4], row.edges[5]}));
  EXPECT_TRUE(index.edges_valid);
}

TEST(QueryIndex, StampRisesWithEveryNoteOfTheContext) {
  TestModel model;
  model.AddDefinition();
  const uint64_t inner = model->contexts.size() - 1;
  const uint64_t root_stamp = model->IndexOf(0).stamp;
  const uint64_t inner_stamp = model->IndexOf(inner).stamp;
  model.AddVertex({}, inner);
  model->NoteOther(inner);
  EXPECT_EQ(model->IndexOf(inner).stamp, inner_stamp + 2);
  EXPECT_EQ(model->IndexOf(0).stamp, root_stamp);
  model->InvalidateContext(inner);
  EXPECT_EQ(model->IndexOf(inner).stamp, inner_stamp + 3);
}

TEST(QueryIndex, BoxQueries) {
  TestModel model;
  const Row row = AddRow(model, 20);
  const EntityId off_row = model.AddVertex({5.5, 3, 0});
  struct Case {
    const char* name;
    BBox3 box;
    std::vector<EntityId> vertices;
    std::vector<EntityId> edges;
  };
  const Case cases[] = {
      {"bounds are inclusive",
       Box({2, 0, 0}, {3, 0, 0}),
       {row.vertices[2], row.vertices[3]},
       {row.edges[1], row.edges[2], row.edges[3]}},
      {"inside one edge", Box({7.2, -1, -1}, {7.4, 1, 1}), {}, {row.edges[7]}},
      {"above the row", Box({0, 2, -1}, {20, 4, 1}), {off_row}, {}},
      {"everything", Box({-100, -100, -100}, {100, 100, 100}),
       [&] {
         auto all = row.vertices;
         all.push_back(off_row);
         return all;
       }(),
       row.edges},
      {"nothing", Box({0, -5, 0}, {20, -4, 0}), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(model->VerticesInBox(0, c.box), c.vertices);
    EXPECT_EQ(model->EdgesInBox(0, c.box), c.edges);
  }
  EXPECT_EQ(model->IndexOf(0).grid.cell_size, 1.0);
}

TEST(QueryIndex, QueriesOverTooManyCellsScanTheMemberList) {
  TestModel model;
  const Row row = AddRow(model, 4);
  model->VerticesInBox(0, Box({0, 0, 0}, {0, 0, 0}));
  // 1e6 x 3 x 3 cells is far beyond the 9 items plus 64: the grid declines and the lists are scanned.
  const BBox3 wide = Box({-1, -1, -1}, {1e6, 1, 1});
  EXPECT_FALSE(model->IndexOf(0).grid.Query(wide));
  EXPECT_EQ(model->VerticesInBox(0, wide), row.vertices);
  EXPECT_EQ(model->EdgesInBox(0, Box({1.5, -1, -1}, {1e6, 1, 1})), Ids({row.edges[1], row.edges[2], row.edges[3]}));
}

TEST(QueryIndex, LongEdgesLiveInTheOverflowList) {
  TestModel model;
  // The mean edge length, and so the cell size, is about 100; the long edge spans about 100 cells.
  const Row row = AddRow(model, 100);
  const EntityId far = model.AddVertex({10000, 0, 0});
  const EntityId long_edge = model.AddEdge(row.vertices[0], far);
  model->EdgesInBox(0, Box({0, 0, 0}, {0, 0, 0}));
  const SpatialGrid& grid = model->IndexOf(0).grid;
  ASSERT_EQ(grid.overflow, Ids({long_edge}));
  for (const double x : {0.5, 5000.0, 9999.9}) {
    SCOPED_TRACE(x);
    const auto found = model->EdgesInBox(0, Box({x, -0.1, -0.1}, {x, 0.1, 0.1}));
    EXPECT_TRUE(std::find(found.begin(), found.end(), long_edge) != found.end());
  }
  EXPECT_TRUE(model->EdgesInBox(0, Box({5000, 1, 0}, {6000, 2, 0})).empty());
}

TEST(QueryIndex, GridUpdatesMovedVerticesAndTheirEdges) {
  TestModel model;
  const Row row = AddRow(model, 100);
  model->VerticesInBox(0, Box({0, 0, 0}, {1, 1, 1}));
  SpatialGrid& grid = model->IndexOf(0).grid;
  ASSERT_EQ(grid.cell_size, 1.0);

  // One vertex moves: only it and its two edges are re-registered; the cell size stays.
  model.MoveVertex(row.vertices[50], {50, 30, 0});
  EXPECT_EQ(model->VerticesInBox(0, Box({49, 29, -1}, {51, 31, 1})), Ids({row.vertices[50]}));
  EXPECT_EQ(model->EdgesInBox(0, Box({49.5, 20, -1}, {50.5, 21, 1})), Ids({row.edges[49], row.edges[50]}));
  EXPECT_TRUE(model->VerticesInBox(0, Box({49.5, -1, -1}, {50.5, 1, 1})).empty());
  EXPECT_EQ(grid.cell_size, 1.0);

  // Every vertex moves a few times: the notes pass the pending limit (the 201 registered items plus 64) and the
  // grid is rebuilt with a new cell size.
  for (const double step : {2.0, 3.0, 4.0}) {
    for (size_t i = 0; i < row.vertices.size(); ++i) model.MoveVertex(row.vertices[i], {step * double(i), 0, 0});
  }
  EXPECT_EQ(model->VerticesInBox(0, Box({7.9, 0, 0}, {8.1, 0, 0})), Ids({row.vertices[2]}));
  EXPECT_EQ(model->IndexOf(0).grid.cell_size, 4.0);
}

TEST(QueryIndex, ManyMovedVerticesAreFoundWhereTheyWent) {
  TestModel model;
  const Row row = AddRow(model, 100);
  model->VerticesInBox(0, Box({0, 0, 0}, {1, 1, 1}));
  // Sixty vertices, 20 to 79, rise to y = 5 in one update, well within the pending limit: each query below must
  // see exactly the items whose true boxes meet it.
  std::vector<Point3> positions;
  for (int i = 0; i <= 100; ++i) positions.push_back({double(i), 0, 0});
  for (int i = 20; i < 80; ++i) {
    positions[i].y = 5;
    model.MoveVertex(row.vertices[i], positions[i]);
  }
  const auto meets = [](const BBox3& a, const BBox3& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z &&
           b.min.z <= a.max.z;
  };
  for (const double y : {0.0, 2.5, 5.0}) {
    for (int x = 0; x <= 100; x += 7) {
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      const BBox3 query = Box({x - 0.25, y - 0.1, -0.1}, {x + 0.25, y + 0.1, 0.1});
      std::vector<EntityId> vertices;
      std::vector<EntityId> edges;
      for (int i = 0; i <= 100; ++i) {
        if (meets(query, Box(positions[i], positions[i]))) vertices.push_back(row.vertices[i]);
        if (i < 100 && meets(query, BBox3::FromCorners(positions[i], positions[i + 1]))) edges.push_back(row.edges[i]);
      }
      EXPECT_EQ(model->VerticesInBox(0, query), vertices);
      EXPECT_EQ(model->EdgesInBox(0, query), edges);
    }
  }
  EXPECT_EQ(model->IndexOf(0).grid.cell_size, 1.0);
}

bool Parallel(const Vector3& a, const Vector3& b) {
  return cgmath::Length(cgmath::Cross(a, b)) <= 1e-9 * cgmath::Length(a) * cgmath::Length(b);
}

// The lowest edge with both ends within reach of a plane and not parallel to a direction must be found, even with
// its ends on cell faces, the plane steep in any direction, and most edges running exactly along an axis.
TEST(QueryIndex, LowestEdgeInPlaneAcrossAnswersAsAScan) {
  TestModel model;
  // A 12 x 12 sheet of unit squares cut on a diagonal, every vertex on cell faces, raised in a shallow wave.
  constexpr int kSide = 12;
  std::vector<EntityId> grid_vertices;
  for (int j = 0; j <= kSide; ++j) {
    for (int i = 0; i <= kSide; ++i) {
      grid_vertices.push_back(model.AddVertex({double(i), double(j), (i % 3 == 0 && j % 2 == 0) ? 0.5 : 0.0}));
    }
  }
  std::vector<std::pair<EntityId, EntityId>> ends;
  const auto at = [&](int i, int j) { return grid_vertices[size_t(j * (kSide + 1) + i)]; };
  for (int j = 0; j <= kSide; ++j) {
    for (int i = 0; i <= kSide; ++i) {
      if (i < kSide) ends.emplace_back(at(i, j), at(i + 1, j));
      if (j < kSide) ends.emplace_back(at(i, j), at(i, j + 1));
      if (i < kSide && j < kSide) ends.emplace_back(at(i, j), at(i + 1, j + 1));
    }
  }
  std::vector<EntityId> edges;
  for (const auto& [a, b] : ends) edges.push_back(model.AddEdge(a, b));

  const auto position = [&](EntityId vertex) { return model->entities[vertex].payload.Get<VertexRecord>().position; };
  const auto direction_of = [&](size_t k) { return position(ends[k].second) - position(ends[k].first); };
  const auto scan = [&](const Point3& origin, const Vector3& normal, double reach, const Vector3& direction) {
    for (size_t k = 0; k < edges.size(); ++k) {
      const auto near = [&](EntityId v) { return std::abs(cgmath::Dot(position(v) - origin, normal)) <= reach; };
      if (near(ends[k].first) && near(ends[k].second) && !Parallel(direction_of(k), direction)) {
        return std::optional(edges[k]);
      }
    }
    return std::optional<EntityId>();
  };
  const auto not_parallel_to = [&](const Vector3& direction) {
    return [&, direction](EntityId edge) {
      const size_t k = static_cast<size_t>(std::ranges::find(edges, edge) - edges.begin());
      return !Parallel(direction_of(k), direction);
    };
  };
  const Vector3 tilts[] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {1, 2, 3}, {-3, 1, 0.5}, {0.2, -0.1, 5}, {1, 1, 0}};
  for (size_t k = 0; k < edges.size(); k += 7) {
    const Point3 origin = position(ends[k].first);
    const Vector3 along = direction_of(k);
    for (const Vector3& tilt : tilts) {
      Vector3 normal = cgmath::Cross(along, tilt);
      if (cgmath::Length(normal) < 1e-6) continue;
      normal = normal / cgmath::Length(normal);
      for (const double reach : {1e-9, 0.3, 2.0}) {
        for (const Vector3& direction : {along, Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{1, 1, 0}}) {
          SCOPED_TRACE(testing::Message()
                       << "edge " << k << ", tilt " << tilt.x << " " << tilt.y << " " << tilt.z << ", reach " << reach
                       << ", direction " << direction.x << " " << direction.y << " " << direction.z);
          EXPECT_EQ(model->LowestEdgeInPlaneAcross(0, origin, normal, reach, direction, not_parallel_to(direction)),
                    scan(origin, normal, reach, direction));
        }
      }
    }
  }
}

// An edge lying in a plane runs along any of its box's diagonals; an edge crossing the plane has a box that reaches
// it too, yet must not be found.
TEST(QueryIndex, LowestEdgeInPlaneAcrossFindsEdgesAlongEveryDiagonalAndNotThoseCrossing) {
  const Point3 origin{0.25, -0.5, 2};
  const Vector3 normals[] = {{1, 2, 3}, {-2, 1, 0.5}, {0.3, -1, 1}};
  for (const Vector3& tilted : normals) {
    TestModel model;
    const Vector3 normal = tilted / cgmath::Length(tilted);
    const Vector3 u = cgmath::Cross(normal, Vector3{0, 0, 1}) / cgmath::Length(cgmath::Cross(normal, {0, 0, 1}));
    const Vector3 v = cgmath::Cross(normal, u);
    std::vector<EntityId> lying;
    constexpr int kDirections = 16;
    for (int k = 0; k < kDirections; ++k) {
      const double angle = 2.0 * std::numbers::pi * k / kDirections;
      const Vector3 along = u * std::cos(angle) + v * std::sin(angle);
      const Point3 below = origin + u * (0.1 * k) - normal * 0.5 + along * 0.2;
      model.AddEdge(model.AddVertex(below), model.AddVertex(below + normal));
      const Point3 start = origin + u * (0.1 * k);
      lying.push_back(model.AddEdge(model.AddVertex(start), model.AddVertex(start + along)));
    }
    SCOPED_TRACE(testing::Message() << "normal " << normal.x << " " << normal.y << " " << normal.z);
    // Each crossing edge comes before its lying one, so only refusing the crossing ones finds each lying edge.
    for (size_t k = 0; k < lying.size(); ++k) {
      const auto from_k = [&](EntityId edge) { return edge >= lying[k]; };
      EXPECT_EQ(model->LowestEdgeInPlaneAcross(0, origin, normal, 1e-9, normal, from_k), lying[k]);
      EXPECT_EQ(model->LowestEdgeInPlaneAcross(0, origin, -normal, 1e-9, normal, from_k), lying[k]);
    }
  }
}

// Asking about one plane again, as the segments across a face do, still finds the lowest edge lying in it after
// edges moved into it, out of it, and were erased past those the first answer looked at.
TEST(QueryIndex, LowestEdgeInPlaneAcrossFollowsEditsBetweenAsksOfOnePlane) {
  TestModel model;
  const Row above = AddRow(model, 12, 0.0);
  for (const EntityId vertex : above.vertices) {
    model.MoveVertex(vertex, model->entities[vertex].payload.Get<VertexRecord>().position + Vector3{0, 0, 1});
  }
  const Row ground = AddRow(model, 12, 2.0);
  const auto lowest = [&](const Point3& origin, const Vector3& normal) {
    return model->LowestEdgeInPlaneAcross(0, origin, normal, 1e-9, {0, 1, 0}, [](EntityId) { return true; });
  };
  EXPECT_EQ(lowest({0, 0, 0}, {0, 0, 1}), ground.edges[0]);
  EXPECT_EQ(lowest({5, 3, 0}, {0, 0, -1}), ground.edges[0]);

  model.MoveVertex(above.vertices[3], {3, 0, 0});
  model.MoveVertex(above.vertices[4], {4, 0, 0});
  EXPECT_EQ(lowest({1, 1, 0}, {0, 0, 1}), above.edges[3]);
  model.MoveVertex(above.vertices[4], {4, 0, 1});
  EXPECT_EQ(lowest({1, 1, 0}, {0, 0, 1}), ground.edges[0]);

  for (size_t i = 0; i < 10; ++i) model.Delete(ground.edges[i]);
  EXPECT_EQ(lowest({0, 0, 0}, {0, 0, 1}), ground.edges[10]);
  model.Delete(ground.edges[10]);
  model.Delete(ground.edges[11]);
  EXPECT_EQ(lowest({0, 0, 0}, {0, 0, 1}), std::nullopt);
  const EntityId later = model.AddEdge(ground.vertices[0], ground.vertices[5]);
  EXPECT_EQ(lowest({0, 0, 0}, {0, 0, 1}), later);
}

TEST(QueryIndex, ContextWithoutEdgesKeepsUnitCells) {
  TestModel model;
  model.AddVertex({0, 0, 0});
  model.AddVertex({1000, 0, 0});
  EXPECT_EQ(model->VerticesInBox(0, Box({999, 0, 0}, {1001, 0, 0})).size(), 1u);
  EXPECT_EQ(model->IndexOf(0).grid.cell_size, 1.0);
}

TEST(QueryIndex, IndexedBoundsShrinkOnlyOnRebuild) {
  TestModel model;
  const EntityId near = model.AddVertex({0, 0, 0});
  const EntityId far = model.AddVertex({10, 5, 2});
  EXPECT_EQ(model->IndexedBounds(0), Box({0, 0, 0}, {10, 5, 2}));
  model.Delete(far);
  EXPECT_EQ(model->IndexedBounds(0), Box({0, 0, 0}, {10, 5, 2}));
  model->InvalidateContext(0);
  EXPECT_EQ(model->IndexedBounds(0), Box({0, 0, 0}, {0, 0, 0}));
  model.Delete(near);
  model->InvalidateContext(0);
  EXPECT_TRUE(model->IndexedBounds(0).IsEmpty());
}

TEST(QueryIndex, DeletedEntitiesAreNeverReturnedWhilePending) {
  TestModel model;
  const Row row = AddRow(model, 3);
  model->VerticesInBox(0, Box({0, 0, 0}, {1, 1, 1}));
  model->EdgesAtVertex(0, row.vertices[0]);
  // The record is marked deleted but its list membership is untouched, so nothing was noted.
  model->entities[row.vertices[1]].deleted = true;
  model->entities[row.edges[0]].deleted = true;
  const BBox3 all = Box({-1, -1, -1}, {5, 1, 1});
  EXPECT_EQ(model->VerticesInBox(0, all), Ids({row.vertices[0], row.vertices[2], row.vertices[3]}));
  EXPECT_EQ(model->EdgesInBox(0, all), Ids({row.edges[1], row.edges[2]}));

  model.Delete(row.edges[1]);
  EXPECT_EQ(model->EdgesInBox(0, all), Ids({row.edges[2]}));
}

TEST(QueryIndex, InstancesOfFollowsCreationAndDeletion) {
  TestModel model;
  const EntityId definition = model.AddDefinition();
  const EntityId other_definition = model.AddDefinition();
  ContainerRecord placement;
  placement.definition = definition;
  const EntityId instance = model.Add(EntityType::kComponentInstance, placement);
  EXPECT_EQ(Ids(model->InstancesOf(definition)), Ids({instance}));
  const EntityId group = model.Add(EntityType::kGroup, placement, 1);
  EXPECT_EQ(Ids(model->InstancesOf(definition)), Ids({instance, group}));
  model.Edit<ContainerRecord>(instance, [&](ContainerRecord& c) { c.definition = other_definition; });
  EXPECT_EQ(Ids(model->InstancesOf(definition)), Ids({group}));
  EXPECT_EQ(Ids(model->InstancesOf(other_definition)), Ids({instance}));
  model.Delete(group);
  EXPECT_TRUE(model->InstancesOf(definition).empty());
}

// Coordinates far beyond what a 64-bit cell coordinate can count must still land in a cell that queries visit.
TEST(QueryIndex, FarAwayCoordinatesStayFindable) {
  TestModel model;
  const EntityId a = model.AddVertex({0, 0, 0});
  const EntityId b = model.AddVertex({1e-3, 0, 0});
  model.AddEdge(a, b);  // a cell size of 1 mm
  const Point3 far_points[] = {{1e300, 0, 0}, {-1e300, 0, 0}, {0, 1e19, -1e19}, {0, 0, 9.3e15}};
  std::vector<EntityId> far;
  for (const Point3& p : far_points) far.push_back(model.AddVertex(p));
  for (size_t i = 0; i < far.size(); ++i) {
    SCOPED_TRACE(i);
    const Point3 p = far_points[i];
    EXPECT_EQ(model->VerticesInBox(0, Box(p, p)), Ids({far[i]}));
  }
  EXPECT_EQ(model->IndexOf(0).grid.cell_size, 1e-3);
  // Edges out to the far points span more than any block, so they overflow and are still found.
  const EntityId reaching = model.AddEdge(a, far[0]);
  EXPECT_EQ(model->EdgesInBox(0, Box({1e299, 0, 0}, {1e299, 0, 0})), Ids({reaching}));
}

TEST(QueryIndex, VertexPairHashFollowsItsFormula) {
  // FNV-1a of the eight bytes of 1 and of 2, least significant byte first.
  ASSERT_EQ(Fnv1a64(1), 0x89CD31291D2AEFA4u);
  ASSERT_EQ(Fnv1a64(2), 0xE6BD86443DF8CE07u);
  EXPECT_EQ(IdPairHash{}({EntityId{1}, EntityId{2}}), 0x89CD31291D2AEFA4u * kGoldenRatio64 ^ 0xE6BD86443DF8CE07u);
}

TEST(QueryIndex, CellCoordinatesClampIntoRange) {
  SpatialGrid grid;
  grid.cell_size = 1e-3;
  EXPECT_EQ(grid.CellCoordinate(1e300), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(grid.CellCoordinate(-1e300), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(grid.CellCoordinate(INFINITY), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(grid.CellCoordinate(-0.0005), -1);
  EXPECT_EQ(grid.CellCoordinate(2.5), 2500);
  EXPECT_EQ(grid.CellCoordinate(std::nan("")), 0);
}

// The candidates a grid must give for a query: the overflow list and every id registered in a cell of its block.
std::vector<EntityId> ExpectedCandidates(const SpatialGrid& grid, const std::vector<std::pair<EntityId, BBox3>>& boxes,
                                         const BBox3& query) {
  const CellRange q = grid.BlockOf(query);
  std::vector<EntityId> expected = grid.overflow;
  for (const auto& [id, box] : boxes) {
    const CellRange b = grid.BlockOf(box);
    if (b.i0 <= q.i1 && q.i0 <= b.i1 && b.j0 <= q.j1 && q.j0 <= b.j1 && b.k0 <= q.k1 && q.k0 <= b.k1) {
      expected.push_back(id);
    }
  }
  std::ranges::sort(expected);
  expected.erase(std::ranges::unique(expected).begin(), expected.end());
  return expected;
}

TEST(QueryIndex, GridBatchesRegisterAndForgetLikeSingleCalls) {
  // Points and short segments crowded into a few hundred cells, so that cells hold many ids, plus one box too large
  // for cells; the batches are long enough to be taken in several chunks.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> coordinate(0.0, 20.0);
  std::vector<std::pair<EntityId, BBox3>> boxes;
  for (uint64_t id = 1; id <= 10'000; ++id) {
    const Point3 a{coordinate(random), coordinate(random), coordinate(random) / 4};
    const Point3 b = id % 2 == 0 ? a : Point3{a.x + 0.8, a.y, a.z};
    boxes.emplace_back(EntityId{id}, BBox3::FromCorners(a, b));
  }
  boxes.emplace_back(EntityId{10'001}, Box({-500, 0, 0}, {500, 1, 1}));
  SpatialGrid grid;
  grid.InsertAll(boxes);
  ASSERT_EQ(grid.item_cells.Size(), boxes.size());
  EXPECT_EQ(grid.overflow, Ids({EntityId{10'001}}));

  // Two ids of every three and the large box go; the rest must still be found, and only they.
  std::vector<EntityId> gone;
  std::vector<std::pair<EntityId, BBox3>> kept;
  for (const auto& entry : boxes) {
    if (entry.first.GetValue() % 3 != 0 || entry.first == EntityId{10'001}) {
      gone.push_back(entry.first);
    } else {
      kept.push_back(entry);
    }
  }
  for (const bool removed : {false, true}) {
    if (removed) grid.RemoveAll(gone);
    const auto& registered = removed ? kept : boxes;
    EXPECT_EQ(grid.item_cells.Size(), registered.size());
    for (double x = 0.25; x < 21; x += 1.5) {
      for (double y = 0.25; y < 21; y += 1.5) {
        SCOPED_TRACE(testing::Message() << removed << ": " << x << ", " << y);
        const BBox3 query = Box({x, y, 0.1}, {x + 0.2, y + 0.2, 0.2});
        EXPECT_EQ(grid.Query(query), ExpectedCandidates(grid, registered, query));
      }
    }
  }
  EXPECT_TRUE(grid.overflow.empty());
}

// Queries read the context's member lists; a context index beyond the table is a fault of the caller's own code.
TEST(QueryIndexDeathTest, QueryOfAMissingContextEndsTheProcess) {
  TestModel model;
  EXPECT_DEATH((test::LogChecksToStderr(), model->EdgesAtVertex(1, EntityId{0})),
               "\\[src\\\\model\\\\src\\\\QueryIndices:[0-9]+\\] query of missing context 1");
  EXPECT_DEATH((test::LogChecksToStderr(), model->VerticesInBox(7, {})), "query of missing context 7");
}

}  // namespace
}  // namespace model::detail
