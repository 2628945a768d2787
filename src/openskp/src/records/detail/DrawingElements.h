// The drawing-element data that annotations and section planes carry in a property list: the entity header, the
// layer id and the hidden flag.
#pragma once

#include <cstdint>
#include <string>

#include "records/detail/RecordLists.h"

namespace openskp {

struct DrawingElementData {
  int64_t entity_id = 0;
  std::string layer;  // layer id in decimal digits; empty when absent
  bool hidden = false;
};

enum class WideLayerId {
  kThrows,   // std::overflow_error "varint exceeds 64 bits"
  kIgnored,  // the layer stays empty
};

// From the first drawing-element property (2000) of an element's property list; defaults without one.
DrawingElementData read_drawing_element(const PropertyList& element, WideLayerId wide);

}  // namespace openskp
