// Grouping the faces an intersection draws on by the plane they lie in, so that each plane is split in one pass.
#include "solids/detail/CoplanarFaceSlots.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/detail/PlanarPolygon.h"

namespace model::detail {
namespace {
namespace coplanar_face_slots {

// Far wider than the rounding that parts coplanar faces: a normal's components then differ by up to about 1e-8 and
// its offset by up to about 1e-3 m for a millimetre face at the edge of the coordinate range.
constexpr double kNormalStep = 1e-6;
constexpr double kOffsetStep = 1e-2;

// Per coordinate, the cell that holds the value and the neighbour on its nearer side: a value within half a step
// of another lies in one of the two cells of the other.
std::array<std::array<int64_t, 2>, 4> NearestCells(const IntersectionFace& face) {
  const double scaled[] = {face.normal.x / kNormalStep, face.normal.y / kNormalStep, face.normal.z / kNormalStep,
                           face.offset / kOffsetStep};
  std::array<std::array<int64_t, 2>, 4> cells{};
  for (size_t i = 0; i < cells.size(); ++i) {
    const double base = std::abs(scaled[i]) < 1e18 ? std::floor(scaled[i]) : 0.0;
    const auto cell = static_cast<int64_t>(base);
    cells[i] = {cell, scaled[i] - base < 0.5 ? cell - 1 : cell + 1};
  }
  return cells;
}

bool HoldsFace(const IntersectionFace& opener, const IntersectionFace& face) {
  if (cgmath::Dot(opener.normal, face.normal) <= 0.0) return false;
  const Plane plane = MakeNormalFrame(opener.loops.front().front(), opener.normal);
  return std::ranges::all_of(face.loops.front(), [&](const cgmath::Point3<double>& p) { return plane.Contains(p); });
}

}  // namespace coplanar_face_slots
}  // namespace

size_t CoplanarFaceSlots::CellHash::operator()(const Cell& cell) const noexcept {
  size_t hash = 0;
  for (const int64_t part : cell) hash = hash * 1000003 ^ std::hash<int64_t>{}(part);
  return hash;
}

CoplanarFaceSlots::Slot CoplanarFaceSlots::SlotOf(const IntersectionFace& face) {
  using namespace coplanar_face_slots;
  if (const auto known = slot_of_face_.find(&face); known != slot_of_face_.end()) return {known->second, false};
  const std::array<std::array<int64_t, 2>, 4> cells = NearestCells(face);
  size_t first = openers_.size();
  for (unsigned corner = 0; corner < 16; ++corner) {
    const Cell cell{cells[0][corner & 1], cells[1][(corner >> 1) & 1], cells[2][(corner >> 2) & 1],
                    cells[3][(corner >> 3) & 1]};
    const auto found = slots_in_cell_.find(cell);
    if (found == slots_in_cell_.end()) continue;
    for (const size_t slot : found->second) {
      if (slot < first && HoldsFace(*openers_[slot], face)) first = slot;
    }
  }
  const bool fresh = first == openers_.size();
  if (fresh) {
    openers_.push_back(&face);
    slots_in_cell_[{cells[0][0], cells[1][0], cells[2][0], cells[3][0]}].push_back(first);
  }
  slot_of_face_.emplace(&face, first);
  return {first, fresh};
}

}  // namespace model::detail
