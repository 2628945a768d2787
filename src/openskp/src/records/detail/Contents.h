// The contents scan of one drawing context: vertices, edges, arc curves, faces, component instances and construction
// lines and points found among a context's record nodes, added to its GeometryBuilder by entity id.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "records/detail/RawGeometry.h"
#include "records/detail/RecordLists.h"
#include "records/detail/TlvTree.h"

namespace openskp {

// Adds the records among the nodes (and inside unknown containers below them) to `contents`; a later record of an
// id replaces an earlier one, instances and construction lines and points are appended. An element that is unread
// or holds an unread record, and a record of an unknown tag whose parts show an element, are left out and counted
// in `contents.lost`. An id record wider than 8 bytes throws std::overflow_error; attributes nesting past their limit
// throw their SkpParseError.
void scan_contents(const std::vector<TlvNode>& nodes, GeometryBuilder& contents);

// One more lost record of the element kind the tag names (placement, face, edge, vertex, the scene list), else of
// another kind.
void count_lost_element(RecordTag tag, LostRecords& lost);
// The element tag a record's parts show, for a record whose own tag is damaged: a transform and a definition make a
// placement, loops a face, two ends an edge, a position a vertex, a scene block ("0702") the scene list.
std::optional<RecordTag> element_tag_by_parts(ByteSpan payload);
// The same for a record whose damaged tag is a container's, by its children's tags; none for the scene list.
std::optional<RecordTag> element_tag_by_children(const std::vector<TlvNode>& children);
// Counts the placements, faces, edges, vertices and scene lists at the top of a record that is not the contents it
// holds them like: contents whose own tag is damaged.
void count_stray_elements(const TlvNode& record, LostRecords& lost);

// The record's id: a "DE05" child, or a "DC05" child that wraps one, else the same search in each child in turn.
std::optional<int64_t> find_entity_id(const TlvNode& node);

// Every descendant with the tag, pre-order; the node itself is not compared.
void collect_tagged(const TlvNode& node, RecordTag tag, std::vector<const TlvNode*>& out);

// The nine doubles of the first record with the tag, through its "1327" and then "1527" record of exactly 72 bytes.
std::optional<std::array<double, 9>> read_texture_matrix(const std::vector<TlvRecord>& records, RecordTag tag);

// The face of the id, created as a new face when missing.
RawFace& face_entry(std::map<int64_t, RawFace>& faces, int64_t id);

}  // namespace openskp
