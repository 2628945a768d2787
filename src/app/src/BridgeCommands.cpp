// The commands the bridge carries out once per call, when its synthetic input has all been handed out.
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/McpBridge.h"
#include "application/actions/SessionAction.h"
#include "application/session/DocumentSession.h"
#include "foundation/text/AsciiCase.h"
#include "foundation/version/ProgramVersion.h"
#include "mcp/Recording.h"
#include "model/Model.h"
#include "model/project/ProjectFiles.h"
#include "platform/Window.h"

namespace app {
namespace {

using CommandResult = std::expected<void, std::string>;

// Begins with a full stop because OpenModel appends it straight after the path, as in "Opened
// <path>. Entities kept in variables...".
inline constexpr std::string_view kOpenModelNote =
    ". Entities kept in variables from earlier run_script calls belong to the previous model and now throw; look "
    "them up again from quarvel.activeModel.";

// Keeps just the message of a failed session task, so the session's results can be returned as the
// bridge's own.
CommandResult FromTask(const document::TaskResult& result) {
  if (result) return {};
  return std::unexpected(result.error().message);
}

// A relative path is resolved against the process's current directory. The error_code overload
// reports failure as a value, which is joined to the caller's prefix; whether the file exists is
// not checked here.
std::expected<std::filesystem::path, std::string> Absolute(std::string_view text, std::string_view failure) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(mcp::PathFromUtf8(text), error);
  if (error) return std::unexpected(std::string(failure) + error.message());
  return absolute;
}

// An absent transition stays nullopt, distinct from a transition of 0 ms, which gives 0.0. A
// request of 250 ms gives 0.25 s.
std::optional<double> GlideSeconds(const mcp::ToolRequest& request) {
  if (!request.transition_ms) return std::nullopt;
  return *request.transition_ms / 1000.0;
}

}  // namespace

// Resets the whole outcome and ties it to one call. It must run before a command writes output,
// saved_path or handled, since it wipes them; BuildOutcome later ignores an outcome whose sequence
// is not that of the call it answers.
void McpBridge::StartCommandOutcome(uint64_t sequence) {
  command_request_ = sequence;
  command_outcome_ = {};
}

// Success here means that the work was done or queued, not that the call is answered; the answer
// is put together later by BuildOutcome. An error leaves the command's remaining steps undone.
std::expected<void, std::string> McpBridge::RunRequestCommand(const mcp::ToolRequest& request) {
  switch (request.kind) {
    case mcp::ToolRequestKind::kCameraSet:
      return SetCamera(request);
    case mcp::ToolRequestKind::kCameraFit:
      return FitCamera(request);
    case mcp::ToolRequestKind::kRunScript:
      // The script does not run inside this switch; the call is recorded as the one waiting for
      // its script.
      script_request_ = request.sequence;
      script_pending_ = true;
      return {};
    case mcp::ToolRequestKind::kOpenModel:
      return OpenModel(request);
    case mcp::ToolRequestKind::kSaveModel:
      return SaveModel(request);
    case mcp::ToolRequestKind::kSceneShow:
      return ShowScene(request);
    case mcp::ToolRequestKind::kCommandList:
    case mcp::ToolRequestKind::kCommandRun:
      return RunCommand(request);
    default: {
      const camera::Camera camera = session_->GetCamera();
      // The size is held to at least 1 by 1, so a window with a zero-sized framebuffer still gives
      // a usable default.
      auto done = capture_.RunTool(request, {.default_size = {.width = std::max(platform::FramebufferWidth(), 1),
                                                              .height = std::max(platform::FramebufferHeight(), 1)},
                                             .camera = camera,
                                             .build = version::kProgramVersion,
                                             .now_ms = mcp::SteadyMilliseconds()});
      // The hold applies after a mark that succeeded; a refused mark delays nothing.
      if (done && runtime_ && request.kind == mcp::ToolRequestKind::kRecordingMark)
        runtime_->HoldFor(request.duration_ms);
      return done;
    }
  }
}

std::expected<void, std::string> McpBridge::SetCamera(const mcp::ToolRequest& request) {
  // Tests for presence, not for a positive length, so a transition of 0 ms still goes through
  // GlideToCamera.
  if (const auto seconds = GlideSeconds(request)) return FromTask(session_->GlideToCamera(request.camera, *seconds));
  return FromTask(session_->SetCamera(request.camera));
}

std::expected<void, std::string> McpBridge::FitCamera(const mcp::ToolRequest& request) {
  // Here a missing transition and one of 0 ms become the same 0.0 glide.
  application::FramingRequest framing{.box = request.bounds,
                                      .perspective = request.perspective,
                                      .padding = request.padding,
                                      .glide_seconds = GlideSeconds(request).value_or(0.0)};
  // The cast relies on both enumerations giving the same number to the same view; changing one
  // means changing the other.
  if (request.view) framing.view = static_cast<application::StandardView>(*request.view);
  // The selection's bounds replace any box from the request. With no document available or nothing
  // measurable selected, the call fails and the camera stays where it is.
  if (request.fit_target == mcp::FitTarget::kSelection) {
    const auto bounds = session_->IsDocumentAvailable() ? session_->GetSelectionBounds() : std::nullopt;
    if (!bounds) return std::unexpected("Nothing with bounds is selected.");
    framing.box = bounds;
  }
  return FromTask(session_->FrameView(framing));
}

std::expected<void, std::string> McpBridge::OpenModel(const mcp::ToolRequest& request) {
  auto path = Absolute(request.path, "Could not resolve the model path: ");
  if (!path) return std::unexpected(path.error());
  if (auto opened = FromTask(session_->OpenDocument(*path)); !opened) return opened;
  if (session_->HasPendingReplacement()) {
    // OpenDocument can succeed and still leave a replacement waiting for a decision. Without
    // discard it is resolved with false before the error returns, so no undecided replacement is
    // left behind for the user or the next call.
    if (!request.discard) {
      (void)session_->ResolvePendingReplacement(false);
      return std::unexpected("The model has unsaved changes; save it first or pass discard: true");
    }
    if (auto resolved = FromTask(session_->ResolvePendingReplacement(true)); !resolved) return resolved;
  }
  if (opened_path_) opened_path_(*path);
  // Reached once the session has accepted the request, though the load may still fail;
  // BuildOutcome checks the load state and then sends an error in place of this text.
  StartCommandOutcome(request.sequence);
  command_outcome_.output = "Opened " + mcp::PathToUtf8(*path) + std::string(kOpenModelNote);
  return {};
}

std::expected<void, std::string> McpBridge::SaveModel(const mcp::ToolRequest& request) {
  if (!session_->IsDocumentAvailable()) return std::unexpected("The model can't be saved right now");
  std::filesystem::path target;
  if (!request.path.empty()) {
    auto path = Absolute(request.path, "Could not resolve the project path: ");
    if (!path) return std::unexpected(path.error());
    target = std::move(*path);
  } else {
    // Without a path the model is saved where it came from, provided that is already a project
    // file. A model from another kind of file needs an explicit path.
    target = session_->GetDocumentPath();
    if (!model::project::HasProjectExtension(target)) {
      return std::unexpected("The model has no project file yet; pass a path ending in .qrvl");
    }
  }
  // Both sources of the path are normalized, and the normalized form is what gets saved, passed to
  // opened_path_ and reported.
  auto normalized = model::project::NormalizeProjectPath(target);
  if (!normalized) return std::unexpected(normalized.error());
  if (auto saved = FromTask(session_->SaveAs(*normalized)); !saved) return saved;
  if (opened_path_) opened_path_(*normalized);
  StartCommandOutcome(request.sequence);
  command_outcome_.saved_path = mcp::PathToUtf8(*normalized);
  return {};
}

std::expected<void, std::string> McpBridge::ShowScene(const mcp::ToolRequest& request) {
  if (!session_->IsDocumentAvailable()) return std::unexpected("The model can't be read right now");
  const std::vector<model::Scene>& scenes = session_->GetModel().GetScenes();
  size_t index = 0;
  // A name takes precedence over an index, and among scenes with equal names the first one is
  // shown.
  if (!request.scene_name.empty()) {
    const auto found = std::ranges::find(scenes, request.scene_name, &model::Scene::name);
    if (found == scenes.end()) {
      std::string list;
      for (const model::Scene& scene : scenes) list += (list.empty() ? "\"" : ", \"") + scene.name + "\"";
      return std::unexpected("There is no scene named \"" + request.scene_name + "\"; the model's scenes are " +
                             (list.empty() ? "none" : list));
    }
    index = static_cast<size_t>(found - scenes.begin());
  } else {
    // Valid indices run from 0 to size minus 1: with 3 scenes, 2 is accepted, 3 and -1 are
    // refused. The sign is tested before the cast to an unsigned type.
    if (request.scene_index < 0 || static_cast<size_t>(request.scene_index) >= scenes.size()) {
      return std::unexpected("There is no scene " + std::to_string(request.scene_index) + "; the model has " +
                             std::to_string(scenes.size()));
    }
    index = static_cast<size_t>(request.scene_index);
  }
  // Copied before Apply, because scenes refers into the session's model and the message below
  // should not depend on it afterwards.
  const std::string name = scenes[index].name;
  if (auto shown = FromTask(
          session_->Apply(application::ShowSceneAction{.scene = index, .glide_seconds = GlideSeconds(request)}));
      !shown) {
    return shown;
  }
  StartCommandOutcome(request.sequence);
  command_outcome_.output = "Showing scene " + std::to_string(index) + " \"" + name + "\"";
  return {};
}

std::expected<void, std::string> McpBridge::RunCommand(const mcp::ToolRequest& request) {
  // Started before the checks, so nothing from an earlier command survives. The text is left empty
  // here: the interface works on the request later, and BuildOutcome fetches its answer through
  // CommandResult.
  StartCommandOutcome(request.sequence);
  if (request.kind == mcp::ToolRequestKind::kCommandList) {
    gui_->RequestCommandSearch(request.command_text);
    return {};
  }
  if (request.command_text == "file.exit") {
    return std::unexpected("file.exit closes Quarvel; use the quit tool instead.");
  }
  if (gui_->IsModalActive()) return std::unexpected("A dialog is open; close it before running a command.");
  gui_->RequestCommandRun(request.command_text);
  // Set before the interface has answered; if the command then fails, BuildOutcome sends an error
  // and this flag is never reported.
  command_outcome_.handled = true;
  return {};
}

}  // namespace app
