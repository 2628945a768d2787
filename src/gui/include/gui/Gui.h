// The whole user interface: one object the program creates and owns, drawing every bar, window and dialog over
// the 3D view each frame from the frame's presentation and returning what the user asked for as actions. It never
// edits the document itself.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "application/actions/Action.h"
#include "application/camera/ViewportFraming.h"
#include "application/imports/ImportFormats.h"
#include "foundation/image/ImageBitmap.h"
#include "foundation/theme/ThemeMode.h"
#include "gui/FileDialogTypes.h"
#include "gui/MenuRequest.h"

namespace application {
class MaterialLibrary;
struct PresentationState;
struct ViewportCursor;
}  // namespace application
namespace platform {
struct WindowEvent;
}
namespace preferences {
struct UserPreferences;
}
namespace feedback {
class FeedbackSender;
}
namespace recovery {
struct RecoveryListItem;
}
namespace updates {
class UpdateService;
}

namespace gui {

// The view environment the renderer draws with: 0 studio, 1 sky, 2 plain; backdrop colour; shading 0 standard,
// 1 physically based.
struct EnvironmentSettings {
  int32_t mode = 0;
  std::array<uint8_t, 3> backdrop{201, 204, 207};
  int32_t shading = 0;
  // Stores a different shading and appends the environment; the same shading appends nothing.
  void SetShading(int32_t value, std::vector<application::Action>& actions);
  friend bool operator==(const EnvironmentSettings&, const EnvironmentSettings&) = default;
};

struct GuiOptions {
  bool document_file_commands = true;
  bool image_and_animation_export = true;
  bool exit_command = true;
  bool fourth = true;
};

struct FrameDescription {
  int32_t width = 0;
  int32_t height = 0;
  double duration = 0.0;
  float pixel_scale = 1.0f;
  // The display's content scale (platform::ContentScale): a change bakes the fonts and sets the sizes again.
  float content_scale = 1.0f;
};

// What an automation client shows while it drives the program.
struct AutomationPresentation {
  float pointer_x = 0;
  float pointer_y = 0;
  bool show_pointer = false;
  bool show_indicator = false;
};

struct InputCapture {
  bool mouse = false;
  bool keyboard = false;
};

struct CommandOutcome {
  std::string text;
  bool success = false;
};

class Gui {
 public:
  Gui();
  ~Gui();
  Gui(const Gui&) = delete;
  Gui& operator=(const Gui&) = delete;

  // Sets up Dear ImGui over the current GL context with its fonts and theme. Without persisting, the state file
  // is read once and never written. A second call only replaces the options.
  void Initialize(int32_t sample_count, GuiOptions options, const std::filesystem::path& state_file, bool persist);
  void Shutdown();

  void NewFrame(const FrameDescription& frame);
  [[nodiscard]] std::vector<application::Action> Draw(const application::PresentationState& presentation,
                                                      const std::optional<AutomationPresentation>& automation);
  // Draws the interface into the pass the caller has begun.
  void Render();
  // The last drawn frame covers the whole window with opaque pixels of its own (the loading screen), so nothing the
  // pass holds before the interface, the 3D view included, shows.
  [[nodiscard]] bool CoversWindow() const;

  // True when the interface keeps the event from the rest of the program.
  bool HandleEvent(const platform::WindowEvent& event);
  [[nodiscard]] bool IsModalActive() const;
  [[nodiscard]] InputCapture GetInputCapture() const;
  // Whether a window the last frame drew lies under a pointer event's point. The capture answers for where the
  // pointer was at the last frame: a pointer that jumped onto the menu bar or a panel since then (a slow frame, a
  // quick hand) would otherwise press through it into the view.
  [[nodiscard]] bool LiesUnder(const platform::WindowEvent& event) const;
  // Whether a press or wheel turn belongs to the interface: a window lies under its point, a popup is open (a press
  // outside closes it), or a control holds the pointer. Where the pointer rested at the last frame does not count:
  // a pointer that left a panel for the view since then (a quick hand, a tap on a touch screen) presses the view.
  [[nodiscard]] bool TakesPress(const platform::WindowEvent& event) const;
  // No window is still settling its layout and no input waits for the next frame.
  [[nodiscard]] bool IsSettled() const;
  // Seconds the interface may go without a frame before something in it changes on its own (a fading message, a
  // blinking caret, a tooltip that waits for the pointer to rest, an update check): 0 while its layout settles,
  // infinity when only input changes it.
  [[nodiscard]] double RestLimit() const;
  // The interface's own message in the status line, in place of the tool's (a link that could not open); empty
  // when none shows.
  [[nodiscard]] const std::string& StatusNotice() const;
  // Where the 3D view shows, relative to the window; none before the first Draw.
  [[nodiscard]] std::optional<application::ViewportRect> ViewportRect() const;
  [[nodiscard]] EnvironmentSettings Environment() const;
  // Sets the window cursor: the arrow while loading, else what the session asks, else the interface's own.
  void ApplyCursor(const std::optional<application::ViewportCursor>& cursor);
  // The cursor made from pixels that the window shows, 0 while it shows a standard shape.
  [[nodiscard]] uint32_t AppliedCustomCursor() const;
  // Opens the interface's own window or dialog that the request names, as its menu entry does.
  void OpenInterfaceWindow(MenuRequest request);

  // Shows the Welcome screen once nothing else is asked, unless the user switched that off.
  void OfferWelcome();
  void ApplyPreferences(const preferences::UserPreferences& preferences);
  void SetSystemTheme(bool light);
  // The File menu's "Save Recovery Files" and the Help menu's "Send Anonymous Usage Statistics" show while their
  // setting holds a value.
  void SetRecoveryFiles(std::optional<bool> on);
  void SetUsageStatistics(std::optional<bool> on);
  // The update check's menu entries, panel and dialog; without a service none of them shows.
  void SetUpdateService(std::unique_ptr<updates::UpdateService> service);
  // Reports go through the sender with the platform's name; without one the feedback entries do not show.
  void SetFeedbackSender(std::unique_ptr<feedback::FeedbackSender> sender, std::string platform);
  // The workspace as it looked when the user asked to report (or why it could not be captured) and the open
  // document's file, which the feedback window offers to attach.
  void OfferFeedbackScreenshot(std::expected<image::ImageBitmap, std::string> capture, std::filesystem::path document);
  // What earlier runs left behind; the dialog opens unless the list is empty.
  void ShowRecoveryEntries(std::vector<recovery::RecoveryListItem> entries);

  void RequestCommandRun(std::string command_id);
  void RequestCommandSearch(std::string query);
  [[nodiscard]] const std::optional<CommandOutcome>& CommandResult() const;

  // False, and nothing happens, while a dialog is open or a finished result has not been taken.
  bool OpenFileDialog(FileDialogRequest request);
  std::optional<FileDialogResult> TakeFileDialogResult();
  // The Materials panel's library tab browses this library from now on; it must outlive the interface.
  void SetMaterialLibrary(application::MaterialLibrary* library);
  // Asks how to read the mesh file at `path`; accepting sends its import.
  void ShowImportOptions(std::filesystem::path path, application::ImportFormat format);
  // True when a window holding unsaved work took the quit over with its own prompt.
  bool InterceptQuit();

  struct Data;

 private:
  std::unique_ptr<Data> data_;
};

}  // namespace gui
