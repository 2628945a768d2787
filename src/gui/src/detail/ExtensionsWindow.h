// The Extensions window, where the user installs plugins, opens their folder, lets edited plugins reload, points
// the program at a plugin catalog and, per plugin, reads what it is, grants its permissions and switches it on or
// off; and the "Install plugin?" question every install passes through. Everything it shows comes from the frame's
// presentation; everything the user asks for leaves as an action.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "application/actions/Action.h"
#include "gui/MenuEntry.h"
#include "gui/Widgets.h"

namespace application {
struct PresentationState;
}

namespace gui::detail {

inline constexpr char kExtensionsTitle[] = "\xEE\x80\x87  Extensions###Extensions";
inline constexpr char kInstallPluginTitle[] = "Install plugin?###InstallPlugin";

// What the catalog says of a version: 0 not listed, 1 reviewed, 2 published by its author, 3 listed with other files.
enum class CatalogStatus : int32_t { kNotListed = 0, kReviewed = 1, kCommunity = 2, kOtherFiles = 3 };

struct ToneLine {
  std::string text;
  Tone tone = Tone::kNormal;
  friend bool operator==(const ToneLine&, const ToneLine&) = default;
};

// The catalog's word on a version, with `catalog` for its name; nothing for an unlisted one unless asked.
ToneLine CatalogStatusText(int32_t status, const std::string& catalog, bool with_not_listed);

class ImExtensions {
 public:
  [[nodiscard]] MenuEntry GetMenuEntry();
  // The install question every frame, then the window while open.
  void Draw(const application::PresentationState& presentation, std::vector<application::Action>& actions);

  bool open = false;

 private:
  void DrawFolderControls(const application::PresentationState& presentation,
                          std::vector<application::Action>& actions);
  void DrawCatalog(const application::PresentationState& presentation, std::vector<application::Action>& actions);

  std::string url_buffer_;
  std::string last_catalog_url_;
};

// The question whether to install the package the presentation holds; Enter installs and Escape refuses.
void DrawInstallPrompt(const application::PresentationState& presentation, std::vector<application::Action>& actions);

}  // namespace gui::detail
