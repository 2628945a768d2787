// The derived entries the model state keeps per entity and per drawing context (bounds, hulls and staleness).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/detail/Check.h"
#include "core/detail/FlatMap.h"
#include "core/detail/MemoryRegions.h"
#include "foundation/cgmath/BBox3.h"
#include "model/Id.h"
#include "model/IdHash.h"

namespace model::detail {

using BBox3 = cgmath::BBox3<double>;
using Point3 = cgmath::Point3<double>;

class RecordStore;
struct EdgeRecord;

// Unites `other` into `box`; an absent box adds nothing, and uniting into an absent box copies the other.
void Grow(std::optional<BBox3>& box, const std::optional<BBox3>& other);

// The box of a vertex record (deleted ones included), and the box spanning an edge's ends that have one.
std::optional<BBox3> VertexBox(const RecordStore& records, EntityId vertex);
std::optional<BBox3> EdgeBox(const RecordStore& records, const EdgeRecord& edge);
// Whether those boxes exist, without computing them.
bool HasVertexBox(const RecordStore& records, EntityId vertex);
bool HasEdgeBox(const RecordStore& records, const EdgeRecord& edge);

// Per record id, the entity's derived entry: its optional box in the coordinates of its own context. Nothing is
// kept that the records already say: a vertex's box is its position, an edge's spans its two ends, an edge use's
// is its edge's, a loop's spans its uses' boxes and a face's its loops', so for these the table keeps only whether
// the last rebuild gave them a box, and reading one computes it from the records. The boxes of the other entities
// (curves, groups, instances) are kept as the rebuild computed them, by id beside the table: they are few, and one
// byte per id keeps the table of a large model small.
class ElementBoundsTable {
 public:
  // The number of entries, one per record id from 0.
  uint64_t Size() const { return entries_.size(); }
  // Grows with entries without a box, or drops the entries from `size` on.
  void Resize(uint64_t size);

  // Whether the entity has a box, as the last rebuild found; false for an id beyond the table.
  bool HasBox(EntityId id) const { return id.GetValue() < entries_.size() && entries_[id.GetValue()] != kNone; }
  // The entity's box; none for an id beyond the table.
  std::optional<BBox3> Bounds(const RecordStore& records, EntityId id) const;
  // The union of the boxes of the parts that have one.
  std::optional<BBox3> UnionOf(const RecordStore& records, std::span<const EntityId> parts) const;
  // For a vertex, edge, edge use, loop or face: whether it has the box its records say. Entries of different ids may be
  // set from different threads at once, so no kept box is dropped here: an entity never changes type, and an entry is
  // released with its record, so the entry set here never holds one (a CHECK guards that).
  void SetDerived(EntityId id, bool has_box) {
    uint8_t& entry = entries_[id.GetValue()];
    QUARVEL_CHECK(entry != kKept, "src\\model\\src\\DerivedEntries", "entity {} would drop its kept box",
                  id.GetValue());
    entry = has_box ? kFromRecords : kNone;
  }
  // For the other entities: the box to keep.
  void SetBox(EntityId id, const std::optional<BBox3>& box);
  void Reset(EntityId id) { SetBox(id, std::nullopt); }
  // Room for `count` more kept boxes, so that a rebuild of a large context does not grow the boxes step by step.
  void ReserveKept(uint64_t count) { kept_.Reserve(kept_.Size() + count); }

 private:
  static constexpr uint8_t kNone = 0;
  static constexpr uint8_t kFromRecords = 1;
  static constexpr uint8_t kKept = 2;  // the box is in `kept_`

  UnsetVector<uint8_t> entries_;  // one per id
  FlatMap<EntityId, BBox3> kept_;
};

// Per drawing context: its bounds, the hull points its placements are bounded by, and what the next rebuild must
// redo. A rebuild after a small edit redoes only the entities the edit touched and those whose boxes depend on
// them, so its cost follows the edit, not the size of the context.
struct ContextDerivedData {
  // The context's own geometry and, for each group and instance it holds, the hull points of the contents placed.
  std::optional<BBox3> bounds;
  // The span of the context's vertices alone.
  std::optional<BBox3> geometry_bounds;
  // The hull points of the context's contents, computed when a placement of the context is bounded and kept until
  // one of its vertices or placements changes, or a hull it places is redone.
  std::optional<std::vector<Point3>> hull;
  // The union of the placed hull points of the context's groups and instances, kept while their boxes are.
  std::optional<BBox3> placed_bounds;
  // `bounds` must be redone.
  bool bounds_dirty = true;
  // The boxes of the groups and instances and `placed_bounds` must be redone too: one of them came, went or
  // changed, or a context they place was redone. Otherwise an edit of the context's own geometry leaves them be,
  // so that it costs what it touched however many placements the context holds.
  bool placements_dirty = true;
  // Every element box of the context must be redone; `touched` is then not kept.
  bool elements_dirty = true;
  // Geometry records of the context changed since the last rebuild, in any order, repeats allowed.
  std::vector<EntityId> touched;
};

}  // namespace model::detail
