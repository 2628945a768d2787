// A kernel answer handed on to a script: the value, or the kernel's message as a ModelError.
#pragma once

#include <expected>
#include <type_traits>
#include <utility>

#include "model/ModelError.h"
#include "scripting/ScriptException.h"

namespace scripting::detail {

template <typename T>
T Unwrap(std::expected<T, model::ModelError>&& result) {
  if (!result) throw ScriptException(ScriptException::kModelError, std::move(result.error().message));
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace scripting::detail
