// The Sun panel: places the model's sun by a site, date and time ("Real sun") or by hand, and switches shadows.
// It never edits the model: drags append previews, finished edits one set action.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/actions/SessionAction.h"
#include "application/commands/CommandRegistry.h"
#include "application/presentation/PresentationState.h"
#include "gui/MenuEntry.h"
#include "sun/SunControls.h"

namespace gui::detail {

inline constexpr char kSunTitle[] = "\xEE\x80\x97  Sun###Sun";

class ImSun {
 public:
  static MenuEntry GetMenuEntry(bool& open);

  // Every frame, before the panes: a preview still pending when the panel is closed ends.
  void EndPreviewIfClosed(bool open, std::vector<application::Action>& actions);
  // The panel's content, drawn in its pane while its tab is shown.
  void DrawContent(const application::PresentationState& presentation, const application::CommandRegistry& registry,
                   std::optional<ImTextureID> tool_icon, std::vector<application::Action>& actions);

  [[nodiscard]] const std::optional<model::SunSettings>& Pending() const { return pending_; }

 private:
  struct Edit {
    model::SunSettings sun;
    bool committed = false;
    bool live = false;
    bool shadows_clicked = false;
  };
  model::SunSettings WorkingSettings(const application::PresentationState& presentation);
  void DrawFirstRow(const application::PresentationState& presentation, const application::CommandRegistry& registry,
                    std::optional<ImTextureID> tool_icon, Edit& edit, std::vector<application::Action>& actions);
  void DrawRealSun(const application::PresentationState& presentation, Edit& edit);
  void DrawByHand(const application::PresentationState& presentation, Edit& edit);
  void Send(const application::PresentationState& presentation, const Edit& edit,
            std::vector<application::Action>& actions);

  std::optional<model::SunSettings> pending_;
  uint64_t pending_serial_ = 0;
  bool wait_for_release_ = false;
  CitySearchState city_search_;
  SkyPathCache sky_paths_;
  WorldMapCache world_map_;
  // The fields of the shown model's sun that were out of range and shown corrected, named in the panel.
  std::vector<std::string_view> corrected_;
};

}  // namespace gui::detail
