// The material editor's undrawn rules: drag grouping, finish presets, opacity, repeat and slot names.
#include "materials/EditorRules.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cmath>

#include "application/materials/TextureSetFiles.h"

namespace gui::detail {

// Decides how the material editor groups edits and words its slot texts, working from plain values
// alone. The edit record remembers the last changed control and whether it was held, so a control
// reports to it every frame through Change or NoChange. The other functions keep no state;
// SlotTooltip builds on SlotName and SlotDescription, which take an empty slot to be the texture.
bool ContinuousEdit::Change(uint32_t control, bool held) {
  // Read before both fields are overwritten. Two changes of a newly held control 7 return false,
  // then true; a change with `held` false, or of another control, starts a new edit.
  const bool continues = held && held_ && control_ == control;
  control_ = control;
  held_ = held;
  return continues;
}

void ContinuousEdit::NoChange(uint32_t control, bool held) {
  // Only the recorded control may end the drag, since other idle controls can report here in the
  // same frame.
  if (!held && held_ && control_ == control) held_ = false;
}

std::optional<size_t> MatchingPreset(double metallic, double roughness) {
  for (size_t index = 0; index < kFinishPresets.size(); ++index) {
    if (kFinishPresets[index].metallic == metallic && kFinishPresets[index].roughness == roughness) return index;
  }
  return std::nullopt;
}

double OpacityPercent(float alpha) {
  if (alpha > 1.0f) return 100.0;
  if (alpha <= 0.0f) return 0.0;
  return static_cast<double>(alpha) * 100.0;
}

bool RepeatKeepsProportions(double width, double height, std::optional<std::array<int32_t, 2>> pixels) {
  if (!pixels) return false;
  // A 200 by 100 image gives 0.5, so a repeat 2 wide and 1.005 high still fits: the difference of
  // 0.005 is within 0.01005.
  const double aspect = static_cast<double>((*pixels)[1]) / static_cast<double>((*pixels)[0]);
  return std::abs(width * aspect - height) <= 0.01 * height;
}

std::string_view SlotName(ImageSlot slot) {
  return slot ? application::MaterialMapName(*slot) : std::string_view("Color");
}

std::string_view SlotDescription(ImageSlot slot) {
  if (!slot) return "A photo or pattern that repeats across the surface. The color tints it; white shows it unchanged.";
  switch (*slot) {
    case 0:
      return "Grayscale, white where the surface is bare metal. It replaces the Metallic value.";
    case 1:
      return "Grayscale, white where the surface is matte and black where it is polished. It replaces the Roughness "
             "value.";
    case 2:
      return "Bumps and grooves without extra geometry: a normal map in the OpenGL convention, often named NormalGL.";
    case 3:
      return "Grayscale, black where the surface is cut away, as for leaves, fences and perforated panels. It "
             "multiplies the Opacity value.";
    default:
      return "";
  }
}

std::string SlotTooltip(ImageSlot slot, bool has_image) {
  return fmt::format("{} image\n{}\n{}", SlotName(slot), SlotDescription(slot),
                     has_image ? "Click to replace it." : "Click to choose an image file.");
}

std::string TextureSetMessage(std::span<const std::string_view> names) {
  if (names.empty()) return {};
  return fmt::format("Also added the matching images from its texture set: {}.", fmt::join(names, ", "));
}

}  // namespace gui::detail
