// When the Materials window opens by itself: what the paint settings last looked like, to open it when the Paint
// tool starts or what it paints with changes, and to bring it forward on a picked material.
#pragma once

#include <cstdint>
#include <optional>

#include "application/materials/MaterialId.h"
#include "model/Color.h"

namespace application {

class PaintWatch {
 public:
  struct Observed {
    bool tool_active = false;
    std::optional<MaterialId> material;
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
  std::optional<MaterialId> last_material_;
  std::optional<model::Color> last_color_;
  std::optional<uint64_t> last_model_serial_;
  std::optional<uint64_t> last_material_serial_;
};

}  // namespace application
