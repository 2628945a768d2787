// Small solids and surfaces built with the model builder from points and faces given as rings of point indices
// (the outer ring first), with one edge per pair of points shared by every face that runs along it. Public API only,
// so that tests outside the kernel build their fixtures the same way.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "BuilderShapes.h"
#include "model/Edge.h"
#include "model/EdgeUse.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/Loop.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"

namespace model::test {

using Ring = std::vector<int>;
using FaceRings = std::vector<Ring>;

struct MeshSpec {
  std::vector<P3> points;
  std::vector<FaceRings> faces;
};

// Makes the face of the mesh's face `index` from its loops, outer first; the default makes a plain face.
using MeshFaceMaker = std::function<void(size_t index, const std::vector<Loop>& loops)>;

// Adds the mesh's vertices, edges and faces to the builder's root, each face right after its loops.
inline void AddMesh(ModelBuilder& builder, const MeshSpec& spec, const MeshFaceMaker& make_face = {}) {
  const Entities root = builder.RootEntities();
  std::vector<Vertex> vertices;
  for (const P3& p : spec.points) vertices.push_back(builder.AddVertex(root, p));
  std::map<std::pair<int, int>, Edge> edges;
  for (size_t index = 0; index < spec.faces.size(); ++index) {
    const FaceRings& rings = spec.faces[index];
    std::vector<Loop> loops;
    for (const Ring& ring : rings) {
      std::vector<EdgeUse> uses;
      for (size_t i = 0; i < ring.size(); ++i) {
        const int a = ring[i];
        const int b = ring[(i + 1) % ring.size()];
        const std::pair key{std::min(a, b), std::max(a, b)};
        auto found = edges.find(key);
        if (found == edges.end()) {
          found = edges
                      .emplace(key, builder.AddEdge(root, vertices[key.first], vertices[key.second], std::nullopt,
                                                    false, false, false))
                      .first;
        }
        uses.push_back(builder.AddEdgeUse(root, found->second, a != key.first));
      }
      loops.push_back(builder.AddLoop(root, uses));
    }
    if (make_face) {
      make_face(index, loops);
    } else {
      builder.AddFace(root, loops, std::nullopt, false, std::nullopt);
    }
  }
}

inline Model BuildMesh(const MeshSpec& spec) {
  ModelBuilder builder;
  AddMesh(builder, spec);
  auto built = builder.Build();
  EXPECT_TRUE(built.has_value()) << built.error().message;
  return std::move(*built);
}

// The eight corners of the box [x0, x1] × [y0, y1] × [z0, z1], bottom ring first, both counter-clockwise from above.
inline std::vector<P3> BoxCorners(double x0, double y0, double z0, double x1, double y1, double z1) {
  return {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
          {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
}

// The six faces of a box whose corners start at index `first`, each facing out: bottom, top, then the four sides.
inline std::vector<FaceRings> BoxFaces(int first = 0) {
  const auto at = [first](std::initializer_list<int> ring) {
    Ring shifted;
    for (const int i : ring) shifted.push_back(first + i);
    return FaceRings{shifted};
  };
  return {at({0, 3, 2, 1}), at({4, 5, 6, 7}), at({0, 1, 5, 4}), at({1, 2, 6, 5}), at({2, 3, 7, 6}), at({3, 0, 4, 7})};
}

// Every edge is used by exactly two faces, running opposite ways: a closed, consistently oriented surface.
inline ::testing::AssertionResult IsClosedOriented(const Model& model) {
  std::map<EntityId, std::vector<bool>> uses;
  for (const Face& face : model.GetRootEntities().GetFaces()) {
    for (const Loop& loop : face.GetLoops()) {
      for (const EdgeUse& use : loop.GetEdgeUses()) uses[use.GetEdge().GetId()].push_back(use.IsReversed());
    }
  }
  for (const auto& [edge, directions] : uses) {
    if (directions.size() != 2 || directions[0] == directions[1]) {
      return ::testing::AssertionFailure()
             << "edge " << edge.GetValue() << " has " << directions.size() << " uses not running opposite ways";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace model::test
