// The panel's sun preview, tied to the model it was made for.
#include "application/sun/SunPreviewState.h"

namespace application {

void SunPreviewState::Preview(std::optional<model::SunSettings> settings, uint64_t serial) {
  panel_ = std::move(settings);
  panel_serial_ = serial;
}

void SunPreviewState::DropIfStale(std::optional<uint64_t> serial) {
  if (panel_ && serial != panel_serial_) panel_.reset();
}

}  // namespace application
