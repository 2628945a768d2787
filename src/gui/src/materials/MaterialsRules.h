// The rules of the Materials window that need no drawing: the name of a new material, the file name an export
// suggests and the share of height between the list and the editor.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace application {
struct MaterialPresentation;
}

namespace gui::detail {

// "Material", else "Material 2", "Material 3" ...: the first no row is named exactly.
[[nodiscard]] std::string FreeMaterialName(std::span<const application::MaterialPresentation> rows);

// The name ("Unnamed material" when empty) with control bytes and < > : " / \ | ? * made underscores, + ".qvmat".
[[nodiscard]] std::string ExportFileName(std::string_view material_name);

// The list's height out of the free height below the actions: its minimum when there is too little for both
// minimums (the editor below scrolls), else the divider's share kept between the minimums; never under `at_least`
// (half the panel's height, which a short docked pane would otherwise give to the editor) while the free height
// allows.
[[nodiscard]] float MaterialListHeight(float available, float minimum, float fraction, float at_least);

}  // namespace gui::detail
