// The Materials window's undrawn rules: new names, export names, list height, opening, tile order.
#include "materials/MaterialsRules.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>

#include "application/ModelLists.h"

namespace gui::detail {

std::string FreeMaterialName(std::span<const application::MaterialPresentation> rows) {
  const auto taken = [&rows](const std::string& name) {
    return std::ranges::any_of(rows,
                               [&name](const application::MaterialPresentation& row) { return row.name == name; });
  };
  std::string name = "Material";
  for (uint64_t number = 2; taken(name); ++number) name = fmt::format("Material {}", number);
  return name;
}

std::string ExportFileName(std::string_view material_name) {
  std::string name(material_name.empty() ? std::string_view("Unnamed material") : material_name);
  constexpr std::string_view kForbidden = "<>:\"/\\|?*";
  for (char& byte : name) {
    if (static_cast<unsigned char>(byte) < 0x20 || kForbidden.find(byte) != std::string_view::npos) byte = '_';
  }
  return name + ".qvmat";
}

float MaterialListHeight(float available, float minimum, float fraction, float at_least) {
  const float share =
      2.0f * minimum > available ? 0.5f * available : std::clamp(fraction * available, minimum, available - minimum);
  return std::min(std::max(share, at_least), available);
}

PaintWatch::Reaction PaintWatch::Observe(const Observed& now) {
  Reaction reaction;
  if (now.tool_active && !tool_was_active_) reaction.open = true;
  if (now.tool_active && tool_was_active_) {
    const bool material_changed =
        now.material.has_value() != last_material_.has_value() || (now.material && !(*now.material == *last_material_));
    const bool color_changed = now.color != last_color_;
    if (material_changed || color_changed) reaction.open = true;
  }
  if (now.material && last_material_serial_ && last_model_serial_ && now.material_serial != *last_material_serial_ &&
      now.model_serial == *last_model_serial_) {
    reaction.open = true;
    reaction.focus = true;
  }
  tool_was_active_ = now.tool_active;
  last_material_ = now.material;
  last_color_ = now.color;
  last_model_serial_ = now.model_serial;
  last_material_serial_ = now.material_serial;
  return reaction;
}

std::vector<size_t> LibraryDisplayOrder(std::span<const materiallibrary::LibraryEntry> entries) {
  std::unordered_map<std::string_view, size_t> first_seen;
  for (size_t position = 0; position < entries.size(); ++position) {
    first_seen.try_emplace(entries[position].category, position);
  }
  std::vector<size_t> order(entries.size());
  for (size_t position = 0; position < order.size(); ++position) order[position] = position;
  std::ranges::stable_sort(order, {}, [&](size_t position) { return first_seen.at(entries[position].category); });
  return order;
}

std::string_view CategoryTitle(std::string_view category) {
  return category.empty() ? std::string_view("Other") : category;
}

}  // namespace gui::detail
