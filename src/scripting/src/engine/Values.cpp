// Converting text into and out of the engine, and throwing the engine's error classes.
#include "engine/Values.h"

#include <js/CallAndConstruct.h>
#include <js/CharacterEncoding.h>
#include <js/Conversions.h>
#include <js/String.h>

namespace scripting::detail {

// Carries text between the engine and UTF-8 strings and raises engine errors. ToUtf8 and ValueText
// build on EncodeUtf8 and turn failure into a fallback text with no exception left pending.
// NewString leaves its exception pending instead, and ThrowError relies on that when it returns
// early.
std::optional<std::string> EncodeUtf8(JSContext* context, JS::HandleString text) {
  // The engine's own encoder hands back a NUL-terminated copy, which would end the text at its first NUL.
  JSLinearString* linear = JS_EnsureLinearString(context, text);
  if (linear == nullptr) {
    JS_ClearPendingException(context);
    return std::nullopt;
  }
  // The buffer is sized in UTF-8 bytes, not characters: "aé" needs 3. It is then cut to the count
  // really written.
  std::string bytes(JS::GetDeflatedUTF8StringLength(linear), '\0');
  bytes.resize(JS::DeflateStringToUTF8Buffer(linear, mozilla::Span<char>(bytes.data(), bytes.size())));
  return bytes;
}

std::string ToUtf8(JSContext* context, JS::HandleString text) {
  return EncodeUtf8(context, text).value_or(std::string());
}

JSString* NewString(JSContext* context, std::string_view utf8) {
  // The length is passed along, so the view needs no terminator.
  return JS_NewStringCopyUTF8N(context, JS::UTF8Chars(utf8.data(), utf8.size()));
}

std::string ValueText(JSContext* context, JS::HandleValue value) {
  JS::RootedString text(context, JS::ToString(context, value));
  if (text == nullptr) {
    JS_ClearPendingException(context);
    return "<unprintable value>";
  }
  return ToUtf8(context, text);
}

void ThrowError(JSContext* context, JSProtoKey error_class, std::string_view message, std::string_view file) {
  JS::RootedObject constructor(context);
  JS::RootedValueArray<2> arguments(context);
  JSString* message_text = NewString(context, message);
  if (message_text == nullptr || !JS_GetClassObject(context, error_class, &constructor)) return;
  arguments[0].setString(message_text);
  // Counts only the arguments that are set, so without a file the constructor gets one argument,
  // not a second that is undefined.
  size_t count = 1;
  if (!file.empty()) {
    JSString* file_text = NewString(context, file);
    if (file_text == nullptr) return;
    arguments[1].setString(file_text);
    count = 2;
  }
  JS::RootedValue constructor_value(context, JS::ObjectValue(*constructor));
  JS::RootedObject error(context);
  // If construction itself fails, the exception it raised stays pending.
  if (!JS::Construct(context, constructor_value, JS::HandleValueArray::subarray(arguments, 0, count), &error)) return;
  JS::RootedValue error_value(context, JS::ObjectValue(*error));
  JS_SetPendingException(context, error_value);
}

}  // namespace scripting::detail
