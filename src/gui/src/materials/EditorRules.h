// The material editor's rules that need no drawing: how value drags group into one undo step, the finish presets,
// the opacity shown, whether a texture's repeat keeps the image's proportions, and the texts of the image slots.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace gui::detail {

// The colour picker and the opacity, roughness and metallic sliders share one record: the first change of a drag
// starts an edit, every later change of the same drag continues it, so the drag is one undo step.
class ContinuousEdit {
 public:
  // A change of the control this frame: whether it continues the previous edit.
  bool Change(uint32_t control, bool held);
  // No change this frame: a control let go ends its drag.
  void NoChange(uint32_t control, bool held);

 private:
  uint32_t control_ = 0;
  bool held_ = false;
};

struct FinishPreset {
  const char* label;
  double metallic;
  double roughness;
};
inline constexpr std::array<FinishPreset, 5> kFinishPresets{
    {{"Matte", 0.0, 0.9}, {"Satin", 0.0, 0.5}, {"Glossy", 0.0, 0.15}, {"Metal", 1.0, 0.35}, {"Mirror", 1.0, 0.05}}};
// The preset whose values the finish equals exactly, if any.
[[nodiscard]] std::optional<size_t> MatchingPreset(double metallic, double roughness);

// The opacity slider's value: alpha in percent, 0 to 100.
[[nodiscard]] double OpacityPercent(float alpha);

// Whether the repeat's shape matches the image's within 1 % of its height; false without a pixel size.
[[nodiscard]] bool RepeatKeepsProportions(double width, double height, std::optional<std::array<int32_t, 2>> pixels);

// A slot is the texture (no kind) or a map kind.
using ImageSlot = std::optional<uint32_t>;
// "Color" for the texture, else the map's name.
[[nodiscard]] std::string_view SlotName(ImageSlot slot);
[[nodiscard]] std::string_view SlotDescription(ImageSlot slot);
// The slot's tooltip: its name, what it is for, and what a click does.
[[nodiscard]] std::string SlotTooltip(ImageSlot slot, bool has_image);

// "Also added the matching images from its texture set: " and the names joined, or empty for none.
[[nodiscard]] std::string TextureSetMessage(std::span<const std::string_view> names);

}  // namespace gui::detail
