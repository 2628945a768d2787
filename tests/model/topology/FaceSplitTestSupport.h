// The fixture of the face-split tests: segments inserted one operation each, as a user draws them, with the model
// checked after each, and reads of the faces and edges that came out.
#pragma once

#include <gtest/gtest.h>

#include <expected>
#include <set>
#include <utility>
#include <vector>

#include "HealingTestSupport.h"
#include "model/Face.h"
#include "topology/detail/SplitFacesByEdges.h"

namespace model::test {

inline const detail::FaceFillPolicy kFillFaces{.fill_faces = true, .accept_loop = {}, .fill_reused_edges = false};

class FaceSplitTest : public TopologyTest {
 protected:
  // Inserts the segment in an operation of its own, committed on success and aborted on failure.
  std::expected<detail::FaceSplitResult, ModelError> Insert(const Point3& start, const Point3& end,
                                                            const detail::FaceFillPolicy& policy = kFillFaces) {
    auto operation = model_.BeginOperation("Insert");
    EXPECT_TRUE(operation.has_value());
    auto result =
        detail::SplitFacesByEdges(State(), 0, start, end, std::nullopt, false, false, false, std::nullopt, policy);
    if (result) {
      EXPECT_TRUE(operation->Commit().has_value());
    } else {
      operation->Abort();
    }
    ExpectValidModel(model_);
    return result;
  }

  // Draws a closed polygon segment by segment.
  void DrawPolygon(const std::vector<Point3>& points, const detail::FaceFillPolicy& policy = kFillFaces) {
    for (size_t i = 0; i < points.size(); ++i) {
      ASSERT_TRUE(Insert(points[i], points[(i + 1) % points.size()], policy).has_value());
    }
  }

  const Point3& PositionOf(EntityId vertex) { return Read<detail::VertexRecord>(vertex).position; }
  std::vector<Point3> PositionsOf(const std::vector<EntityId>& vertices) {
    std::vector<Point3> positions;
    for (const EntityId vertex : vertices) positions.push_back(PositionOf(vertex));
    return positions;
  }

  // The end points of an edge, lower vertex id first.
  std::pair<EntityId, EntityId> EndsOf(EntityId edge) {
    const detail::EdgeRecord& record = EdgeOf(edge);
    return std::minmax(record.start, record.end);
  }
  // No two live edges of the root join the same two vertices.
  bool EdgesAreDistinct() {
    std::set<std::pair<EntityId, EntityId>> ends;
    for (const EntityId edge : Root().edges) {
      if (!ends.insert(EndsOf(edge)).second) return false;
    }
    return true;
  }

  Face FaceHandle(EntityId face) { return Face(model_.GetState(), face); }
  double AreaOf(EntityId face) { return FaceHandle(face).GetArea({}); }
  double NormalZOf(EntityId face) { return FaceHandle(face).GetNormal().value_or(cgmath::Vector3<double>{0, 0, 0}).z; }
  // The face's loops as LoopEdges, outer first.
  std::vector<detail::LoopEdges> LoopsOf(EntityId face) {
    std::vector<detail::LoopEdges> loops;
    for (const EntityId loop : Read<detail::FaceRecord>(face).loops) {
      detail::LoopEdges& edges = loops.emplace_back();
      for (const EntityId use : Read<detail::LoopRecord>(loop).edge_uses) {
        edges.edges.push_back(Read<detail::EdgeUseRecord>(use).edge);
        edges.reversed.push_back(Read<detail::EdgeUseRecord>(use).reversed);
      }
    }
    return loops;
  }
};

}  // namespace model::test
