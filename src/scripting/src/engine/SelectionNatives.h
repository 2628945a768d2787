// The natives that read and change the document's selection, and list the model's definitions, materials and
// layers. The selection is the document session's, not the model's: changing it needs write access but no
// operation, and leaves the model's history alone.
#pragma once

#include "scripting/Call.h"

namespace scripting::detail {

Value SelectionElements(Call& call);
Value SelectionHas(Call& call);
Value SelectionAdd(Call& call);
Value SelectionRemove(Call& call);
Value SelectionClear(Call& call);
Value Definitions(Call& call);
Value Materials(Call& call);
Value Layers(Call& call);

}  // namespace scripting::detail
