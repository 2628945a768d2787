// Tests of the Paste tool's preview: up to the outline limit it draws the snapshot's own segments, past it the
// boxes of those segments, camera-facing runs turned toward the view, and both follow the pointer by the lowest
// corner of the turned points.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DrawingToolFixture.h"
#include "drawing/BoxEdges.h"
#include "foundation/camera/FaceCameraTransform.h"
#include "foundation/cgmath/BBox3.h"
#include "model/ComponentDefinition.h"
#include "model/EntitySnapshot.h"
#include "tools/ElementOutline.h"
#include "tools/PasteTool.h"

namespace tools::test {
namespace {

using Affine = cgmath::Affine3<double>;
using Points = std::vector<P3>;
using Runs = std::vector<model::EntitySnapshot::FacingRun>;

class PasteToolTest : public DrawingToolFixture {
 protected:
  // `segments` loose edges in a row, and a camera-facing sign of two segments beside them, all selected.
  void BuildRowAndSign(int segments) {
    BuildModel([&](model::ModelBuilder& builder) {
      const model::Entities root = builder.RootEntities();
      const auto segment = [&](const model::Entities& context, const P3& start, const P3& end) {
        builder.AddEdge(context, builder.AddVertex(context, start), builder.AddVertex(context, end), std::nullopt,
                        false, false, false);
      };
      for (int i = 0; i < segments; ++i) segment(root, {0.01 * i, -1, 0}, {0.01 * i, -1.5, 0.2});
      const model::ComponentDefinition sign = builder.AddComponentDefinition("Sign");
      builder.SetDefinitionFacingCamera(sign, true);
      segment(sign.GetEntities(), {-1, 0, 0}, {1, 0, 0});
      segment(sign.GetEntities(), {1, 0, 0}, {1, 0, 3});
      builder.AddComponentInstance(root, "Sign", sign, Affine::Translation({-2, 1, 0.5}), std::nullopt, false);
    });
  }

  model::EntitySnapshot CaptureRoot() {
    auto snapshot = model::EntitySnapshot::Capture(root->GetEntities(), root->GetEntities().GetElements());
    EXPECT_TRUE(snapshot.has_value()) << snapshot.error().message;
    return *snapshot;
  }

  // The preview as drawn by the tool: the dashed world path.
  Points DrawnPreview(PasteTool& tool) {
    for (const drawing::OverlayWorldPath& path : DrawnPaths(tool)) {
      if (path.style.line_style == 1) return path.points;
    }
    ADD_FAILURE() << "no dashed preview";
    return {};
  }

  // The points moved by `offset` with each run's turned toward the camera, as the preview places them.
  Points Placed(Points points, const Runs& runs, const cgmath::Vector3<double>& offset) {
    for (P3& point : points) point = point + offset;
    for (const model::EntitySnapshot::FacingRun& run : runs) {
      const Affine turn =
          camera::FaceCameraTransform(Affine::Translation(offset).Compose(run.transform), view.GetCamera());
      for (uint64_t i = run.begin; i < run.end; ++i) points[i] = turn.TransformPoint(points[i]);
    }
    return points;
  }
};

// Counted from the snapshot's points: each run boxed and the rest in one box past the limit, the anchor the lowest
// corner of every point with the runs turned, and the drawing moved by the pointer's offset from it.
TEST_F(PasteToolTest, APreviewPastTheOutlineLimitIsTheBoxesOfItsPoints) {
  const struct {
    std::string name;
    int segments;
    bool boxed;
  } rows[] = {
      {"at the limit", static_cast<int>(kMaxOutlinePoints / 2) - 2, false},
      {"one segment past it", static_cast<int>(kMaxOutlinePoints / 2) - 1, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    BuildRowAndSign(row.segments);
    const model::EntitySnapshot snapshot = CaptureRoot();
    Runs runs;
    const Points points = snapshot.GetPreviewPoints(root->GetEntities(), Affine(), &runs);
    ASSERT_EQ(points.size(), kMaxOutlinePoints + (row.boxed ? 2 : 0));
    ASSERT_EQ(runs.size(), 1u);

    cgmath::BBox3<double> turned;
    for (const P3& point : Placed(points, runs, {})) turned.Grow(point);
    Points expected = points;
    Runs expected_runs = runs;
    if (row.boxed) {
      expected.clear();
      expected_runs.clear();
      cgmath::BBox3<double> run_box;
      for (uint64_t i = runs[0].begin; i < runs[0].end; ++i) run_box.Grow(points[i]);
      drawing::AppendBoxEdges(run_box, {}, expected);
      expected_runs.push_back({0, expected.size(), runs[0].transform});
      cgmath::BBox3<double> rest;
      for (uint64_t i = 0; i < points.size(); ++i) {
        if (i < runs[0].begin || i >= runs[0].end) rest.Grow(points[i]);
      }
      drawing::AppendBoxEdges(rest, {}, expected);
    }

    PasteTool tool;
    ToolContext context = Context();
    tool.Start(context, snapshot, Affine(), Screen({3, 3, 0}), PlacementRequest{});
    const ToolResult moved = Move(tool, P3{4, 2, 0});
    ASSERT_TRUE(moved.has_value() && moved->inference.has_value());
    const cgmath::Vector3<double> offset = moved->inference->position - turned.min;
    EXPECT_EQ(DrawnPreview(tool), Placed(expected, expected_runs, offset));
  }
}

}  // namespace
}  // namespace tools::test
