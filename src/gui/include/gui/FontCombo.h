// The font chooser: the choosable fonts by their labels, in the list's order.
#pragma once

#include <string>
#include <string_view>

namespace gui {

// What the chooser shows for a font id: the index of the current item (-1 for none, as for a selection of several
// fonts), and the label of an id the list lacks, appended after the list as the current item.
struct FontComboItems {
  int current = -1;
  std::string missing;  // empty when nothing is appended
};
[[nodiscard]] FontComboItems DescribeFontCombo(std::string_view id, bool mixed);

// True in the frame the user picks a listed font, which is then in `id`; the appended item changes nothing.
bool FontCombo(std::string_view label, std::string& id, bool mixed);

}  // namespace gui
