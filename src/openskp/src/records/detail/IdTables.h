// The id tables that tie drawing elements to layers and materials: layer records (id, name, hidden flag, the named
// record each refers to), the named records themselves, and the material records' ids and names. Each scanner only
// inserts or overwrites, so a later record of the same key wins.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "records/detail/ByteReads.h"
#include "records/detail/EntityIds.h"
#include "records/detail/TlvTree.h"

namespace openskp {

struct LayerTables {
  std::map<int64_t, std::string> names_by_id;
  std::map<std::string, bool> hidden;
  std::map<std::string, int64_t> references;  // layer name -> id of the named record it refers to
};

void scan_layers(const std::vector<TlvNode>& nodes, LayerTables& tables);
void scan_named_records(const std::vector<TlvNode>& nodes, std::map<int64_t, std::string>& named);
void read_named_records(ByteSpan payload, std::map<int64_t, std::string>& named);
void scan_material_ids(const std::vector<TlvNode>& nodes, std::map<int64_t, std::string>& material_names);

}  // namespace openskp
