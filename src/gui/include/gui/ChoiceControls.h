// Labelled controls with which the user picks rather than types: checkbox, switch, radio buttons, a dropdown with a
// search field for long lists, colour field, colour swatches, material chooser and a selectable tree. Each returns
// true in the frame the user changed its value. A chosen index outside the list means nothing is chosen.
#pragma once

#include <imgui.h>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace application {
struct MaterialId;
struct MaterialPresentation;
}  // namespace application

namespace gui {

struct SwatchItem {
  std::string label;
  std::array<float, 4> color{0, 0, 0, 1};  // red, green, blue, alpha in 0..1
};

struct TreeSelectItem {
  std::string id;  // unique among all items of the tree
  std::string label;
  std::vector<TreeSelectItem> children;
  bool open = false;  // starts unfolded
};

bool CheckboxField(std::string_view label, bool& value);
// A switch with an empty label is exactly its track wide.
bool ToggleSwitch(std::string_view label, bool& value);
bool RadioChoice(std::string_view label, int& chosen, std::span<const std::string_view> options);
// From 13 options on, the list opens with a search field and shows at most 16 rows at a time.
bool SearchableCombo(std::string_view label, int& chosen, std::span<const std::string_view> options);
// A swatch that opens the colour picker, with the colour's hexadecimal code beside it. Without alpha the alpha
// channel is left as it was.
bool ColorField(std::string_view label, std::array<float, 4>& color, bool with_alpha);
bool SwatchChoice(std::string_view label, int& chosen, std::span<const SwatchItem> items);
void DrawSwatch(ImVec2 top_left, float side, const std::array<float, 4>& color);
// "Default Material" (none held) first, then the model's materials by their rows' names and colours; true when a
// different entry was chosen.
bool MaterialField(std::string_view label, std::optional<application::MaterialId>& material,
                   std::span<const application::MaterialPresentation> rows);
// A click on a node's text selects it; a click on its arrow only folds or unfolds it.
bool TreeSelect(std::string_view label, std::span<const TreeSelectItem> items, std::string& selected);

// The code ColorField shows, "#RRGGBB", each channel clamped to 0..1.
std::string ColorCode(const std::array<float, 4>& color);

}  // namespace gui
