// Meshes for the multi-face extrusion planner's steps, and a planner over the root context of one of them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "extrusion/detail/ExtrudeFacesPlanner.h"
#include "model/Vertex.h"
#include "pushpull/PushPullFixtures.h"

namespace model::test::extrusion {

using detail::extrusion::ExtrudeFacesPlanner;
using pushpull::BuildMesh;
using pushpull::MeshSpec;

struct PlannerFixture {
  explicit PlannerFixture(const MeshSpec& spec) : model(BuildMesh(spec)) {
    for (const Face& face : model.GetRootEntities().GetFaces()) faces.push_back(face.GetId());
  }

  // A planner in the root context's own frame that has read the given faces (indices in mesh order).
  ExtrudeFacesPlanner Planner(std::vector<size_t> selected, double distance, bool separate = false) const {
    ExtrudeFacesPlanner planner(model.GetState(), 0, cgmath::Affine3<double>(), distance, separate);
    std::vector<EntityId> ids;
    for (const size_t index : selected) ids.push_back(faces.at(index));
    EXPECT_TRUE(planner.CollectFaces(ids).has_value());
    return planner;
  }

  // Planner() with the faces grouped and their vertices solved, both expected to succeed.
  ExtrudeFacesPlanner Solved(std::vector<size_t> selected, double distance, bool separate = false) const {
    ExtrudeFacesPlanner planner = Planner(std::move(selected), distance, separate);
    EXPECT_TRUE(planner.BuildSurfaces(std::nullopt).has_value());
    const auto solved = planner.SolveVertexPositions();
    EXPECT_TRUE(solved.has_value()) << solved.error().message;
    return planner;
  }

  // Solved() with every group's moved faces, walls and base faces planned, expected to succeed.
  ExtrudeFacesPlanner Built(std::vector<size_t> selected, double distance, bool separate = false) const {
    ExtrudeFacesPlanner planner = Solved(std::move(selected), distance, separate);
    for (int32_t group = 0; group < planner.group_count; ++group) {
      const auto built = planner.BuildGroupSurfaces(group);
      EXPECT_TRUE(built.has_value()) << built.error().message;
    }
    return planner;
  }

  // Built() followed by every step that rewrites the new faces, up to the checks.
  ExtrudeFacesPlanner Rewritten(std::vector<size_t> selected, double distance, bool separate = false) const {
    ExtrudeFacesPlanner planner = Built(std::move(selected), distance, separate);
    planner.MergeWalls();
    planner.ReshapeSurroundingFaces();
    planner.SnapMovedVertices();
    planner.SimplifyLoops();
    planner.SplitEdgesAtVertices();
    return planner;
  }

  // The root vertex at the point.
  EntityId Vertex(const P3& at) const {
    for (const auto& vertex : model.GetRootEntities().GetVertices()) {
      if (vertex.GetPosition() == at) return vertex.GetId();
    }
    ADD_FAILURE() << "no vertex at " << at.x << ", " << at.y << ", " << at.z;
    return {};
  }

  Model model;
  // The root faces, in mesh order.
  std::vector<EntityId> faces;
};

// Unit squares side by side along x on the ground, each facing up unless listed in `down`.
inline MeshSpec SquaresInARow(int count, std::vector<int> down = {}) {
  MeshSpec spec;
  for (int i = 0; i <= count; ++i) {
    spec.points.push_back({static_cast<double>(i), 0, 0});
    spec.points.push_back({static_cast<double>(i), 1, 0});
  }
  for (int i = 0; i < count; ++i) {
    pushpull::Ring ring{2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1};
    if (std::ranges::find(down, i) != down.end()) std::ranges::reverse(ring);
    spec.faces.push_back({ring});
  }
  return spec;
}

// A floor square facing up and a wall square on its edge x = 0 facing +x, run consistently: a sheet bent by 90
// degrees at the edge from (0, 0, 0) to (0, 1, 0).
inline MeshSpec BentSheet() {
  return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}}, {{{0, 1, 2, 3}}, {{0, 3, 5, 4}}}};
}

// A strip of six triangles closed into a ring with one twist: the last pair joins its end to the start turned over.
inline MeshSpec TwistedStrip() {
  MeshSpec spec;
  for (int i = 0; i < 3; ++i) {
    const double angle = 2 * std::numbers::pi * i / 3;
    spec.points.push_back({2 * std::cos(angle), 2 * std::sin(angle), 0});  // a_i at 2 * i
    spec.points.push_back({3 * std::cos(angle), 3 * std::sin(angle), 1});  // b_i at 2 * i + 1
  }
  const auto a = [](int i) { return 2 * (i % 3); };
  const auto b = [](int i) { return 2 * (i % 3) + 1; };
  for (int i = 0; i < 2; ++i) {
    spec.faces.push_back({{a(i), a(i + 1), b(i + 1)}});
    spec.faces.push_back({{a(i), b(i + 1), b(i)}});
  }
  spec.faces.push_back({{a(2), b(0), a(0)}});
  spec.faces.push_back({{a(2), a(0), b(2)}});
  return spec;
}

}  // namespace model::test::extrusion
