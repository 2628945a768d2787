// The record tree of the model data.
#include "records/detail/TlvTree.h"

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

#include "openskp/ParseError.h"
#include "records/detail/RecordLists.h"

namespace openskp {
namespace {

// Sorted, so membership is a binary search.
constexpr auto kContainerTags = [] {
  std::array<RecordTag, 41> tags = {
      "F401", "F701", "D430", "D530", "C832", "7C15", "8813", "8913", "8A13", "8B13", "8C13", "8D13", "4C1D", "6419",
      "F901", "7017", "7117", "D007", "C409", "9411", "9511", "0F01", "384A", "B80B", "9713", "2C4C", "AC0D", "AE0D",
      "F601", "F801", "983A", "993A", "8C3C", "8D3C", "9013", "401F", "9113", "9213", "6942", "6C42", "6842"};
  std::ranges::sort(tags);
  return tags;
}();

}  // namespace

bool is_container_tag(RecordTag tag) {
  return std::ranges::binary_search(kContainerTags, tag);
}

namespace {

// Containers whose payload is never anything but records: a first record that runs past one is damage, not raw bytes.
constexpr auto kRecordListTags = [] {
  std::array<RecordTag, 10> tags = {"F601", "7C15", "6419", "AC0D", "B80B", "C409", "7017", "7117", "AE0D", "9411"};
  std::ranges::sort(tags);
  return tags;
}();

// How many records the level of [begin, end) holds up to the first that runs past it.
size_t CountRecords(ByteSpan bytes, uint64_t begin, uint64_t end) {
  size_t count = 0;
  for (uint64_t at = begin; end - at >= kRecordHeaderSize; ++count) {
    const uint64_t length = read_u32(bytes, at + 2);
    if (length > end - at - kRecordHeaderSize) break;
    at += kRecordHeaderSize + length;
  }
  return count;
}

bool HoldsOnlyRecords(RecordTag container) {
  return std::ranges::binary_search(kRecordListTags, container);
}

// The records of the payload of a record of the tag `container` (none at the top of a parse).
std::vector<TlvNode> ParseLevel(ByteSpan bytes, uint64_t begin, uint64_t end, uint32_t depth, RecordTag container,
                                bool& holds_unread) {
  std::vector<TlvNode> nodes;
  nodes.reserve(CountRecords(bytes, begin, end));
  std::unique_ptr<DeadEnds> dead_ends;  // made at the level's first overrun: sound levels take nothing more
  uint64_t at = begin;
  while (end - at >= kRecordHeaderSize) {
    TlvNode node{.offset = at, .length = read_u32(bytes, at + 2), .tag = read_tag(bytes, at)};
    if (node.length > end - at - kRecordHeaderSize) {
      if (!dead_ends) dead_ends = std::make_unique<DeadEnds>();
      const uint64_t resume = resume_after_overrun(bytes, begin, at, end, *dead_ends);
      if (nodes.empty() && resume == end && !HoldsOnlyRecords(container)) break;
      node.unread = true;
      holds_unread = true;
      nodes.push_back(std::move(node));
      at = resume;
      continue;
    }
    const uint64_t payload_begin = at + kRecordHeaderSize;
    const uint64_t payload_end = payload_begin + node.length;
    if (node.length > 0 && is_container_tag(node.tag)) {
      if (depth >= kMaxTlvDepth) {
        throw SkpParseError("TLV records nest deeper than 64 levels", ParseStage::tlv_walk, std::nullopt, std::nullopt,
                            node.tag.str(), node.offset);
      }
      node.children = ParseLevel(bytes, payload_begin, payload_end, depth + 1, node.tag, node.holds_unread);
      holds_unread = holds_unread || node.holds_unread;
    }
    if (node.length > 0 && node.children.empty()) {
      node.payload = bytes.subspan(payload_begin, node.length);
    }
    nodes.push_back(std::move(node));
    at = payload_end;
  }
  // Bytes too few for a record where only records belong: the last one ended early.
  if (at != end && HoldsOnlyRecords(container)) holds_unread = true;
  return nodes;
}

}  // namespace

std::vector<TlvNode> parse_tlv_tree(ByteSpan bytes, uint64_t begin, uint64_t end, uint32_t depth) {
  if (begin > end || end > bytes.size()) throw std::out_of_range("invalid TLV range");
  bool holds_unread = false;
  return ParseLevel(bytes, begin, end, depth, RecordTag(), holds_unread);
}

const TlvNode* find_descendant(const TlvNode& node, RecordTag tag) {
  for (const TlvNode& child : node.children) {
    if (child.tag == tag) return &child;
    if (const TlvNode* found = find_descendant(child, tag)) return found;
  }
  return nullptr;
}

const TlvNode* find_0702_record(const TlvNode& node) {
  return node.tag == "0702" ? &node : find_descendant(node, "0702");
}

}  // namespace openskp
