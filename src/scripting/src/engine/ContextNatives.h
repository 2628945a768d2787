// The natives that hand out the context the user is editing and list a context's vertices.
#pragma once

#include "scripting/Call.h"

namespace scripting::detail {

Value ActiveContext(Call& call);
Value ContextVertices(Call& call);

}  // namespace scripting::detail
