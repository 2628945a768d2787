// Records found by searching the raw model data for their two tag bytes instead of walking the record tree: a hit
// counts when the bytes after it form a record whose payload is exactly a sequence of records holding two required
// keys. Hits may overlap and nest, so the same bytes are examined from many starts.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "records/detail/ByteReads.h"

namespace openskp {

// Payloads shorter than this are not taken for an annotation record.
inline constexpr uint64_t kMinCandidatePayload = 40;

struct CandidateKind {
  std::array<uint8_t, 2> tag{};  // in file order
  uint16_t key_a = 0;
  uint16_t key_b = 0;
};

struct RecordCandidate {
  uint64_t offset = 0;  // of the record's header
  uint64_t length = 0;  // of its payload
  size_t kind = 0;      // index into the kinds searched for
  friend bool operator==(const RecordCandidate&, const RecordCandidate&) = default;
};

// Whether [begin, end) is exactly a sequence of records with non-zero tags among which both keys occur.
bool is_keyed_record_sequence(ByteSpan bytes, uint64_t begin, uint64_t end, uint16_t key_a, uint16_t key_b);

// The record at `offset` when its tag is one of the kinds', its payload has at least kMinCandidatePayload bytes
// within the buffer and is a keyed record sequence for that kind.
bool is_record_candidate(ByteSpan bytes, uint64_t offset, const CandidateKind& kind);

// Every offset where is_record_candidate holds for some kind (the first kind whose tag matches), in ascending order.
// The record chains that the candidates' payloads follow are shared: each position is followed once, so a run of
// overlapping hits costs about as much as the bytes it covers rather than their square.
std::vector<RecordCandidate> find_record_candidates(ByteSpan bytes, std::span<const CandidateKind> kinds);

}  // namespace openskp
