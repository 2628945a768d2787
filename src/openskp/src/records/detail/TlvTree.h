// The record tree of the model data: records whose tag is one of the container tags hold further records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/detail/ByteReads.h"

namespace openskp {

// Containers nest at most this deep: one met at this depth with a non-empty payload ends the parse.
inline constexpr uint32_t kMaxTlvDepth = 64;

bool is_container_tag(RecordTag tag);

// One record. At most one of children and payload is non-empty: a container keeps its payload bytes only when they
// hold no record. The payload lies in the buffer given to parse_tlv_tree, which must outlive the node.
struct TlvNode {
  uint64_t offset = 0;  // of the record's first tag byte in the buffer given to parse_tlv_tree
  uint64_t length = 0;  // the record's length field
  RecordTag tag;
  bool unread = false;  // its length runs past its container: neither children nor payload
  // A record inside it, at any depth, is unread, or a payload that holds nothing but records ends in too few bytes for
  // one: the record before them ended early.
  bool holds_unread = false;
  std::vector<TlvNode> children;
  ByteSpan payload;
};

// The records of [begin, end) with container payloads parsed recursively; callers pass depth 0. A range that isn't
// inside the buffer throws std::out_of_range "invalid TLV range"; a container with a payload at depth kMaxTlvDepth
// throws SkpParseError (stage tlv_walk, its tag and offset). A record that runs past its level is kept as an unread
// node and the level goes on where whole records resume (resume_after_overrun), unless it is the first record of a
// payload that need not hold records and nothing resumes: such a payload stays raw bytes.
std::vector<TlvNode> parse_tlv_tree(ByteSpan bytes, uint64_t begin, uint64_t end, uint32_t depth);

// The first node with the tag among the node's descendants, depth first in pre-order; never the node itself.
const TlvNode* find_descendant(const TlvNode& node, RecordTag tag);
// The node itself when it is a scenes record ("0702"), else its first descendant that is one.
const TlvNode* find_0702_record(const TlvNode& node);

}  // namespace openskp
