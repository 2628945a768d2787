#include <X11/keysym.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "AppWindowFixture.h"
#include "gui/MenuRequest.h"

namespace app::window_test {
namespace {

class AppWindowDialogs : public AppWindowTest {
 protected:
  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }

  static const ImGuiWindow* TopPopup() {
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    return context.OpenPopupStack.empty() ? nullptr : context.OpenPopupStack.back().Window;
  }
};

// The error dialog sits in the middle of the window and fits its whole text, a long path wrapped inside the window.
TEST_F(AppWindowDialogs, TheErrorDialogIsCentredAndShowsItsWholeText) {
  std::string long_path = "/home/someone";
  for (int folder = 0; folder < 12; ++folder) long_path += "/a-folder-with-a-long-name-" + std::to_string(folder);
  long_path += "/model.qrvl";
  struct Case {
    const char* name;
    std::string message;
  };
  const std::vector<Case> cases{
      {"short", "Could not load the model: the file is empty"},
      {"long_path", "Could not load the model: Could not open project '" + long_path + "'"},
  };
  std::vector<Step> steps{Settled()};
  for (const Case& c : cases) {
    steps.push_back(Do([this, message = c.message] { Impl().ReportError(message); }));
    steps.push_back(WaitFor(
        [this] {
          const ImGuiWindow* popup = TopPopup();
          return popup != nullptr && std::string_view(popup->Name) == "Application error" && Impl().gui.IsSettled();
        },
        "the error dialog"));
    steps.push_back(Frames(2));
    steps.push_back(Do([this, name = c.name] {
      SCOPED_TRACE(name);
      const ImGuiWindow& dialog = *TopPopup();
      const ImVec2 display = ImGui::GetIO().DisplaySize;
      EXPECT_NEAR(dialog.Pos.x + dialog.Size.x * 0.5f, display.x * 0.5f, 2.0f);
      EXPECT_NEAR(dialog.Pos.y + dialog.Size.y * 0.5f, display.y * 0.5f, 2.0f);
      EXPECT_GE(dialog.Pos.x, 0.0f);
      EXPECT_GE(dialog.Pos.y, 0.0f);
      EXPECT_LE(dialog.Pos.x + dialog.Size.x, display.x);
      EXPECT_LE(dialog.Pos.y + dialog.Size.y, display.y);
      // Nothing is cut: the content fits without scrolling either way.
      EXPECT_EQ(dialog.ScrollMax.x, 0.0f);
      EXPECT_EQ(dialog.ScrollMax.y, 0.0f);
      EXPECT_LE(dialog.ContentSize.x, dialog.Size.x);
      SaveScreenshot(std::string("error_dialog_") + name);
    }));
    steps.push_back(Do([this] { RealKey(XK_Escape); }));
    steps.push_back(WaitFor([] { return TopPopup() == nullptr; }, "the error dialog to close", 60));
  }
  Run({}, std::move(steps));
}

// A link of the Welcome screen that finds no browser to open says so in the status line rather than doing nothing:
// whether no opener is on the way, or the opener runs and finds no browser.
TEST_F(AppWindowDialogs, TheWelcomeScreenOffersNoDeadEnds) {
  const std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  const std::filesystem::path opener_folder = folder_ / "opener";
  std::filesystem::create_directories(opener_folder);
  {
    // What xdg-open does on a desktop with no browser: it says so and ends with status 3.
    std::ofstream opener(opener_folder / "xdg-open");
    opener << "#!/bin/sh\necho 'xdg-open: no method available for opening' \"$1\" >&2\nexit 3\n";
  }
  std::filesystem::permissions(opener_folder / "xdg-open", std::filesystem::perms::owner_all);
  const struct {
    const char* name;
    std::filesystem::path path;
  } cases[] = {{"no opener", folder_ / "nothing"}, {"an opener without a browser", opener_folder}};
  for (const auto& [name, path] : cases) {
    setenv("PATH", path.c_str(), 1);
    std::vector<Step> steps{
        Settled(),
        Do([this] { Impl().gui.OpenInterfaceWindow(gui::MenuRequest::kWelcome); }),
        WaitFor(
            [this] {
              const ImGuiWindow* popup = TopPopup();
              return popup != nullptr && std::string_view(popup->Name).starts_with("Welcome to") &&
                     Impl().gui.IsSettled();
            },
            "the Welcome screen"),
        Frames(2),
        Do([this] {
          SaveScreenshot("welcome");
          // The guide's link: the last row of the left panel, below its label.
          const ImGuiWindow& welcome = *TopPopup();
          const float font = ImGui::GetFontSize();
          const float row = font * 2.0f + ImGui::GetStyle().ItemSpacing.y;
          const float link_y = welcome.Pos.y + welcome.Size.y - 28.0f - row + font + ImGui::GetStyle().ItemSpacing.y;
          RealMoveTo(static_cast<int>(welcome.Pos.x + 28.0f + 30.0f), static_cast<int>(link_y + font * 0.5f));
        }),
        Frames(3),
        Do([this] {
          EXPECT_EQ(Impl().gui.StatusNotice(), "");
          RealClick();
        }),
        WaitFor([this] { return !Impl().gui.StatusNotice().empty(); }, "the link's failure", 300),
        Frames(2),
        Do([this, name] {
          EXPECT_TRUE(Impl().gui.StatusNotice().starts_with("Could not open https://"))
              << name << ": " << Impl().gui.StatusNotice();
          SaveScreenshot("welcome_link_failed");
        }),
    };
    Run({}, std::move(steps));
  }
  setenv("PATH", saved_path.c_str(), 1);
}

}  // namespace
}  // namespace app::window_test
