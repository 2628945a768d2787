// File dialogs a plugin asks for, and the one file each grant lets it read or, from a save dialog, write.
#include <nlohmann/json.hpp>
#include <string>

#include "foundation/files/PathText.h"
#include "host/natives/PluginFileIo.h"
#include "host/natives/PluginNatives.h"
#include "model/Model.h"
#include "scripting/ScriptException.h"

namespace plugins::detail {

using scripting::Call;
using scripting::ScriptException;
using scripting::Value;

namespace {

// The grant the handle (argument 0) names, after the permission a dialog's grant needs at each use.
ChosenFile& GrantOf(Call& call, NativeContext& context) {
  const std::string handle = call.GetString(0);
  auto& grants = context.record->runtime.chosen_files;
  const auto found = grants.find(handle);
  // A handle that was released or never granted ends here, before any path is touched.
  if (found == grants.end()) {
    throw ScriptException(ScriptException::kReferenceError,
                          "This file is no longer available; ask the user for it again");
  }
  if (found->second.from_dialog) context.RequirePermission(context.record->granted.files_dialog, "files.dialog");
  // The reference points into the grant map, so it must not be used after ReleaseChosenFile erases
  // the entry.
  return found->second;
}

std::vector<FileFilter> ReadFilters(const std::string& text) {
  // With exceptions turned off, bad JSON yields a discarded value, which becomes a script error
  // below. An empty text isn't JSON and is refused; [] gives no filters.
  const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded()) throw ScriptException(ScriptException::kTypeError, "File filters must be JSON values");
  const auto refuse = [] {
    return ScriptException(ScriptException::kTypeError, "File filters are objects with a name and extensions");
  };
  if (!parsed.is_array()) throw refuse();
  std::vector<FileFilter> filters;
  for (const nlohmann::json& element : parsed) {
    if (!element.is_object()) throw refuse();
    FileFilter filter;
    // Both keys may be missing, which leaves that part of the filter empty, but a key that is
    // present must have the right type. Other keys are ignored.
    if (const auto name = element.find("name"); name != element.end()) {
      if (!name->is_string()) throw refuse();
      filter.name = name->get<std::string>();
    }
    if (const auto extensions = element.find("extensions"); extensions != element.end()) {
      if (!extensions->is_array()) throw refuse();
      for (const nlohmann::json& extension : *extensions) {
        if (!extension.is_string()) throw refuse();
        filter.extensions.push_back(extension.get<std::string>());
      }
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

}  // namespace

// Only queues a request and returns its number at once; no dialog is shown and no file is opened
// here.
Value RequestFileDialog(Call& call) {
  NativeContext& context = ContextOf(call, "show file dialogs");
  context.RequirePermission(context.record->granted.files_dialog, "files.dialog");
  // The number is taken before the arguments are checked, so a refused request leaves a gap in the
  // sequence but no number is used twice in this context.
  const uint64_t request_id = ++context.dialog_serial;
  PluginFileDialog dialog;
  dialog.plugin_id = context.record->manifest.id;
  dialog.request_id = request_id;
  dialog.save = call.GetBoolean(0);
  dialog.title = call.GetString(1);
  dialog.suggested_name = call.GetString(3);
  if (auto checked = files::CheckPathText(dialog.suggested_name); !checked) {
    throw ScriptException(ScriptException::kTypeError, checked.error());
  }
  dialog.generation = context.generation;
  // Records which model was current when the plugin asked, next to the context's generation.
  dialog.model_serial = call.CheckLease().task.model.GetSerial();
  dialog.filters = ReadFilters(call.GetString(2));
  // Queued last, since the name check and ReadFilters may throw and a refused request must not
  // reach the queue.
  context.dialog_requests->push_back(std::move(dialog));
  return call.MakeNumber(static_cast<double>(request_id));
}

Value ReadChosenFile(Call& call) {
  NativeContext& context = ContextOf(call, "read files");
  const ChosenFile& grant = GrantOf(call, context);
  const bool as_bytes = call.GetBoolean(1);
  // The second argument carries only the file name, not the full path the user chose.
  return MakeContent(call, ReadFileCapped(grant.path, grant.path.filename().string()), as_bytes);
}

Value WriteChosenFile(Call& call) {
  NativeContext& context = ContextOf(call, "write files");
  const ChosenFile& grant = GrantOf(call, context);
  // A grant to read doesn't include writing; this is tested before the content is fetched or the
  // file touched.
  if (!grant.writable) {
    throw ScriptException(ScriptException::kTypeError,
                          "The user chose this file to open; ask with context.files.save to write a file");
  }
  ReplaceFileAtomically(grant.path, ContentOf(call, 1), grant.path.filename().string());
  return {};
}

Value ReleaseChosenFile(Call& call) {
  NativeContext& context = ContextOf(call, "release files");
  const std::string handle = call.GetString(0);
  auto& grants = context.record->runtime.chosen_files;
  // An unknown handle is no error, so releasing twice does no harm. No permission is asked for
  // either, so a plugin can give up a grant even after losing the dialog permission.
  if (const auto found = grants.find(handle); found != grants.end()) grants.erase(found);
  return {};
}

}  // namespace plugins::detail
