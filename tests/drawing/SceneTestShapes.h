// Faces over shared vertices and edges, made with the model builder, for the render mesh and smooth-normal tests.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "model/ModelBuilder.h"

namespace scene_test {

using P3 = cgmath::Point3<double>;
using V3 = cgmath::Vector3<double>;

struct EdgeFlags {
  bool soft = false;
  bool smooth = false;
  bool hidden = false;
};

// One vertex per point and one edge per pair of points, made the first time a loop runs along it with the flags
// given for the pair; a loop lists point numbers in its order of travel.
class SharedEdgeShapes {
 public:
  SharedEdgeShapes(model::ModelBuilder& builder, model::Entities context, const std::vector<P3>& points)
      : builder_(builder), context_(std::move(context)) {
    for (const P3& p : points) vertices_.push_back(builder_.AddVertex(context_, p));
  }

  void SetFlags(size_t a, size_t b, EdgeFlags flags) { flags_[Pair(a, b)] = flags; }
  void SetSmooth(size_t a, size_t b) { SetFlags(a, b, {.soft = true, .smooth = true}); }

  model::Face AddFace(const std::vector<std::vector<size_t>>& loops, std::optional<model::Material> material = {},
                      bool hidden = false) {
    std::vector<model::Loop> made;
    for (const std::vector<size_t>& loop : loops) {
      std::vector<model::EdgeUse> uses;
      for (size_t i = 0; i < loop.size(); ++i) {
        const size_t from = loop[i];
        const size_t to = loop[(i + 1) % loop.size()];
        const model::Edge edge = EdgeBetween(from, to);
        uses.push_back(builder_.AddEdgeUse(context_, edge, edge.GetStart() != vertices_[from]));
      }
      made.push_back(builder_.AddLoop(context_, uses));
    }
    return builder_.AddFace(context_, made, material, hidden, std::nullopt);
  }

  model::Edge EdgeBetween(size_t a, size_t b) {
    const auto found = edges_.find(Pair(a, b));
    if (found != edges_.end()) return found->second;
    const EdgeFlags flags = flags_.contains(Pair(a, b)) ? flags_.at(Pair(a, b)) : EdgeFlags{};
    const model::Edge edge =
        builder_.AddEdge(context_, vertices_[a], vertices_[b], std::nullopt, flags.soft, flags.smooth, flags.hidden);
    edges_.emplace(Pair(a, b), edge);
    return edge;
  }

 private:
  static std::pair<size_t, size_t> Pair(size_t a, size_t b) { return {std::min(a, b), std::max(a, b)}; }

  model::ModelBuilder& builder_;
  model::Entities context_;
  std::vector<model::Vertex> vertices_;
  std::map<std::pair<size_t, size_t>, EdgeFlags> flags_;
  std::map<std::pair<size_t, size_t>, model::Edge> edges_;
};

}  // namespace scene_test
