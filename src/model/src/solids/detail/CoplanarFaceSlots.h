// Grouping the faces an intersection draws on by the plane they lie in, so that each plane is split in one pass.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "solids/detail/IntersectFacesGeometry.h"

namespace model::detail {

// Hands each face the slot of the first face before it whose plane holds every corner of its outer loop and faces
// the same way, or a new slot. Far from the origin the normals and offsets of coplanar faces differ in far more
// digits than near it, so candidates are looked up in the nearest cells of a coarse grid over normal and offset and
// then tested against the plane itself.
class CoplanarFaceSlots {
 public:
  struct Slot {
    size_t index;
    bool fresh;
  };
  [[nodiscard]] Slot SlotOf(const IntersectionFace& face);

 private:
  using Cell = std::array<int64_t, 4>;
  struct CellHash {
    size_t operator()(const Cell& cell) const noexcept;
  };
  std::unordered_map<const IntersectionFace*, size_t> slot_of_face_;
  std::unordered_map<Cell, std::vector<size_t>, CellHash> slots_in_cell_;
  // The face that opened each slot.
  std::vector<const IntersectionFace*> openers_;
};

}  // namespace model::detail
