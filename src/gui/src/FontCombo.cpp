// The font chooser: the choosable fonts by label, and an unknown or mixed current font.
#include "gui/FontCombo.h"

#include <vector>

#include "foundation/fonts/FontResolution.h"
#include "gui/ChoiceControls.h"

namespace gui {
namespace {

// The list never changes once built, so its labels can be viewed in place.
const std::vector<std::string_view>& ChoosableLabels() {
  static const std::vector<std::string_view> labels = [] {
    std::vector<std::string_view> views;
    for (const fonts::FontChoice& choice : fonts::ChoosableFonts()) views.push_back(choice.label);
    return views;
  }();
  return labels;
}

}  // namespace

FontComboItems DescribeFontCombo(std::string_view id, bool mixed) {
  if (mixed) return {};
  const std::vector<fonts::FontChoice>& fonts = fonts::ChoosableFonts();
  for (size_t index = 0; index < fonts.size(); ++index) {
    if (fonts[index].id == id) return {.current = static_cast<int>(index)};
  }
  return {.current = static_cast<int>(fonts.size()), .missing = fonts::FontLabel(id) + " (not installed)"};
}

bool FontCombo(std::string_view label, std::string& id, bool mixed) {
  const FontComboItems items = DescribeFontCombo(id, mixed);
  const std::vector<std::string_view>& listed = ChoosableLabels();
  int chosen = items.current;
  bool picked = false;
  if (items.missing.empty()) {
    picked = SearchableCombo(label, chosen, listed);
  } else {
    std::vector<std::string_view> shown = listed;
    shown.push_back(items.missing);
    picked = SearchableCombo(label, chosen, shown);
  }
  if (!picked || chosen < 0 || static_cast<size_t>(chosen) >= listed.size()) return false;
  id = fonts::ChoosableFonts()[static_cast<size_t>(chosen)].id;
  return true;
}

}  // namespace gui
