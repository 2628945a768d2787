// A frame's whole presentation, built from what the document session holds, in the order the session fills it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "application/input/ViewportMenu.h"
#include "application/presentation/PresentationState.h"
#include "application/selection/SelectionFacts.h"
#include "application/session/SessionAvailability.h"
#include "foundation/cgmath/Point.h"
#include "foundation/units/UnitSettings.h"
#include "model/SunSettings.h"
#include "tools/ToolKind.h"

namespace tools {
class Tools;
}  // namespace tools

namespace viewport {
class View;
}  // namespace viewport

namespace application {

class ActionState;
class CameraControl;
struct OpenDocumentState;

// The camera control's playback facts.
struct CameraPlayback {
  bool playing = false;
  bool gliding = false;
  std::optional<uint64_t> scene;
  // The glide's length while one moves, else 0.
  double glide_seconds = 0.0;
};

CameraPlayback DescribePlayback(const CameraControl& control);

// What the session hands the builders; the pointers and references must outlive the call.
struct SessionPresentationInputs {
  SessionAvailability availability;
  // Both null while no document is open.
  const OpenDocumentState* document = nullptr;
  const SelectionFacts* selection = nullptr;
  const ActionState& actions;
  const viewport::View& view;
  // Null when the session has no tool manager; `current_tool` then stands for both its current and selected tool.
  const tools::Tools* tools = nullptr;
  tools::ToolKind current_tool = tools::ToolKind::kNone;
  // A document replacement waits for the user's decision on unsaved changes.
  bool replacement_pending = false;
  // A load or an import runs.
  bool busy = false;
  // The file the import reads while one runs, else the file the lifecycle loads or last loaded.
  std::filesystem::path busy_path;
  std::string_view last_error;
  uint64_t error_count = 0;
  uint64_t properties_focus_serial = 0;
  std::span<const std::string> import_warnings;
  units::UnitSettings new_model_units;
  CameraPlayback playback;
  std::optional<model::SunSettings> sun_preview;
  // Present once a render scene was presented.
  std::optional<SceneStatistics> scene_statistics;
  cgmath::Point2<float> pointer;
  // The last tool-input error; it overrides the tool's own status.
  std::string_view tool_error;
  // The open context-menu request, if any.
  const ContextMenuRequest* context_menu = nullptr;
};

[[nodiscard]] PresentationState BuildSessionPresentation(const SessionPresentationInputs& inputs);

}  // namespace application
