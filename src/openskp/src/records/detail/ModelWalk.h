// The walk over the records of the model data: each record (or each definition of a definition list) is parsed into
// a tree on its own and handed to the scanners; the model camera and the style selection are read on the way.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "openskp/ParseOptions.h"
#include "records/detail/ByteReads.h"
#include "records/detail/IdTables.h"
#include "records/detail/Placements.h"
#include "records/detail/RawParsed.h"
#include "records/detail/TlvTree.h"

namespace openskp {

// Which style is current and which selected, by name.
struct StyleSelection {
  std::string current;
  std::string selected;
  bool flag = false;
  friend bool operator==(const StyleSelection&, const StyleSelection&) = default;
};

// What the walk keeps for the steps after it.
struct ModelWalk {
  std::optional<TlvNode> scenes_record;  // the first "0702" record met
  VertexPositions vertices;
  InstanceTransforms transforms;
  LayerTables layers;  // its hidden flags start from the ones the parse had
  std::map<int64_t, std::string> named_records;
  StyleSelection style;
};

// The style selection of a style settings record ("0602"), starting from the one before.
void read_style_selection(const TlvNode& settings, StyleSelection& selection);

// Walks the model data into `parsed` (camera, layers, material names, definitions, the root's contents and
// attributes) and `walk`. A top-level record declaring more bytes than remain throws SkpParseError (stage tlv_walk);
// an SkpParseError inside a record passes through and any other exception there becomes SkpParseError "Failed while
// processing record" naming the record, with the exception nested. Ends early once the run's stop is asked for
// (parallel::StopRequested, between records), leaving `parsed` partial for the caller, which asks again, to drop.
void walk_model(ByteSpan model, RawParsed& parsed, ModelWalk& walk, const ParseOptions& options);

}  // namespace openskp
