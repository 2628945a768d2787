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
// id replaces an earlier one, instances and construction lines and points are appended. An id record wider than 8
// bytes throws std::overflow_error; attributes nesting past their limit throw their SkpParseError.
void scan_contents(const std::vector<TlvNode>& nodes, GeometryBuilder& contents);

// The record's id: a "DE05" child, or a "DC05" child that wraps one, else the same search in each child in turn.
std::optional<int64_t> find_entity_id(const TlvNode& node);

// Every descendant with the tag, pre-order; the node itself is not compared.
void collect_tagged(const TlvNode& node, RecordTag tag, std::vector<const TlvNode*>& out);

// The nine doubles of the first record with the tag, through its "1327" and then "1527" record of exactly 72 bytes.
std::optional<std::array<double, 9>> read_texture_matrix(const std::vector<TlvRecord>& records, RecordTag tag);

// The face of the id, created as a new face when missing.
RawFace& face_entry(std::map<int64_t, RawFace>& faces, int64_t id);

}  // namespace openskp
