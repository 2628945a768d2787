// Duplicating everything in one drawing context into another, empty one of the same model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "core/detail/EntityRecord.h"
#include "model/Id.h"

namespace model::detail {

class ModelState;
class MutationWriter;

// Source ids paired with their copies, ascending by source. A copy of many records comes in a few runs of
// consecutive sources, so a source is found by its run and its distance from the run's first record instead of a
// search over hundreds of thousands of pairs.
class CopyMap {
 public:
  void Reserve(size_t count) { pairs_.reserve(count); }
  // `source` must follow every source added before.
  void Add(EntityId source, EntityId copy);
  // The copy of `source`, when the map holds one.
  [[nodiscard]] std::optional<EntityId> Find(EntityId source) const;
  [[nodiscard]] const std::vector<std::pair<EntityId, EntityId>>& Pairs() const { return pairs_; }

 private:
  std::vector<std::pair<EntityId, EntityId>> pairs_;
  std::vector<size_t> run_starts_;  // where each run of consecutive sources begins in pairs_
};

// Points a copied record at the copies of the records it references: a reference to a record in `copies` follows
// it, an edge's curve that was not copied is dropped, and anything else (materials, layers, definitions) stays.
void RewriteCopiedReferences(const CopyMap& copies, EntityPayload& payload);

// Copies every live record of `source`'s member lists into new records in `destination`, inside the caller's
// scope, and returns the map from old to new ids (new ids follow the order of the old ones). References between
// copied records are rewritten through the map; references to anything else (materials, layers, definitions)
// stay shared. Notes no change category.
std::map<EntityId, EntityId> CopyContextContents(const ModelState& state, MutationWriter& writer, uint64_t source,
                                                 uint64_t destination);

}  // namespace model::detail
