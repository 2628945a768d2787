// What carries a plugin tool's input and output, and a plugin's drawing in the viewport, between the tool adapter,
// the document session and the plugin host. Plain values; a drawing is shared read-only once made.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/plugincontract/PluginWidgetRecords.h"
#include "foundation/cgmath/Point.h"
#include "model/Id.h"
#include "viewport/PluginViewItems.h"

namespace plugincontract {

enum class ToolEventType : int32_t {
  kActivate = 0,
  kDeactivate = 1,
  kSuspend = 2,
  kResume = 3,
  kCancel = 4,
  kDown = 5,
  kDoubleClick = 6,
  kUp = 7,
  kMove = 8,
  kValue = 9,
  kKeyDown = 10,
  kKeyUp = 11,
};

// What an input point snapped to. The tool adapter gives its inference types without a counterpart kOther.
enum class InferenceKind : int32_t {
  kOrigin = 0,
  kComponentOrigin = 1,
  kEndpoint = 2,
  kIntersection = 3,
  kMidpoint = 4,
  kArcMidpoint = 5,
  kOnEdge = 6,
  kOnFace = 7,
  kCenter = 8,
  kGuidePoint = 9,
  kOnLine = 10,
  kRedAxis = 11,
  kGreenAxis = 12,
  kBlueAxis = 13,
  kFromPoint = 14,
  kParallel = 15,
  kExtendEdge = 16,
  kPerpendicular = 17,
  kPerpendicularToEdge = 18,
  kPerpendicularToFace = 19,
  kFree = 20,
  kSnap = 21,  // a target of a plugin's overlay drawing
  kOther = 22,
};

// The snapped input point of a tool event.
struct PluginToolPoint {
  cgmath::Point3<double> position;        // model coordinates
  std::vector<InferenceKind> inferences;  // most specific first
  std::optional<model::EntityId> vertex;
  std::optional<model::EntityId> edge;
  std::optional<model::EntityId> face;
  std::vector<model::EntityId> path;  // the instances from the root context down to the point
  friend bool operator==(const PluginToolPoint&, const PluginToolPoint&) = default;
};

// The entity under the pointer.
struct PluginToolPick {
  model::EntityId leaf;
  std::vector<model::EntityId> path;
  friend bool operator==(const PluginToolPick&, const PluginToolPick&) = default;
};

// One input of a plugin tool.
struct PluginToolEvent {
  ToolEventType type = ToolEventType::kMove;
  float x = 0;  // pointer position in viewport pixels
  float y = 0;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  std::optional<PluginToolPoint> point;
  std::optional<PluginToolPick> picked;
  std::string text;     // kValue: what was typed into the measurement box
  std::string key;      // kKeyDown, kKeyUp: the key's name
  bool repeat = false;  // kKeyDown: an auto-repeat
  std::string reason;   // kCancel: "escape", "reselected", "history" or "focusLost"
  friend bool operator==(const PluginToolEvent&, const PluginToolEvent&) = default;
};

// One tool's queued events, oldest first.
struct PluginToolEvents {
  std::string plugin_id;
  std::string tool_id;
  std::vector<PluginToolEvent> events;
};

enum class ToolShapeKind : int32_t { kLines = 0, kPolyline = 1, kPolygon = 2, kPoints = 3, kText = 4, kImage = 5 };

enum class Stipple : int32_t { kSolid = 0, kDashed = 1, kDotted = 2 };

// One shape of a tool's preview or of a viewport drawing.
struct PluginToolShape {
  ToolShapeKind kind = ToolShapeKind::kLines;
  // Model coordinates, or viewport pixels (x, y, z 0) when `screen` is set. An image's four corners run top left,
  // top right, bottom right, bottom left.
  std::vector<cgmath::Point3<double>> points;
  bool screen = false;
  PluginColor color{0, 0, 0, 1};
  float width = 1;  // line width or point size in pixels
  Stipple stipple = Stipple::kSolid;
  std::string text;
  std::string image;  // the id of the plugin's image
  // Looked up by plugin id and image id when the shape is drawn; readers leave it empty.
  std::shared_ptr<const image::ImageBitmap> resolved_image;
  float opacity = 1;  // 0 to 1
  friend bool operator==(const PluginToolShape&, const PluginToolShape&) = default;
};

// What a plugin tool shows until its next run.
struct PluginToolState {
  std::string status;
  std::string measurement_label;
  std::string measurement;
  std::optional<cgmath::Point3<double>> reference;  // where inference starts from, model coordinates
  std::vector<PluginToolShape> shapes;
  friend bool operator==(const PluginToolState&, const PluginToolState&) = default;
};

struct PluginToolReport {
  std::string plugin_id;
  std::string tool_id;
  PluginToolState state;
};

// The view stores snap targets and pickable items as they come from a plugin.
using SnapKind = int32_t;  // 0 point, 1 line, 2 plane
using PluginSnapTarget = viewport::PluginSnapTarget;
using PluginPickableItem = viewport::PluginPickableItem;

// One plugin's drawing in the viewport for one frame.
struct PluginViewport {
  std::vector<PluginToolShape> shapes;
  std::vector<PluginSnapTarget> snaps;
  std::vector<PluginPickableItem> items;
};

struct PluginViewportEntry {
  std::string plugin_id;
  uint64_t generation = 0;  // of the running plugin that drew it
  std::shared_ptr<const PluginViewport> drawing;
};

}  // namespace plugincontract
