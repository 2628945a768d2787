// The drawing-element data of annotations and section planes.
#include "records/detail/DrawingElements.h"

#include "records/detail/EntityIds.h"

namespace openskp {
namespace {

// Reads the entity id, layer and hidden flag from the property list nested under kDrawingElement;
// an absent or empty layer or flag keeps its default.
constexpr uint16_t kDrawingElement = 2000, kLayerId = 2002, kHiddenFlag = 2003;
constexpr size_t kMaxLayerIdBytes = 8;

}  // namespace

DrawingElementData read_drawing_element(const PropertyList& element, WideLayerId wide) {
  DrawingElementData data;
  const auto value = find_property(element, kDrawingElement);
  if (!value) return data;
  const PropertyList list = parse_property_list(*value);
  data.entity_id = drawing_element_id(list);
  if (const auto layer = find_property(list, kLayerId); layer && !layer->empty()) {
    // The bytes 2C 01 become the text "300". Unless `wide` is kThrows, an id above eight bytes is
    // skipped.
    if (wide == WideLayerId::kThrows || layer->size() <= kMaxLayerIdBytes) {
      data.layer = std::to_string(read_uint_le(*layer, 0, layer->size()));
    }
  }
  if (const auto hidden = find_property(list, kHiddenFlag); hidden && !hidden->empty()) {
    // Only the lowest bit counts: 0x03 hides, 0x02 doesn't.
    data.hidden = ((*hidden)[0] & 0x01) != 0;
  }
  return data;
}

}  // namespace openskp
