// Small solids and surfaces for the push/pull tests (MeshShapes.h) and the extrusion steps they run.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "BuilderShapes.h"
#include "EditTestSupport.h"
#include "MeshShapes.h"
#include "model/Edge.h"
#include "model/EdgeUse.h"
#include "model/Entities.h"
#include "model/ExtrusionPlan.h"
#include "model/Face.h"
#include "model/FaceFill.h"
#include "model/Loop.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/ModelOperation.h"
#include "model/Vertex.h"

namespace model::test::pushpull {

using test::AddMesh;
using test::BoxCorners;
using test::BoxFaces;
using test::BuildMesh;
using test::FaceRings;
using test::IsClosedOriented;
using test::MeshSpec;
using test::Ring;

// The face of the model whose outer loop has all points at height z and whose normal points along `up` (+1 or -1).
inline std::optional<Face> FaceAtHeight(const Model& model, double z, double up) {
  for (const Face& face : model.GetRootEntities().GetFaces()) {
    const auto loops = face.LoopPolygons(cgmath::Affine3<double>());
    const std::optional<V3> normal = face.GetNormal();
    if (!normal || std::abs(normal->z - up) > 1e-9) continue;
    if (std::ranges::all_of(loops.front(), [&](const P3& p) { return std::abs(p.z - z) < 1e-9; })) return face;
  }
  return std::nullopt;
}

// A closed box of 2 × 1 × 1 divided at x = 1 by an inner wall; every face the wall meets is split by it.
inline MeshSpec DividedBox() {
  return {{{0, 0, 0},
           {1, 0, 0},
           {2, 0, 0},
           {2, 1, 0},
           {1, 1, 0},
           {0, 1, 0},
           {0, 0, 1},
           {1, 0, 1},
           {2, 0, 1},
           {2, 1, 1},
           {1, 1, 1},
           {0, 1, 1}},
          {{{0, 5, 4, 1}},
           {{1, 4, 3, 2}},
           {{6, 7, 10, 11}},
           {{7, 8, 9, 10}},
           {{0, 1, 7, 6}},
           {{1, 2, 8, 7}},
           {{4, 5, 11, 10}},
           {{3, 4, 10, 9}},
           {{5, 0, 6, 11}},
           {{2, 3, 9, 8}},
           {{1, 4, 10, 7}}}};
}

}  // namespace model::test::pushpull

namespace model::test::pushpull {

// Prepares the face for push/pull in the root context's own frame.
inline std::expected<ExtrusionPreparation, ModelError> Prepare(const Face& face) {
  return face.PrepareExtrusion(cgmath::Affine3<double>());
}

// Extrudes in an operation of its own, committed on success and abandoned on failure.
inline std::expected<ExtrusionResult, ModelError> ExtrudeCommitted(Model& model, const Face& face, double distance) {
  auto operation = model.BeginOperation("Extrude");
  EXPECT_TRUE(operation.has_value());
  auto result = face.Extrude(*operation, distance, cgmath::Affine3<double>());
  if (result) {
    EXPECT_TRUE(operation->Commit().has_value());
  }
  return result;
}

// The extrusion fails with `message` and changes no record.
inline void ExpectRefused(Model& model, const Face& face, double distance, const std::string& message) {
  const StateSnapshot before = Snapshot(*model.GetState());
  auto result = ExtrudeCommitted(model, face, distance);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, message);
  EXPECT_EQ(FirstDifference(before, Snapshot(*model.GetState())), "");
}

// The points in a fixed order, so that two faces compare by their corners whatever their loops' starts.
inline std::vector<P3> SortedCorners(std::vector<P3> corners) {
  std::ranges::sort(corners, {}, [](const P3& p) { return std::tuple{p.x, p.y, p.z}; });
  return corners;
}

// The root face whose outer loop has exactly these corners, in any order; none when no face has.
inline std::optional<Face> FindFaceWithCorners(const Model& model, const std::vector<P3>& corners) {
  const std::vector<P3> wanted = SortedCorners(corners);
  for (const Face& face : model.GetRootEntities().GetFaces()) {
    if (SortedCorners(face.LoopPolygons(cgmath::Affine3<double>()).front()) == wanted) return face;
  }
  return std::nullopt;
}

// The same, for a face the test needs to go on.
inline Face FaceWithCorners(const Model& model, const std::vector<P3>& corners) {
  const std::optional<Face> face = FindFaceWithCorners(model, corners);
  if (!face) {
    ADD_FAILURE() << "no face with those corners";
    return model.GetRootEntities().GetFaces().front();
  }
  return *face;
}

}  // namespace model::test::pushpull
