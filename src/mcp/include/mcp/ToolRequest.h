// One accepted tool call as the runtime and the bridge carry it out: which tool, and every argument it was given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/camera/Camera.h"
#include "foundation/cgmath/BBox3.h"

namespace mcp {

// The requests the bridge carries out. The numbers are fixed; quit sits between type_text and recording_start.
enum class ToolRequestKind : uint32_t {
  kScreenshot = 0,
  kMouseMove = 1,
  kMouseClick = 2,
  kMouseButton = 3,
  kMouseDrag = 4,
  kMouseScroll = 5,
  kKey = 6,
  kTypeText = 7,
  kQuit = 8,
  kRecordingStart = 9,
  kRecordingStop = 10,
  kRecordingMark = 11,
  kCaptureConfigure = 12,
  kCameraGet = 13,
  kCameraSet = 14,
  kCameraFit = 15,
  kStateGet = 16,
  kRunScript = 17,
  kOpenModel = 18,
  kSaveModel = 19,
  kSceneShow = 20,
  kCommandList = 21,
  kCommandRun = 22,
};

enum class MouseButton : uint32_t { kLeft = 0, kMiddle = 1, kRight = 2 };
enum class ButtonAction : uint32_t { kDown = 0, kUp = 1 };
// Press gives a key down and a key up; down and up give only the one.
enum class KeyAction : uint32_t { kPress = 0, kDown = 1, kUp = 2 };
enum class FitTarget : uint8_t { kModel = 0, kSelection = 1 };
enum class FitView : uint32_t { kIso = 0, kTop = 1, kBottom = 2, kFront = 3, kBack = 4, kLeft = 5, kRight = 6 };

// A field that the called tool does not set keeps its initial value.
struct ToolRequest {
  // The protocol server's number for the call, from 1; the client never sees it.
  uint64_t sequence = 0;
  ToolRequestKind kind = ToolRequestKind::kScreenshot;
  // Framebuffer pixels; a drag starts at x, y.
  float x = 0;
  float y = 0;
  float to_x = 0;
  float to_y = 0;
  MouseButton button = MouseButton::kLeft;
  int32_t count = 0;
  // Wheel notches.
  float delta_x = 0;
  float delta_y = 0;
  ButtonAction button_action = ButtonAction::kDown;
  std::string key;
  KeyAction key_action = KeyAction::kPress;
  // Canonical names: "shift", "control", "alt", "super".
  std::vector<std::string> modifiers;
  std::string text;
  int32_t duration_ms = 0;
  // Answer with a screenshot as well.
  bool capture = true;
  std::string output_directory;
  int32_t fps = 10;
  std::string caption;
  std::string label;
  std::string title;
  bool clear_keys = false;
  int32_t width = 960;
  int32_t height = 640;
  bool include_interface = true;
  bool hide_automation = true;
  camera::Camera camera;
  std::optional<cgmath::BBox3<double>> bounds;
  FitTarget fit_target = FitTarget::kModel;
  std::optional<FitView> view;
  std::optional<bool> perspective;
  double padding = 0.0;
  // Camera and scene glides; empty when the call named no duration.
  std::optional<int32_t> transition_ms;
  std::string source;
  int32_t timeout_ms = 0;
  // UTF-8, as given.
  std::string path;
  bool discard = false;
  std::string scene_name;
  int32_t scene_index = 0;
  // The query of command_list or the id of command_run.
  std::string command_text;
};

}  // namespace mcp
