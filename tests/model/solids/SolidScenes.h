// Models of solid groups for the tests of the solid kernel: boxes and triangulated spheres, each group with a
// definition of its own.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "SolidShapes.h"
#include "SphereMeshes.h"
#include "ValidModel.h"
#include "model/ComponentDefinition.h"
#include "model/Face.h"
#include "model/Group.h"
#include "model/Loop.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/Solids.h"

namespace model::test {

using Affine = cgmath::Affine3<double>;
using P3 = cgmath::Point3<double>;
using V3 = cgmath::Vector3<double>;

// The size of a triangulated sphere (bench_fixtures::MakeSphereMesh).
struct SphereSize {
  int rings = 0;
  int segments = 0;
};

// Collects solids while the model is built; `Build` then makes the model.
class SolidSceneBuilder {
 public:
  // A group holding the box between two corners, placed by `transformation`.
  Group AddBox(const P3& low, const P3& high, const Affine& transformation = {}, std::string name = {}) {
    const ComponentDefinition definition = builder_.AddComponentDefinition("");
    SolidShapes(builder_, definition.GetEntities()).AddBox(low, high);
    return builder_.AddGroup(builder_.RootEntities(), std::move(name), definition, transformation, std::nullopt, false);
  }

  // A group holding a box with a box-shaped cavity, whose faces point into the cavity (the corners given the other
  // way round mirror the box on every axis, which turns its faces inward).
  Group AddHollowBox(const P3& low, const P3& high, const P3& cavity_low, const P3& cavity_high) {
    const ComponentDefinition definition = builder_.AddComponentDefinition("");
    SolidShapes(builder_, definition.GetEntities()).AddBox(low, high);
    SolidShapes(builder_, definition.GetEntities()).AddBox(cavity_high, cavity_low);
    return builder_.AddGroup(builder_.RootEntities(), "", definition, Affine(), std::nullopt, false);
  }

  Group AddSphere(const SphereSize& size, const Affine& transformation) {
    const ComponentDefinition definition = builder_.AddComponentDefinition("");
    SolidShapes shapes(builder_, definition.GetEntities());
    const bench_fixtures::SphereMesh mesh = bench_fixtures::MakeSphereMesh(size.rings, size.segments);
    for (const std::vector<uint32_t>& corners : mesh.faces) {
      std::vector<P3> loop;
      for (const uint32_t corner : corners) loop.push_back(mesh.points[corner]);
      shapes.AddFace({loop});
    }
    return builder_.AddGroup(builder_.RootEntities(), "", definition, transformation, std::nullopt, false);
  }

  ModelBuilder& Builder() { return builder_; }

  Model Build() {
    auto built = builder_.Build();
    EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().message);
    return *std::move(built);
  }

 private:
  ModelBuilder builder_;
};

// The contents of a group's definition.
inline Entities ContentsOf(const Group& group) {
  return group.GetDefinition().GetEntities();
}

// The volume a solid group encloses in its parent's coordinates; NaN when it is no closed solid.
inline double VolumeOf(const Group& group) {
  return SolidVolume(ContentsOf(group), group.GetTransformation()).value_or(std::nan(""));
}

// V - E + F - (hole loops) of a context, which is twice the number of shells for closed shells without handles.
inline int64_t EulerCharacteristic(const Entities& context) {
  int64_t holes = 0;
  const std::vector<Face> faces = context.GetFaces();
  for (const Face& face : faces) holes += static_cast<int64_t>(face.GetLoops().size()) - 1;
  return static_cast<int64_t>(context.GetVertices().size()) - static_cast<int64_t>(context.GetEdges().size()) +
         static_cast<int64_t>(faces.size()) - holes;
}

// Rotations about the x, then y, then z axis (radians), then a move.
inline Affine Placement(double about_x, double about_y, double about_z, const V3& offset) {
  const P3 origin{0, 0, 0};
  const auto turn = [&](const V3& axis, double radians) {
    return Affine::Rotation(origin, axis, radians * 180.0 / std::numbers::pi);
  };
  return Affine::Translation(offset).Compose(
      turn({0, 0, 1}, about_z).Compose(turn({0, 1, 0}, about_y).Compose(turn({1, 0, 0}, about_x))));
}

}  // namespace model::test
