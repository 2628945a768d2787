// Duplicating everything in one drawing context into another, empty one of the same model.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/detail/EntityRecord.h"
#include "model/Id.h"

namespace model::detail {

class ModelState;
class MutationWriter;

// Copies every live record of `source`'s member lists into new records in `destination`, inside the caller's
// scope, and returns the map from old to new ids (new ids follow the order of the old ones). References between
// copied records are rewritten through the map; references to anything else (materials, layers, definitions)
// stay shared. Notes no change category.
// Source ids paired with their copies, ascending by source: searched by halving, which stays in cache where a tree
// of a million nodes does not.
using CopyPairs = std::vector<std::pair<EntityId, EntityId>>;

// The copy of `source`, when `copies` holds one.
[[nodiscard]] std::optional<EntityId> FindCopy(std::span<const std::pair<EntityId, EntityId>> copies, EntityId source);

// Points a copied record at the copies of the records it references: a reference to a record in `copies` follows
// it, an edge's curve that was not copied is dropped, and anything else (materials, layers, definitions) stays.
void RewriteCopiedReferences(std::span<const std::pair<EntityId, EntityId>> copies, EntityPayload& payload);

std::map<EntityId, EntityId> CopyContextContents(const ModelState& state, MutationWriter& writer, uint64_t source,
                                                 uint64_t destination);

}  // namespace model::detail
