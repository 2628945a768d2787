// The extrude tool driven the way the session drives it, on models of free faces, boxes and groups, seen from the
// front and a little above: a pointer above the faces looks past them, so the distance snaps to nothing there.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "BuilderShapes.h"
#include "DrawingToolFixture.h"
#include "model/Edge.h"
#include "model/Face.h"
#include "model/Vertex.h"
#include "tools/ExtrudeTool.h"

namespace tools::test {

class ExtrudeToolFixture : public DrawingToolFixture {
 protected:
  template <typename Fill>
  void BuildModel(Fill&& fill) {
    DrawingToolFixture::BuildModel(fill);
    view.GetCamera() = camera::Camera::MakeCamera({2, -12, 4}, {2, 1, 0.5}, {0, 0, 1}, true, 45);
  }

  // A free 2 m square on the ground, its front up.
  static void FreeSquare(model::ModelBuilder& builder) {
    model::test::AddPolygonFace(builder, builder.RootEntities(), {model::test::Square(0, 0, 2)});
  }

  // A closed box from `square` pulled up by `height` with the kernel, as one undo step.
  void PullWithKernel(const model::Face& square, double height) {
    auto operation = model->BeginOperation("Box");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(square.Extrude(*operation, height, {}).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
    ASSERT_TRUE(view.RebuildQueries(*model).has_value());
  }

  ToolResult Down(cgmath::Point2<float> pixel, Modifiers modifiers = 0) {
    ToolContext context = Context();
    return Track(tool.OnLeftButtonDown(context, modifiers, pixel));
  }
  ToolResult Up(cgmath::Point2<float> pixel, Modifiers modifiers = 0) {
    ToolContext context = Context();
    return Track(tool.OnLeftButtonUp(context, modifiers, pixel));
  }

  // The highest vertex of the active context; -infinity without edges.
  double Top() const {
    double top = -std::numeric_limits<double>::infinity();
    for (const model::Edge& edge : Edges()) {
      top = std::max({top, edge.GetStart().GetPosition().z, edge.GetEnd().GetPosition().z});
    }
    return top;
  }
  bool HasVertexAt(const P3& point) const {
    return std::ranges::any_of(Edges(), [&](const model::Edge& edge) {
      return cgmath::Distance(edge.GetStart().GetPosition(), point) < 1e-6 ||
             cgmath::Distance(edge.GetEnd().GetPosition(), point) < 1e-6;
    });
  }
  std::optional<model::Face> FaceWithNormal(const V3& normal) const {
    for (const model::Face& face : Faces()) {
      if (const auto own = face.GetNormal(); own && cgmath::Dot(*own, normal) > 0.999999) return face;
    }
    return std::nullopt;
  }

  ExtrudeTool tool;
};

}  // namespace tools::test
