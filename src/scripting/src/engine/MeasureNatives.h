// The natives that answer questions about the model without changing it: its length units and the text of lengths,
// areas and volumes, bounds, solids and volumes, lengths and areas under a transformation, the path being edited, a
// ray test and visibility. None needs an operation or write access.
#pragma once

#include "scripting/Call.h"

namespace scripting::detail {

Value FormatLength(Call& call);
Value FormatArea(Call& call);
Value UnitsLengthUnit(Call& call);
Value UnitsDecimals(Call& call);
Value UnitsShowSuffix(Call& call);
Value ParseLength(Call& call);
Value FormatVolume(Call& call);
Value Bounds(Call& call);
Value ContextBounds(Call& call);
Value ContextContains(Call& call);
Value ContextIsSolid(Call& call);
Value ContextVolume(Call& call);
Value FaceAreaIn(Call& call);
Value EdgeLengthIn(Call& call);
Value ActivePath(Call& call);
Value Raytest(Call& call);
Value IsVisible(Call& call);

}  // namespace scripting::detail
