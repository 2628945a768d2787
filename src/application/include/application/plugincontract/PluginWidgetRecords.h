// The widget trees a plugin draws its panels, dialogs and Properties sections with. Plain values; a drawn list is
// shared read-only once made.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/cgmath/Point.h"

namespace image {
struct ImageBitmap;
}  // namespace image

namespace plugincontract {

// Components from 0 to 1; the same four keys "r", "g", "b", "a" wherever a plugin sends a colour.
struct PluginColor {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 0;
  friend bool operator==(const PluginColor&, const PluginColor&) = default;
};

// The value is the kind's position in the list of "kind" names.
enum class WidgetKind : int32_t {
  kText = 0,
  kHeading = 1,
  kSeparator = 2,
  kSpacing = 3,
  kReadOnly = 4,
  kTextField = 5,
  kTextBox = 6,
  kNumber = 7,
  kInteger = 8,
  kLength = 9,
  kAngle = 10,
  kSlider = 11,
  kIntegerSlider = 12,
  kCheckbox = 13,
  kToggle = 14,
  kRadio = 15,
  kDropdown = 16,
  kColor = 17,
  kSwatches = 18,
  kButton = 19,
  kProgress = 20,
  kImage = 21,
  kTree = 22,
  kTable = 23,
  kCanvas = 24,
  kSection = 25,
  kColumns = 26,
  kColumn = 27,
  kTabs = 28,
  kTab = 29,
  kRow = 30,
};

enum class TextTone : int32_t { kNormal = 0, kMuted = 1, kSuccess = 2, kWarning = 3, kError = 4 };

// One item of a tree widget; the tree reports `id` when the item is selected.
struct PluginTreeItem {
  std::string id;
  std::string label;
  bool open = false;  // starts expanded
  std::vector<PluginTreeItem> children;
  friend bool operator==(const PluginTreeItem&, const PluginTreeItem&) = default;
};

struct PluginTableColumn {
  std::string title;
  bool numeric = false;
  friend bool operator==(const PluginTableColumn&, const PluginTableColumn&) = default;
};

// A table reports selections and activations by the row's id.
struct PluginTableRow {
  std::string id;
  std::vector<std::string> cells;  // one per column
  friend bool operator==(const PluginTableRow&, const PluginTableRow&) = default;
};

enum class CanvasShapeKind : int32_t { kPolyline = 0, kPolygon = 1, kCircle = 2, kText = 3 };

// One shape of a canvas widget, in canvas pixels from the top-left corner, y down.
struct PluginWidgetItem {
  CanvasShapeKind kind = CanvasShapeKind::kPolyline;
  std::string id;                             // what a canvas event over the shape reports as its item
  std::vector<cgmath::Point2<float>> points;  // a circle's centre or a text's anchor is the one point
  float radius = 0;
  std::string text;
  std::optional<PluginColor> stroke;
  std::optional<PluginColor> fill;
  float width = 1;
  friend bool operator==(const PluginWidgetItem&, const PluginWidgetItem&) = default;
};

// One node of a widget tree. Every kind has every field; which ones a kind uses is the plugin API's business.
struct PluginWidget {
  WidgetKind kind = WidgetKind::kText;
  std::string key;  // a change comes back under this key
  std::string label;
  std::string text;
  double number = 0;
  bool flag = false;
  int32_t index = 0;
  std::optional<double> min;
  std::optional<double> max;
  int32_t decimals = 3;
  std::string hint;
  std::vector<std::string> choices;
  std::vector<PluginColor> swatches;
  PluginColor color;
  bool alpha = false;
  TextTone tone = TextTone::kNormal;
  std::string tip;
  std::string error;
  bool disabled = false;
  std::vector<PluginWidget> children;
  std::vector<PluginTreeItem> items;
  bool activates = false;
  std::vector<PluginTableColumn> columns;
  std::vector<PluginTableRow> rows;
  std::vector<std::string> selection;
  std::vector<PluginWidgetItem> shapes;
  // The picture of an image widget; readers leave it empty and whoever draws the list attaches it.
  std::shared_ptr<const image::ImageBitmap> image;
  float width = 0;  // never negative
  float height = 0;
  friend bool operator==(const PluginWidget&, const PluginWidget&) = default;
};

using PluginWidgetList = std::vector<PluginWidget>;

}  // namespace plugincontract
