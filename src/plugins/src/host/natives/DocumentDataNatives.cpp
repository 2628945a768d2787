// The plugin's data kept in the model: one JSON text per plugin on the document, saved with the project and undone
// with it.
#include <fmt/format.h>

#include <optional>
#include <string>

#include "host/natives/PluginNatives.h"
#include "model/Model.h"
#include "scripting/ScriptException.h"

namespace plugins::detail {

using scripting::Call;
using scripting::ScriptException;
using scripting::Value;

namespace {

// Stores and returns one text per plugin in the model, keyed by the plugin's manifest id, so a
// plugin reaches only its own entry. Reading needs just a lease; changing also needs write access
// and runs inside a model operation. The text isn't parsed here, only its size is bounded.
constexpr size_t kMaxDocumentDataBytes = 1'048'576;

// Turns an absent entry into null, so a script can tell that nothing is stored.
Value MakeOptionalText(Call& call, const std::optional<std::string>& text) {
  return text ? call.MakeString(*text) : call.MakeNull();
}

}  // namespace

Value GetDocumentData(Call& call) {
  const NativeContext& context = ContextOf(call, "read document data");
  return MakeOptionalText(call, call.CheckLease().task.model.GetPluginData(context.record->manifest.id));
}

Value SetDocumentData(Call& call) {
  const NativeContext& context = ContextOf(call, "change document data");
  const std::string text = call.GetString(0);
  // The limit counts bytes, not characters, and a text of exactly 1,048,576 bytes passes.
  if (text.size() > kMaxDocumentDataBytes) {
    throw ScriptException(ScriptException::kRangeError,
                          fmt::format("Document data can't exceed {} bytes of JSON", kMaxDocumentDataBytes));
  }
  // Write access is checked before the operation is entered, so a read-only callback is refused
  // first.
  call.CheckWriteAccess();
  model::Model& model = call.CheckLease().task.model;
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    // An empty text passes no value to the model instead of storing an empty string.
    const std::optional<std::string> value = text.empty() ? std::nullopt : std::optional<std::string>(text);
    if (auto set = model.SetPluginData(operation, context.record->manifest.id, value); !set) {
      throw ScriptException(ScriptException::kModelError, set.error().message);
    }
    return Value();
  });
}

}  // namespace plugins::detail
