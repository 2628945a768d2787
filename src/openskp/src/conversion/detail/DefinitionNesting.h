// How deep the document places definitions inside one another and how many copies its placements make, checked
// before anything is built.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "assembly/detail/SkpDocument.h"
#include "conversion/detail/ImportRecords.h"

namespace openskp {

// The definition an instance places: by its id, else by its definition's GUID; none when neither is known.
const SkpDefinition* FindPlacedDefinition(const SkpDocument& document,
                                          const std::unordered_map<std::string, const SkpDefinition*>& by_guid,
                                          const SkpInstance& instance);

// Kind 5 "components are nested more than 256 levels deep ..." when a chain of definitions placed inside one another
// is longer than a model holds (a definition without instances counts 1), or "component '<name>' contains itself"
// for a cycle; none otherwise. Time and memory in proportion to the document's instances.
std::optional<ImportError> CheckSkpNesting(const SkpDocument& document,
                                           const std::unordered_map<std::string, const SkpDefinition*>& by_guid);

// Kind 1 with model::PlacedCopiesMessage when the root's placements, each through every level of nesting, make more
// placed copies than a model opens; none otherwise (a cycle is CheckSkpNesting's to report).
std::optional<ImportError> CheckSkpExpansion(const SkpDocument& document,
                                             const std::unordered_map<std::string, const SkpDefinition*>& by_guid);

}  // namespace openskp
