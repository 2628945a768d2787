// Text in and out of the engine, and throwing the engine's own error classes with a message of ours.
#pragma once

#include <jsapi.h>

#include <optional>
#include <string>
#include <string_view>

namespace scripting::detail {

// Every character of the text, NULs included; lone surrogates become U+FFFD. Nothing when the engine is out of
// memory (the exception is cleared).
std::optional<std::string> EncodeUtf8(JSContext* context, JS::HandleString text);
// The text as EncodeUtf8 gives it, empty when the engine is out of memory.
std::string ToUtf8(JSContext* context, JS::HandleString text);
// Null with an exception pending when the engine is out of memory.
JSString* NewString(JSContext* context, std::string_view utf8);
// The value converted to a string; "<unprintable value>" when the conversion throws.
std::string ValueText(JSContext* context, JS::HandleValue value);
// Leaves a new error of the class (JSProto_TypeError, ...) pending; `file` becomes its fileName when given.
void ThrowError(JSContext* context, JSProtoKey error_class, std::string_view message, std::string_view file = {});

}  // namespace scripting::detail
