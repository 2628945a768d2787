// The natives that add guides, texts, linear dimensions and section planes to a drawing context.
#pragma once

#include "scripting/Call.h"

namespace scripting::detail {

Value AddGuide(Call& call);
Value AddText(Call& call);
Value AddScreenText(Call& call);
Value AddLinearDimension(Call& call);
Value AddSectionPlane(Call& call);

}  // namespace scripting::detail
