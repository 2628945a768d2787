// The update check's window object: its two Help entries, the "Update available" panel an automatic check raises
// in the view's top right corner, and the "Check for Updates" dialog that follows a check the user asked for.
// Without a service it shows nothing.
#pragma once

#include <imgui.h>

#include <memory>
#include <vector>

#include "gui/MenuEntry.h"

namespace updates {
class UpdateService;
}  // namespace updates

namespace gui {

class ImUpdates {
 public:
  ImUpdates();
  ~ImUpdates();
  ImUpdates(const ImUpdates&) = delete;
  ImUpdates& operator=(const ImUpdates&) = delete;

  void SetService(std::unique_ptr<updates::UpdateService> service);
  [[nodiscard]] updates::UpdateService* Service() const { return service_.get(); }
  // Empty without a service. The entries refer to this object.
  [[nodiscard]] std::vector<MenuEntry> GetMenuEntries();
  // Drives the service, then draws the panel within the view's rectangle and the dialog.
  void Draw(ImVec2 viewport_min, ImVec2 viewport_max);
  // Seconds until the service has work without input (infinity: none).
  [[nodiscard]] double SecondsUntilDue() const;

 private:
  void DrawUpdateAvailable(ImVec2 viewport_min, ImVec2 viewport_max);
  void DrawCheckDialog();

  std::unique_ptr<updates::UpdateService> service_;
  bool open_requested_ = false;
};

}  // namespace gui
