// The natives that read and change guides, texts, linear dimensions and section planes, and find a context's active
// section plane.
#pragma once

#include "scripting/Call.h"

namespace scripting::detail {

Value GuidePosition(Call& call);
Value GuideDirection(Call& call);
Value GuideIsPoint(Call& call);
Value TextText(Call& call);
Value SetTextText(Call& call);
Value TextPoint(Call& call);
Value TextLeader(Call& call);
Value TextScreenPosition(Call& call);
Value TextStyle(Call& call);
Value TextFont(Call& call);
Value SetTextStyle(Call& call);
Value DimensionStart(Call& call);
Value DimensionEnd(Call& call);
Value DimensionOffset(Call& call);
Value DimensionText(Call& call);
Value SetDimensionText(Call& call);
Value SectionPoint(Call& call);
Value SectionNormal(Call& call);
Value SectionName(Call& call);
Value SetSectionName(Call& call);
Value SectionSymbol(Call& call);
Value SetSectionSymbol(Call& call);
Value SectionActive(Call& call);
Value SetSectionActive(Call& call);
Value ReverseSection(Call& call);
Value ContextActiveSection(Call& call);

}  // namespace scripting::detail
