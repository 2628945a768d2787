// The natives that hand out and read entity references and drawing contexts: an entity's kind, id and state, the
// hidden flag of drawing elements, and what a drawing context holds.
#pragma once

#include <string_view>

#include "model/EntityType.h"
#include "scripting/Call.h"

namespace scripting::detail {

// The name of the prelude's class for entities of the type.
std::string_view KindName(model::EntityType type);
Value Kind(Call& call);
// The namespace's wrappers hold these numbers: adopted slots outlive the engine entry that made them and are freed
// when the wrapper is collected.
Value AdoptEntity(Call& call);
Value AdoptContext(Call& call);
Value ReleaseEntity(Call& call);
Value ReleaseContext(Call& call);
Value EntityId(Call& call);
Value Valid(Call& call);
Value Deleted(Call& call);
Value Hidden(Call& call);
Value SetHidden(Call& call);
Value Layer(Call& call);
Value SetLayer(Call& call);
Value RootContext(Call& call);
Value ContextElements(Call& call);

}  // namespace scripting::detail
