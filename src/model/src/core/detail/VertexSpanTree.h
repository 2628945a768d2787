// The span of one large context's vertices, kept so that an edit redoes it for the ids it touched.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/detail/FlatMap.h"
#include "foundation/cgmath/BBox3.h"
#include "model/Id.h"

namespace model::detail {

class ElementBoundsTable;
class MemberIds;
class RecordStore;

// Boxes over aligned blocks of ids, 64 ids to a block at the lowest level and 64 blocks to a block at each level
// above; a block without a vertex has no entry. A vertex counts as the whole pass over the vertex list counts it:
// a member of the list, with the box its element entry gives. Bringing the tree up to date after an edit redoes
// the blocks of the touched ids and their ancestors only; the span is the union of the top level, which holds a
// handful of entries for any realistic id range. Min and max do not depend on the order they are taken in, so the
// span equals that of the whole pass.
class VertexSpanTree {
 public:
  // Whether the tree holds the context's vertices as of its last Build or Update.
  [[nodiscard]] bool Valid() const { return valid_; }
  // Drops every block and its memory; the tree is no longer valid.
  void Clear();
  // Measures every vertex of the list.
  void Build(const RecordStore& records, const ElementBoundsTable& bounds, const MemberIds& vertices);
  // Redoes the blocks that hold the given ids (of any kind, repeats allowed) from the list as it is now. The tree
  // must be valid, and every vertex that entered, left or moved since its last update must be among the ids.
  void Update(const RecordStore& records, const ElementBoundsTable& bounds, const MemberIds& vertices,
              std::span<const EntityId> touched);
  // The union of every vertex's box; none without vertices.
  [[nodiscard]] std::optional<cgmath::BBox3<double>> Span() const;
  // The same validity and the same box for every block.
  [[nodiscard]] bool operator==(const VertexSpanTree& other) const;

 private:
  static constexpr int kShift = 6;
  static constexpr int kLevels = 4;
  using Level = FlatMap<uint64_t, cgmath::BBox3<double>>;

  static void Store(Level& level, uint64_t block, const std::optional<cgmath::BBox3<double>>& box);
  // The box of one block of a level above the lowest, from its children.
  std::optional<cgmath::BBox3<double>> FromChildren(int level, uint64_t block) const;

  std::array<Level, kLevels> levels_;
  bool valid_ = false;
};

}  // namespace model::detail
