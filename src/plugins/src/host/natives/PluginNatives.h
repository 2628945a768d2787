// The plugin natives, one family per file; PluginExtension.cpp puts them in table order.
#pragma once

#include <string_view>

#include "plugins/host/NativeContext.h"
#include "scripting/Call.h"

namespace plugins::detail {

// The plugin the engine runs for, or the TypeError "Only plugins can " and the native's refusal words.
NativeContext& ContextOf(scripting::Call& call, std::string_view refusal);

// Access and the engine's own state.
scripting::Value RestrictAccess(scripting::Call& call);
scripting::Value RestoreAccess(scripting::Call& call);
scripting::Value Now(scripting::Call& call);
scripting::Value InOperation(scripting::Call& call);
scripting::Value FindEntity(scripting::Call& call);
// What the plugin may do and how the user writes numbers.
scripting::Value Locale(scripting::Call& call);
scripting::Value NumberFormatOf(scripting::Call& call);
scripting::Value Permissions(scripting::Call& call);
scripting::Value Features(scripting::Call& call);
// Commands and messages.
scripting::Value SetCommandState(scripting::Call& call);
scripting::Value RegisterCommand(scripting::Call& call);
scripting::Value ShowMessage(scripting::Call& call);
// Listeners, timers and tool selection.
scripting::Value SetListening(scripting::Call& call);
scripting::Value SetTimerDue(scripting::Call& call);
scripting::Value SelectTool(scripting::Call& call);
// The plugin's data folder.
scripting::Value ReadDataFile(scripting::Call& call);
scripting::Value WriteDataFile(scripting::Call& call);
scripting::Value RemoveDataFile(scripting::Call& call);
scripting::Value ListDataFiles(scripting::Call& call);
// File dialogs and the files the user chose.
scripting::Value RequestFileDialog(scripting::Call& call);
scripting::Value ReadChosenFile(scripting::Call& call);
scripting::Value WriteChosenFile(scripting::Call& call);
scripting::Value ReleaseChosenFile(scripting::Call& call);
// Importers and exporters.
scripting::Value RegisterFileFormat(scripting::Call& call);
// Network requests, and reading what they bring.
scripting::Value Fetch(scripting::Call& call);
scripting::Value TakeResponseBody(scripting::Call& call);
scripting::Value DecodeUtf8(scripting::Call& call);
// The viewport.
scripting::Value SetViewportHooks(scripting::Call& call);
scripting::Value ViewportStateOf(scripting::Call& call);
scripting::Value SetViewportCamera(scripting::Call& call);
scripting::Value ProjectToViewport(scripting::Call& call);
scripting::Value ViewportRay(scripting::Call& call);
scripting::Value SelectedItems(scripting::Call& call);
// Images.
scripting::Value CreateImage(scripting::Call& call);
scripting::Value CreateImageFromPixels(scripting::Call& call);
scripting::Value ImagePixels(scripting::Call& call);
scripting::Value EncodeImagePng(scripting::Call& call);
scripting::Value LoadImage(scripting::Call& call);
scripting::Value DisposeImage(scripting::Call& call);
// The plugin's data in the model.
scripting::Value GetDocumentData(scripting::Call& call);
scripting::Value SetDocumentData(scripting::Call& call);
scripting::Value GetEntityData(scripting::Call& call);
scripting::Value SetEntityData(scripting::Call& call);
// Read by any script: they only read.
scripting::Value GetSkpModelAttributes(scripting::Call& call);
scripting::Value GetSkpAttributes(scripting::Call& call);
// Settings.
scripting::Value GetSetting(scripting::Call& call);
scripting::Value SetSetting(scripting::Call& call);
// Panels, dialogs and Properties sections.
scripting::Value AddSurface(scripting::Call& call);
scripting::Value SetSurfaceOpen(scripting::Call& call);
scripting::Value IsSurfaceOpen(scripting::Call& call);

}  // namespace plugins::detail
