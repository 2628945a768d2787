// Component definitions (and the hidden definitions behind groups) as the model data stores them, keyed by id.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "records/detail/Attributes.h"
#include "records/detail/RawGeometry.h"
#include "records/detail/TlvTree.h"

namespace openskp {

struct RawDefinition {
  std::string guid;
  std::string name;
  bool faces_camera = false;
  bool flag_7006 = false;
  bool kind_is_2 = false;
  bool is_group = false;
  GeometryBuilder contents;
  AttributeDictionaries attributes;
  int64_t id = 0;
  std::string text_5503;
  std::string text_5504;
  bool has_5507 = false;  // a kind code was stored
};

using RawDefinitions = std::map<int64_t, RawDefinition>;

// Every definition record among the nodes and at any depth below them, each replacing an earlier one of its id; a
// record without an entity id is scanned and dropped. An unread definition, and a record of another tag in a
// definition list that shows one, are counted in `lost`. Errors of the contents scan and the attribute reader, and an
// over-wide code (std::overflow_error), propagate and leave the definition unstored.
void scan_definitions(const std::vector<TlvNode>& nodes, RawDefinitions& definitions, uint64_t& lost);

}  // namespace openskp
