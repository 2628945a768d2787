// The rules of the Materials window that need no drawing: the name of a new material, the file name an export
// suggests, the share of height between the list and the editor, when the window opens by itself, and the order of
// the library's tiles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/materiallibrary/LibraryIndex.h"
#include "model/Color.h"
#include "model/Material.h"

namespace application {
struct MaterialPresentation;
}

namespace gui::detail {

// "Material", else "Material 2", "Material 3" ...: the first no row is named exactly.
[[nodiscard]] std::string FreeMaterialName(std::span<const application::MaterialPresentation> rows);

// The name ("Unnamed material" when empty) with control bytes and < > : " / \ | ? * made underscores, + ".qvmat".
[[nodiscard]] std::string ExportFileName(std::string_view material_name);

// The list's height out of the free height below the actions: half when there is too little for both minimums,
// else the divider's share kept between the minimums; never under `at_least` (half the panel's height, which a short
// docked pane would otherwise give to the editor) while the free height allows.
[[nodiscard]] float MaterialListHeight(float available, float minimum, float fraction, float at_least);

// What the paint settings last looked like, to open the window when the Paint tool starts or what it paints with
// changes, and to bring it forward on a picked material.
class PaintWatch {
 public:
  struct Observed {
    bool tool_active = false;
    std::optional<model::Material> material;
    std::optional<model::Color> color;
    uint64_t material_serial = 0;
    uint64_t model_serial = 0;
  };
  struct Reaction {
    bool open = false;
    // A material was picked: bring the window forward and centre its row.
    bool focus = false;
    friend bool operator==(const Reaction&, const Reaction&) = default;
  };
  Reaction Observe(const Observed& now);

 private:
  bool tool_was_active_ = false;
  std::optional<model::Material> last_material_;
  std::optional<model::Color> last_color_;
  std::optional<uint64_t> last_model_serial_;
  std::optional<uint64_t> last_material_serial_;
};

// The entries' positions, grouped by category in the order each category first occurs, library order kept within.
[[nodiscard]] std::vector<size_t> LibraryDisplayOrder(std::span<const materiallibrary::LibraryEntry> entries);
// The heading of a category; "Other" for none.
[[nodiscard]] std::string_view CategoryTitle(std::string_view category);

}  // namespace gui::detail
