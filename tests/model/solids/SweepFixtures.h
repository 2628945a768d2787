// Profiles, paths and checks shared by the sweep tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <expected>
#include <numbers>
#include <vector>

#include "EditTestSupport.h"
#include "ValidModel.h"
#include "foundation/geometry/PolygonNormal.h"
#include "model/Face.h"
#include "model/Model.h"
#include "model/ModelOperation.h"
#include "pushpull/PushPullFixtures.h"

namespace model::test::sweep {

using test::P3;
using test::V3;
using Path = std::vector<P3>;

// Sweeps in an operation of its own, committed on success and abandoned on failure; the validator checks the model
// either way.
inline std::expected<void, ModelError> SweepCommitted(Model& model, const Face& profile, const Path& path) {
  auto operation = model.BeginOperation("Sweep");
  EXPECT_TRUE(operation.has_value());
  auto result = profile.Sweep(*operation, path);
  if (result) {
    EXPECT_TRUE(operation->Commit().has_value());
  }
  return result;
}

// The sweep fails with `message` and leaves every record as it was.
inline void ExpectSweepRefused(Model& model, const Face& profile, const Path& path, const std::string& message) {
  const StateSnapshot before = Snapshot(*model.GetState());
  {
    auto result = SweepCommitted(model, profile, path);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, message);
  }
  EXPECT_EQ(FirstDifference(before, Snapshot(*model.GetState())), "");
  ExpectValidModel(model);
}

// The volume the root faces enclose, by the divergence theorem over each face's Newell vector.
inline double EnclosedVolume(const Model& model) {
  double volume = 0.0;
  for (const Face& face : model.GetRootEntities().GetFaces()) {
    for (const auto& loop : face.LoopPolygons(cgmath::Affine3<double>())) {
      volume += cgmath::Dot(cgmath::AsVector(loop.front()), geometry::NewellVector(loop)) / 6.0;
    }
  }
  return volume;
}

// A regular polygon of `sides` corners around (cx, cy) in the plane z = `z`, counter-clockwise from above.
inline std::vector<P3> RegularPolygon(int sides, double radius, double cx = 0, double cy = 0, double z = 0) {
  std::vector<P3> points;
  for (int i = 0; i < sides; ++i) {
    const double angle = 2.0 * std::numbers::pi * i / sides;
    points.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle), z});
  }
  return points;
}

// A model holding one free face with the given loops (outer first).
inline Model FreeFace(const std::vector<std::vector<P3>>& loops) {
  ModelBuilder builder;
  AddPolygonFace(builder, builder.RootEntities(), loops);
  auto built = builder.Build();
  EXPECT_TRUE(built.has_value());
  return std::move(*built);
}

}  // namespace model::test::sweep
