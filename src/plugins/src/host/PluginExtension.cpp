// Making a JavaScript engine a plugin engine: the natives, the prelude and the prelude's entry calls.
#include "plugins/host/PluginExtension.h"

#include <array>
#include <nlohmann/json.hpp>

#include "detail/Resources.h"
#include "host/natives/PluginNatives.h"

namespace plugins {
namespace {

using scripting::EngineEntry;
using scripting::NativeEntry;

// Natives that only read, or set a flag, keep no memory after they return.
constexpr auto kKeepsNothing = scripting::NativeMemory::kKeepsNothing;

// The order is the table's: the natives' indexes follow the engine's own.
constexpr std::array kNatives = {
    NativeEntry{"restrictAccess", detail::RestrictAccess, kKeepsNothing},
    NativeEntry{"restoreAccess", detail::RestoreAccess, kKeepsNothing},
    NativeEntry{"now", detail::Now, kKeepsNothing},
    NativeEntry{"inOperation", detail::InOperation, kKeepsNothing},
    NativeEntry{"findEntity", detail::FindEntity, kKeepsNothing},
    NativeEntry{"setListening", detail::SetListening},
    NativeEntry{"setTimerDue", detail::SetTimerDue, kKeepsNothing},
    NativeEntry{"setViewportHooks", detail::SetViewportHooks},
    NativeEntry{"viewportState", detail::ViewportStateOf, kKeepsNothing},
    NativeEntry{"setViewportCamera", detail::SetViewportCamera},
    NativeEntry{"selectTool", detail::SelectTool},
    NativeEntry{"locale", detail::Locale, kKeepsNothing},
    NativeEntry{"numberFormat", detail::NumberFormatOf, kKeepsNothing},
    NativeEntry{"projectToViewport", detail::ProjectToViewport, kKeepsNothing},
    NativeEntry{"viewportRay", detail::ViewportRay, kKeepsNothing},
    NativeEntry{"createImage", detail::CreateImage},
    NativeEntry{"createImageFromPixels", detail::CreateImageFromPixels},
    NativeEntry{"imagePixels", detail::ImagePixels},
    NativeEntry{"encodeImagePng", detail::EncodeImagePng},
    NativeEntry{"loadImage", detail::LoadImage},
    NativeEntry{"disposeImage", detail::DisposeImage},
    NativeEntry{"selectedItems", detail::SelectedItems, kKeepsNothing},
    NativeEntry{"permissions", detail::Permissions, kKeepsNothing},
    NativeEntry{"features", detail::Features, kKeepsNothing},
    NativeEntry{"requestFileDialog", detail::RequestFileDialog},
    NativeEntry{"registerFileFormat", detail::RegisterFileFormat},
    NativeEntry{"fetch", detail::Fetch},
    NativeEntry{"takeResponseBody", detail::TakeResponseBody},
    NativeEntry{"decodeUtf8", detail::DecodeUtf8},
    NativeEntry{"readChosenFile", detail::ReadChosenFile},
    NativeEntry{"writeChosenFile", detail::WriteChosenFile},
    NativeEntry{"releaseChosenFile", detail::ReleaseChosenFile},
    NativeEntry{"readDataFile", detail::ReadDataFile},
    NativeEntry{"writeDataFile", detail::WriteDataFile},
    NativeEntry{"removeDataFile", detail::RemoveDataFile},
    NativeEntry{"listDataFiles", detail::ListDataFiles},
    NativeEntry{"setCommandState", detail::SetCommandState, kKeepsNothing},
    NativeEntry{"registerCommand", detail::RegisterCommand},
    NativeEntry{"showMessage", detail::ShowMessage},
    NativeEntry{"getSetting", detail::GetSetting, kKeepsNothing},
    NativeEntry{"setSetting", detail::SetSetting},
    NativeEntry{"getDocumentData", detail::GetDocumentData, kKeepsNothing},
    NativeEntry{"getEntityData", detail::GetEntityData, kKeepsNothing},
    NativeEntry{"setEntityData", detail::SetEntityData},
    NativeEntry{"getSkpModelAttributes", detail::GetSkpModelAttributes, kKeepsNothing},
    NativeEntry{"getSkpAttributes", detail::GetSkpAttributes, kKeepsNothing},
    NativeEntry{"setDocumentData", detail::SetDocumentData},
    NativeEntry{"addSurface", detail::AddSurface},
    NativeEntry{"setSurfaceOpen", detail::SetSurfaceOpen},
    NativeEntry{"isSurfaceOpen", detail::IsSurfaceOpen},
};

// Invalid UTF-8 in a value is replaced rather than thrown on.
std::string Dump(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Turns plain text into a JSON string, quotes and escapes included, since entry arguments are
// passed as JSON text.
std::string Json(std::string_view text) {
  return Dump(nlohmann::json(std::string(text)));
}

// The notify that follows a command or an editing request in the same run. It is marked
// after_failure, which the notify after a start and the one from MakeNotifyCall are not.
EngineEntry NotifyWithoutEvents() {
  return {.name = "notify", .arguments = {"[]"}, .read_only = true, .after_failure = true};
}

}  // namespace

// Built on the first call and shared from then on, so every caller gets a reference to the same
// object, which lives until the program ends. The sections are static too and come first, so
// whatever the extension keeps of them stays valid.
const scripting::EngineExtension& PluginExtension() {
  static const std::array sections = {
      scripting::EngineSection{"quarvel:plugin-surfaces", detail::PluginSurfacesSource()},
      scripting::EngineSection{"quarvel:plugin-viewport", detail::PluginViewportSource()},
      scripting::EngineSection{"quarvel:plugin-tools", detail::PluginToolsSource()},
      scripting::EngineSection{"quarvel:plugin-files", detail::PluginFilesSource()},
  };
  static const scripting::EngineExtension extension{
      .natives = kNatives,
      .prelude_source = detail::PluginPreludeSource(),
      .prelude_name = "quarvel:plugin-prelude",
      .sections = sections,
      .pending_message =
          "Plugin code did not finish: it waits for a promise that doesn't settle during this run; only a command's "
          "run can await fetch or a file dialog, and other code starts them without awaiting",
      .file_write_refusal = "Plugins can't write images to files they name; use image.toPng() and context.files.save",
  };
  return extension;
}

// Maps a request kind to the action name the prelude's surface entry receives. The kind is used as
// the index, so the order of names must follow the numbers of the kinds: 3 gives "timers". Zero,
// negative numbers and those past the end, such as 9, all give "draw", so a new kind without a
// name here would silently act as a draw.
std::string_view RequestActionName(int32_t kind) {
  static constexpr std::array<std::string_view, 9> kNames = {
      "draw", "close", "tool", "timers", "viewport", "deleteItems", "fileFormat", "fetch", "fileDialog"};
  return kind > 0 && static_cast<size_t>(kind) < kNames.size() ? kNames[static_cast<size_t>(kind)] : kNames[0];
}

// Start comes first and alone carries module_first; the notify after it is read-only and has no
// events. The identity is passed as one JSON object, so names with quotes or line breaks need no
// further care.
std::vector<EngineEntry> MakeStartCalls(std::string_view id, std::string_view name, std::string_view version) {
  const nlohmann::json identity = {{"id", id}, {"name", name}, {"version", version}};
  return {
      {.name = "start", .arguments = {Dump(identity)}, .module_first = true},
      {.name = "notify", .arguments = {"[]"}, .read_only = true},
  };
}

// The id is only encoded here, not checked; RunCommand makes sure the command exists before it
// asks for these calls.
std::vector<EngineEntry> MakeCommandCalls(std::string_view command_id) {
  return {{.name = "dispatch", .arguments = {Json(command_id)}}, NotifyWithoutEvents()};
}

// Builds the run for one request. The output pointer is stored in the entry and not owned, so the
// string must stay alive until the run has ended. The closed_model flag is passed on for requests
// whose model is gone, as CompleteFileDialog does.
std::vector<EngineEntry> MakeRequestCalls(const PluginRequest& request, std::string* output, bool closed_model) {
  // Only kRead counts as reading. The edit variants for tools and timers are treated as editing,
  // and so get the extra notify below.
  const bool read_only = request.access == scripting::DocumentAccess::kRead;
  // The inputs are already JSON and go in unchanged; passing them through Json would turn them
  // into a quoted string. Empty inputs become "null", because an empty text isn't valid JSON.
  std::vector<EngineEntry> calls = {{
      .name = "surface",
      .arguments = {Json(RequestActionName(request.kind)), Json(request.surface_id),
                    request.inputs.empty() ? "null" : request.inputs},
      .read_only = read_only,
      .closed_model = closed_model,
      .result = output,
  }};
  // A request that may edit is followed by a notify without events, as a command is. A reading
  // request can't have changed the document, so it goes without.
  if (!read_only) calls.push_back(NotifyWithoutEvents());
  return calls;
}

EngineEntry MakeNotifyCall(std::span<const std::string> events) {
  // Made an array explicitly: a default json value is null, so an empty list would be sent as
  // "null" instead of "[]".
  nlohmann::json names = nlohmann::json::array();
  for (const std::string& event : events) names.push_back(event);
  return {.name = "notify", .arguments = {Dump(names)}, .read_only = true};
}

// Not read-only, in keeping with DeactivatePlugin, which runs it with edit access.
EngineEntry MakeDeactivateCall() {
  return {.name = "deactivate"};
}

}  // namespace plugins
