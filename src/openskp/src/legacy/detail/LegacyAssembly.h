// Turns a drawing context's entity list (a definition's or the model's own) into its geometry by following slot
// numbers through the archive's slot table. References that lead nowhere are left out silently.
#pragma once

#include <span>

#include "legacy/detail/SlotTable.h"

namespace openskp {

void assemble_legacy_geometry(GeometryBuilder& geometry, std::span<const ArchiveObject> entities,
                              const SlotTable& slots);
void register_legacy_edge(GeometryBuilder& geometry, int64_t id, const V& edge, const SlotTable& slots);
AttributeDictionaries collect_attribute_dictionaries(std::optional<uint64_t> container, const SlotTable& slots);

}  // namespace openskp
