// The vertices of an integration's input, numbered, and the connected pieces they form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "model/Id.h"

namespace model::detail {

// The vertices of the input, each with a number, and the connected pieces they form: edges join their ends, a face
// joins its first vertex with each of its corners. Ids are kept in sorted lists and found by halving rather than
// hashed: a copy of many faces would otherwise fill tables of millions of entries to look each up a few times.
class InputPieces {
 public:
  static constexpr uint32_t kNone = ~uint32_t{0};

  // Numbers the input's edge ends (ascending, distinct; read in place until the next Number), then the other
  // corners of its faces.
  void Number(std::span<const EntityId> edge_ends, std::vector<EntityId> face_corners);
  // The vertex's number, or kNone for a vertex of neither list.
  [[nodiscard]] uint32_t NumberOf(EntityId vertex) const;
  [[nodiscard]] EntityId VertexOf(uint32_t number) const;
  [[nodiscard]] size_t VertexCount() const { return edge_ends_.size() + face_only_.size(); }
  // Joins numbered vertices; then Connect splits them into pieces, seeded in the order given.
  void Join(uint32_t a, uint32_t b) { joins_.emplace_back(a, b); }
  void Connect(std::span<const uint32_t> seeds);

  [[nodiscard]] size_t PieceCount() const { return piece_starts_.size() - 1; }
  [[nodiscard]] std::span<const uint32_t> Members(size_t piece) const {
    return std::span(members_).subspan(piece_starts_[piece], piece_starts_[piece + 1] - piece_starts_[piece]);
  }
  // The piece of a numbered vertex, kNone for one no seed reaches.
  [[nodiscard]] uint32_t PieceOf(uint32_t number) const { return piece_of_[number]; }
  [[nodiscard]] uint32_t PieceOfVertex(EntityId vertex) const;

 private:
  std::span<const EntityId> edge_ends_;
  std::vector<EntityId> face_only_;
  std::vector<std::pair<uint32_t, uint32_t>> joins_;
  std::vector<uint32_t> piece_of_;
  std::vector<uint32_t> members_;  // the vertices of each piece in turn
  std::vector<size_t> piece_starts_{0};
};

}  // namespace model::detail
