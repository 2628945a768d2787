// What a carried-out tool call reports: its effect and the state of the program once a frame showed it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/camera/Camera.h"

namespace mcp {

// What the interface showed when a frame was rendered.
struct InteractionState {
  // One option of the active tool, such as Measure's Guides.
  struct ModeFlag {
    std::string name;
    bool on = false;
  };

  std::string active_tool;
  uint64_t selection_count = 0;
  std::string measurement_label;
  std::string measurement_text;
  bool copy_mode = false;
  std::string inference_lock;
  std::string guidance;
  std::string selection;
  std::vector<std::string> selected_items;
  // Width, depth and height in metres.
  std::optional<std::array<double, 3>> selection_size;
  std::string edit_path;
  std::string undo;
  std::string redo;
  bool modified = false;
  std::string units;
  uint64_t revision = 0;
  uint64_t undo_count = 0;
  bool loading = false;
  std::vector<ModeFlag> modes;
  // The key that toggles each mode.
  std::vector<std::string> shortcuts;
};

// The recorder's status as a tool call reports it.
struct RecordingStatus {
  bool active = false;
  // Absolute paths.
  std::string output_directory;
  std::string storyboard;
  std::string input_log;
  uint64_t frames = 0;
  int64_t duration_ms = 0;
  int32_t fps = 10;
  // The recording's problems, joined by "; ".
  std::string error;
};

struct ToolOutcome {
  struct Size {
    int32_t width = 0;
    int32_t height = 0;
  };
  struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
  };

  // The interface or a tool responded to the call's input.
  bool handled = false;
  // The model changed, undo and redo included.
  bool committed = false;
  std::vector<std::string> inferences;
  // Metres.
  std::optional<std::array<double, 3>> model_point;
  uint64_t rendered_frame = 0;
  std::optional<InteractionState> state;
  std::optional<RecordingStatus> recording;
  std::optional<camera::Camera> camera;
  // The space of all coordinates.
  std::optional<Size> capture_size;
  // The part of the capture that docked panels leave visible.
  std::optional<Rect> viewport;
  bool include_interface = true;
  std::string error;
  // A script's console output.
  std::string output;
  // The absolute path of a written screenshot.
  std::string saved_path;
};

}  // namespace mcp
