// The Materials window's undrawn rules: new names, export names, list height.
#include "materials/MaterialsRules.h"

#include <fmt/format.h>

#include <algorithm>

#include "application/presentation/ModelLists.h"

namespace gui::detail {

// Works out names and sizes from the arguments alone: a material name no row uses, counted up from
// "Material 2" when "Material" is taken, a file name for export, and the height of the list.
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
    // "Oak/Light" becomes "Oak_Light.qvmat". The unsigned cast keeps UTF-8 bytes above 0x7F from
    // counting as control characters.
    if (static_cast<unsigned char>(byte) < 0x20 || kForbidden.find(byte) != std::string_view::npos) byte = '_';
  }
  return name + ".qvmat";
}

float MaterialListHeight(float available, float minimum, float fraction, float at_least) {
  // The clamp needs room for two minimums, hence the check. With available 300, minimum 100 and
  // fraction 0.8, 240 is cut to 200.
  const float share =
      2.0f * minimum > available ? minimum : std::clamp(fraction * available, minimum, available - minimum);
  return std::min(std::max(share, at_least), available);
}

}  // namespace gui::detail
