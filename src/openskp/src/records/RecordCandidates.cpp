// Records found by searching the raw model data for their tag bytes.
#include "records/detail/RecordCandidates.h"

#include <algorithm>
#include <unordered_set>

#include "foundation/parallel/ParallelFor.h"
#include "records/detail/RecordLists.h"

namespace openskp {
namespace {

constexpr uint64_t kSearchSlice = uint64_t{1} << 20;

// Where the record at `at` ends, when it has a non-zero tag and fits in the first `end` bytes.
std::optional<uint64_t> RecordEnd(ByteSpan bytes, uint64_t at, uint64_t end) {
  if (at > end || end - at < kRecordHeaderSize || read_u16(bytes, at) == 0) return std::nullopt;
  const uint64_t length = read_u32(bytes, at + 2);
  if (length > end - at - kRecordHeaderSize) return std::nullopt;
  return at + kRecordHeaderSize + length;
}

const CandidateKind* KindAt(ByteSpan bytes, uint64_t at, std::span<const CandidateKind> kinds) {
  for (const CandidateKind& kind : kinds) {
    if (bytes[at] == kind.tag[0] && bytes[at + 1] == kind.tag[1]) return &kind;
  }
  return nullptr;
}

// The payload length of a hit that leaves room for a candidate payload, else none.
std::optional<uint64_t> HitLength(ByteSpan bytes, uint64_t at) {
  if (bytes.size() - at < kRecordHeaderSize) return std::nullopt;
  const uint64_t length = read_u32(bytes, at + 2);
  if (length < kMinCandidatePayload || length > bytes.size() - at - kRecordHeaderSize) return std::nullopt;
  return length;
}

// The record chains from the candidates' payload starts as a forest: a position's parent is where the record there
// ends; positions that hold no record are roots. A payload [b, e) is a record sequence exactly when e is an
// ancestor of b, and a key occurs in it when the key counts from b and from e to their root differ.
class ChainForest {
 public:
  ChainForest(ByteSpan bytes, const std::vector<uint64_t>& starts, std::vector<uint16_t> keys)
      : bytes_(bytes), keys_(std::move(keys)) {
    Collect(starts);
    Link();
  }

  bool IsKeyedSequence(uint64_t begin, uint64_t end, uint16_t key_a, uint16_t key_b) const {
    size_t at = IndexOf(begin);
    while (positions_[at] < end) {
      if (parents_[at] == kRoot) return false;
      at = positions_[jumps_[at]] < end ? jumps_[at] : parents_[at];
    }
    if (positions_[at] != end) return false;
    const size_t first = IndexOf(begin);
    return Count(first, key_a) > Count(at, key_a) && Count(first, key_b) > Count(at, key_b);
  }

 private:
  static constexpr size_t kRoot = static_cast<size_t>(-1);

  void Collect(const std::vector<uint64_t>& starts) {
    std::unordered_set<uint64_t> seen;
    for (uint64_t at : starts) {
      while (seen.insert(at).second) {
        const auto next = RecordEnd(bytes_, at, bytes_.size());
        if (!next) break;
        at = *next;
      }
    }
    positions_.assign(seen.begin(), seen.end());
    std::ranges::sort(positions_);
  }

  // Parents lie at higher positions, so walking down the positions meets every parent before its children.
  void Link() {
    const size_t count = positions_.size();
    parents_.assign(count, kRoot);
    jumps_.assign(count, 0);
    depths_.assign(count, 0);
    counts_.assign(count * keys_.size(), 0);
    for (size_t i = count; i-- > 0;) {
      jumps_[i] = i;
      const auto next = RecordEnd(bytes_, positions_[i], bytes_.size());
      if (!next) continue;
      const size_t parent = IndexOf(*next);
      parents_[i] = parent;
      depths_[i] = depths_[parent] + 1;
      // Skew-binary jump pointers: a search towards the root takes logarithmically many steps.
      const size_t up = jumps_[parent];
      jumps_[i] = depths_[parent] - depths_[up] == depths_[up] - depths_[jumps_[up]] ? jumps_[up] : parent;
      const uint16_t key = read_u16(bytes_, positions_[i]);
      for (size_t k = 0; k < keys_.size(); ++k) {
        counts_[i * keys_.size() + k] = counts_[parent * keys_.size() + k] + (keys_[k] == key ? 1 : 0);
      }
    }
  }

  size_t IndexOf(uint64_t position) const {
    return static_cast<size_t>(std::ranges::lower_bound(positions_, position) - positions_.begin());
  }

  uint64_t Count(size_t node, uint16_t key) const {
    const size_t k = static_cast<size_t>(std::ranges::find(keys_, key) - keys_.begin());
    return counts_[node * keys_.size() + k];
  }

  ByteSpan bytes_;
  std::vector<uint16_t> keys_;
  std::vector<uint64_t> positions_;
  std::vector<size_t> parents_;
  std::vector<size_t> jumps_;
  std::vector<uint64_t> depths_;
  std::vector<uint64_t> counts_;
};

}  // namespace

bool is_keyed_record_sequence(ByteSpan bytes, uint64_t begin, uint64_t end, uint16_t key_a, uint16_t key_b) {
  bool has_a = false, has_b = false;
  for (uint64_t at = begin; at < end;) {
    const auto next = RecordEnd(bytes, at, end);
    if (!next) return false;
    const uint16_t key = read_u16(bytes, at);
    has_a = has_a || key == key_a;
    has_b = has_b || key == key_b;
    at = *next;
  }
  return has_a && has_b;
}

bool is_record_candidate(ByteSpan bytes, uint64_t offset, const CandidateKind& kind) {
  if (offset > bytes.size() || bytes.size() - offset < 2) return false;
  if (bytes[offset] != kind.tag[0] || bytes[offset + 1] != kind.tag[1]) return false;
  const auto length = HitLength(bytes, offset);
  if (!length) return false;
  const uint64_t begin = offset + kRecordHeaderSize;
  return is_keyed_record_sequence(bytes, begin, begin + *length, kind.key_a, kind.key_b);
}

std::vector<RecordCandidate> find_record_candidates(ByteSpan bytes, std::span<const CandidateKind> kinds) {
  // Every byte position is a possible tag: the positions are searched in slices on the shared workers.
  const uint64_t positions = bytes.size() >= 2 ? bytes.size() - 1 : 0;
  std::vector<std::vector<RecordCandidate>> slice_hits((positions + kSearchSlice - 1) / kSearchSlice);
  parallel::ParallelFor(slice_hits.size(), 1, [&](size_t first, size_t last) {
    for (size_t slice = first; slice < last; ++slice) {
      const uint64_t end = std::min(positions, (slice + 1) * kSearchSlice);
      for (uint64_t at = slice * kSearchSlice; at < end; ++at) {
        const CandidateKind* kind = KindAt(bytes, at, kinds);
        if (!kind) continue;
        if (const auto length = HitLength(bytes, at)) {
          slice_hits[slice].push_back({at, *length, static_cast<size_t>(kind - kinds.data())});
        }
      }
    }
  });
  std::vector<RecordCandidate> hits;
  for (const std::vector<RecordCandidate>& found : slice_hits) hits.insert(hits.end(), found.begin(), found.end());
  if (hits.empty()) return hits;
  std::vector<uint64_t> starts;
  std::vector<uint16_t> keys;
  for (const RecordCandidate& hit : hits) starts.push_back(hit.offset + kRecordHeaderSize);
  for (const CandidateKind& kind : kinds) {
    for (uint16_t key : {kind.key_a, kind.key_b}) {
      if (std::ranges::find(keys, key) == keys.end()) keys.push_back(key);
    }
  }
  const ChainForest forest(bytes, starts, std::move(keys));
  std::erase_if(hits, [&](const RecordCandidate& hit) {
    const CandidateKind& kind = kinds[hit.kind];
    const uint64_t begin = hit.offset + kRecordHeaderSize;
    return !forest.IsKeyedSequence(begin, begin + hit.length, kind.key_a, kind.key_b);
  });
  return hits;
}

}  // namespace openskp
