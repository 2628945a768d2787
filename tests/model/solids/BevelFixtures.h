// Boxes to bevel: a unit box whose faces each carry a material named after their side, optionally a texture
// placement on one face and loose edges, with lookups of its edges and faces by position.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BuilderShapes.h"
#include "EditTestSupport.h"
#include "MeshShapes.h"
#include "ValidModel.h"
#include "extrusion/detail/ShellChecks.h"
#include "model/Bevel.h"
#include "model/Edge.h"
#include "model/EdgeUse.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/Loop.h"
#include "model/Material.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/ModelOperation.h"
#include "model/Vertex.h"
#include "solids/detail/BevelPlan.h"

namespace model::test::bevel {

// The unit box's corners: bottom ring counter-clockwise from above, then the top ring above it.
inline const std::array<P3, 8> kCorners{P3{0, 0, 0}, P3{1, 0, 0}, P3{1, 1, 0}, P3{0, 1, 0},
                                        P3{0, 0, 1}, P3{1, 0, 1}, P3{1, 1, 1}, P3{0, 1, 1}};

struct BoxSide {
  const char* name;
  std::array<int, 4> ring;  // facing out
};

inline const std::array<BoxSide, 6> kSides{BoxSide{"bottom", {0, 3, 2, 1}}, BoxSide{"top", {4, 5, 6, 7}},
                                           BoxSide{"front", {0, 1, 5, 4}},  BoxSide{"right", {1, 2, 6, 5}},
                                           BoxSide{"back", {2, 3, 7, 6}},   BoxSide{"left", {3, 0, 4, 7}}};

struct BoxRecipe {
  // A texture placement on the face of this side.
  std::optional<std::pair<std::string, UvTransform>> texture;
  // Loose edges, each between two points, added after the box; they touch no box corner.
  std::vector<std::pair<P3, P3>> loose_edges;
};

inline Model BuildBox(const BoxRecipe& recipe = {}) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  MeshSpec box{{kCorners.begin(), kCorners.end()}, {}};
  for (const BoxSide& side : kSides) box.faces.push_back({Ring(side.ring.begin(), side.ring.end())});
  AddMesh(builder, box, [&](size_t index, const std::vector<Loop>& loops) {
    const BoxSide& side = kSides[index];
    std::optional<UvTransform> uv;
    if (recipe.texture && recipe.texture->first == side.name) uv = recipe.texture->second;
    builder.AddFace(root, loops, builder.AddMaterial(side.name, Color{}), false, uv);
  });
  // Loose edges share their vertices by exact position.
  std::map<P3, Vertex, detail::PointLess> loose_vertices;
  const auto vertex_at = [&](const P3& p) {
    auto found = loose_vertices.find(p);
    if (found == loose_vertices.end()) found = loose_vertices.emplace(p, builder.AddVertex(root, p)).first;
    return found->second;
  };
  for (const auto& [from, to] : recipe.loose_edges) {
    builder.AddEdge(root, vertex_at(from), vertex_at(to), std::nullopt, false, false, false);
  }
  auto built = builder.Build();
  EXPECT_TRUE(built.has_value()) << built.error().message;
  return std::move(*built);
}

// The edge of the box between corners a and b.
inline Edge BoxEdge(const Model& model, int a, int b) {
  const P3 p = kCorners[static_cast<size_t>(a)];
  const P3 q = kCorners[static_cast<size_t>(b)];
  for (const Edge& edge : model.GetRootEntities().GetEdges()) {
    const P3 s = edge.GetStart().GetPosition();
    const P3 e = edge.GetEnd().GetPosition();
    if ((s == p && e == q) || (s == q && e == p)) return edge;
  }
  ADD_FAILURE() << "no edge between corners " << a << " and " << b;
  return model.GetRootEntities().GetEdges().front();
}

inline std::string MaterialName(const Face& face) {
  const std::optional<Material> material = face.GetMaterial();
  return material ? material->GetName() : std::string();
}

// The face whose material names the side.
inline Face BoxFace(const Model& model, const std::string& side) {
  for (const Face& face : model.GetRootEntities().GetFaces()) {
    if (MaterialName(face) == side) return face;
  }
  ADD_FAILURE() << "no face " << side;
  return model.GetRootEntities().GetFaces().front();
}

inline BevelOptions Options(BevelProfile profile, double distance, int32_t segments = 6) {
  BevelOptions options;
  options.profile = profile;
  options.distance = distance;
  options.segments = segments;
  return options;
}

// Every face of the context as a polygon set, as the closed-shell check takes them.
inline std::vector<detail::PolygonSet> FacePolygons(const Model& model) {
  std::vector<detail::PolygonSet> faces;
  for (const Face& face : model.GetRootEntities().GetFaces()) faces.push_back(face.LoopPolygons({}));
  return faces;
}

// The model is sound, closed and consistently oriented, and no two of its vertices lie within 1e-9.
inline void ExpectClosedSoundBox(const Model& model) {
  ExpectValidModel(model);
  const std::vector<detail::PolygonSet> faces = FacePolygons(model);
  const auto closed = detail::extrusion::CheckClosedShell(faces);
  EXPECT_TRUE(closed.has_value()) << closed.error().message;
  const std::vector<Vertex> vertices = model.GetRootEntities().GetVertices();
  for (size_t i = 0; i < vertices.size(); ++i) {
    for (size_t j = i + 1; j < vertices.size(); ++j) {
      EXPECT_GT(cgmath::Distance(vertices[i].GetPosition(), vertices[j].GetPosition()), 1e-9)
          << "vertices " << vertices[i].GetId().GetValue() << " and " << vertices[j].GetId().GetValue();
    }
  }
}

}  // namespace model::test::bevel
