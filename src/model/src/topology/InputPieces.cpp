// Numbering the input's vertices and splitting them into connected pieces.
#include "topology/detail/InputPieces.h"

#include <algorithm>

#include "core/detail/SortDistinct.h"

namespace model::detail {
namespace {

// The position of `id` in the ascending `ids`, or kNone.
uint32_t PositionIn(std::span<const EntityId> ids, EntityId id) {
  const auto at = std::ranges::lower_bound(ids, id);
  return at != ids.end() && *at == id ? static_cast<uint32_t>(at - ids.begin()) : InputPieces::kNone;
}

}  // namespace

// Numbers the edge ends first and the corners that only faces use after them. With edge ends {4,
// 7} and face corners {9, 7}, vertices 4, 7 and 9 get 0, 1 and 2. `edge_ends` must be ascending,
// as it is searched by halving. Earlier joins and pieces are discarded.
void InputPieces::Number(std::span<const EntityId> edge_ends, std::vector<EntityId> face_corners) {
  edge_ends_ = edge_ends;
  SortDistinct(face_corners);
  std::erase_if(face_corners, [&](EntityId corner) { return std::ranges::binary_search(edge_ends, corner); });
  face_only_ = std::move(face_corners);
  joins_.clear();
  piece_of_.clear();
  members_.clear();
  piece_starts_ = {0};
}

uint32_t InputPieces::NumberOf(EntityId vertex) const {
  if (const uint32_t number = PositionIn(edge_ends_, vertex); number != kNone) return number;
  const uint32_t face_only = PositionIn(face_only_, vertex);
  return face_only == kNone ? kNone : static_cast<uint32_t>(edge_ends_.size()) + face_only;
}

EntityId InputPieces::VertexOf(uint32_t number) const {
  return number < edge_ends_.size() ? edge_ends_[number] : face_only_[number - edge_ends_.size()];
}

void InputPieces::Connect(std::span<const uint32_t> seeds) {
  // The joins as lists of neighbours, one after another by vertex number.
  const size_t count = VertexCount();
  // Counts are stored one place ahead, so the running sum turns them into start positions. Joins
  // (0,1) and (1,2) over three vertices give starts {0, 1, 3, 4}.
  std::vector<uint32_t> starts(count + 1, 0);
  for (const auto& [a, b] : joins_) {
    ++starts[a + 1];
    ++starts[b + 1];
  }
  for (size_t n = 0; n < count; ++n) starts[n + 1] += starts[n];
  std::vector<uint32_t> neighbours(starts[count]);
  // Separate write positions, because `starts` is still needed to bound the lists in the flood.
  std::vector<uint32_t> filled(starts.begin(), starts.end() - 1);
  for (const auto& [a, b] : joins_) {
    neighbours[filled[a]++] = b;
    neighbours[filled[b]++] = a;
  }
  joins_ = {};

  piece_of_.assign(count, kNone);
  members_.reserve(count);
  for (const uint32_t seed : seeds) {
    if (piece_of_[seed] != kNone) continue;
    const auto piece = static_cast<uint32_t>(piece_starts_.size() - 1);
    piece_of_[seed] = piece;
    members_.push_back(seed);
    // members_ serves as the queue and the result at once: vertices appended below are visited by
    // this same loop, and the piece is complete when it catches up.
    for (size_t i = piece_starts_.back(); i < members_.size(); ++i) {
      const uint32_t vertex = members_[i];
      for (uint32_t k = starts[vertex]; k < starts[vertex + 1]; ++k) {
        const uint32_t next = neighbours[k];
        if (piece_of_[next] != kNone) continue;
        piece_of_[next] = piece;
        members_.push_back(next);
      }
    }
    piece_starts_.push_back(members_.size());
  }
}

uint32_t InputPieces::PieceOfVertex(EntityId vertex) const {
  const uint32_t number = NumberOf(vertex);
  // A vertex is in no piece if it has no number, if Connect has not run since Number, or if no
  // seed reached it.
  return number == kNone || piece_of_.empty() ? kNone : piece_of_[number];
}

}  // namespace model::detail
