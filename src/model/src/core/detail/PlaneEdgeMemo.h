// What the plane query found near the planes it was asked about, so that asking about the same plane again reads
// a few remembered edges instead of walking the edge tree.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/detail/DynamicBoxTree.h"
#include "core/detail/EntityRecord.h"

namespace model::detail {

// Each entry holds, for one plane, the lowest-numbered edges that lay within a wider reach of it when the entry was
// made, with the bounds of every edge then indexed. A nearby plane asked with a narrower reach finds every edge
// that lies in it among those, unless the edge came in later; edges come in with ever higher ids, so a remembered
// one that still lies in the plane is lower than any newcomer. An edge that comes back in below the highest id seen
// (moved, or an id given out again after a rollback) clears the memo.
class PlaneEdgeMemo {
 public:
  static constexpr size_t kKept = 2;

  struct Entry {
    Point3 origin;
    Vector3 normal;
    double reach = 0.0;
    // The bounds of every edge indexed when the entry was made.
    cgmath::BBox3<double> bounds;
    // Ascending; all the edges within reach when fewer than kKept.
    std::vector<DynamicBoxTree::Item> lowest;
  };

  // The entry under which every edge lying within `reach` of the plane, among those indexed when it was made, is
  // within its own reach; nothing when there is none.
  [[nodiscard]] const Entry* Find(const Point3& origin, const Vector3& normal, double reach) const;
  // The reach of an entry made for the plane, or nothing when coordinates this far out leave no room to widen it.
  [[nodiscard]] static std::optional<double> WiderReach(const Point3& origin, const cgmath::BBox3<double>& bounds,
                                                        double reach);
  // Keeps `entry`, replacing one made for a nearby plane, and returns it; `next_id` is above every id indexed now.
  // Nothing for a plane too far out to key.
  const Entry* Add(Entry entry, uint64_t next_id);
  void NoteInserted(EntityId edge) {
    if (edge.GetValue() < floor_) Clear();
  }
  void Clear();

 private:
  using Key = std::array<int64_t, 4>;
  struct KeyHash {
    size_t operator()(const Key& key) const noexcept;
  };
  static std::optional<Key> KeyOf(const Point3& origin, const Vector3& normal);

  std::unordered_map<Key, Entry, KeyHash> entries_;
  uint64_t floor_ = 0;
};

}  // namespace model::detail
