// The natives that read and change guides, texts, linear dimensions and section planes, and find a context's active
// section plane.
#pragma once

#include "scripting/Call.h"

namespace scripting::detail {

Value SetTextText(Call& call);
Value TextScreenPosition(Call& call);
Value TextStyle(Call& call);
Value TextFont(Call& call);
Value SetTextStyle(Call& call);
Value SetDimensionText(Call& call);
Value SectionPoint(Call& call);
Value SectionNormal(Call& call);
Value SetSectionName(Call& call);
Value SetSectionSymbol(Call& call);
Value SetSectionActive(Call& call);
Value ReverseSection(Call& call);
Value ContextActiveSection(Call& call);

}  // namespace scripting::detail
