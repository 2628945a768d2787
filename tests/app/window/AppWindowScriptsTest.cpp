#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "AppWindowFixture.h"
#include "EscWatcher.h"
#include "app/ScriptRunTitle.h"
#include "platform/Window.h"

namespace app::window_test {
namespace {

using namespace std::chrono_literals;

constexpr int32_t kConfirmKey = 257;
// Busy for the given seconds, then says so.
constexpr const char* kBusyScript =
    "const end = Date.now() + {} * 1000;\nwhile (Date.now() < end) {}\nconsole.log('finished')\n";

// A small house in one named operation: walls with a door cut by a subtraction, painted, and a roof on a layer.
constexpr const char* kHouseScript =
    "const model = quarvel.activeModel;\n"
    "model.operation('House', () => {\n"
    "  const ents = model.entities;\n"
    "  const house = ents.subtract(ents.addBox([0, 0, 0], 4, 3, 2.5), ents.addBox([1.6, -0.1, 0], 0.9, 0.3, 2.1));\n"
    "  const brick = model.addMaterial('Brick', { color: { r: 0.7, g: 0.3, b: 0.2 } });\n"
    "  for (const face of house.entities.ofType('Face')) face.material = brick;\n"
    "  const roof = ents.addGroup();\n"
    "  roof.entities.addFace([[0, 0, 2.5], [4, 0, 2.5], [4, 3, 2.5], [0, 3, 2.5]]);\n"
    "  roof.layer = model.addLayer('Roof');\n"
    "});\n";

class AppWindowScripts : public AppWindowTest {
 protected:
  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }
  std::filesystem::path WriteBusyScript(const char* name, double seconds) {
    std::string text = kBusyScript;
    text.replace(text.find("{}"), 2, std::to_string(seconds));
    std::ofstream(folder_ / name) << text;
    return folder_ / name;
  }
  // What the App adds to the frame's presentation about scripts.
  application::PresentationState Scripting() {
    application::PresentationState presentation;
    Impl().scripts.Present(presentation);
    return presentation;
  }
  std::string Transcript() {
    const auto presentation = Scripting();
    return presentation.console_lines ? *presentation.console_lines : std::string();
  }
  // File › Run Script… from the command palette, starting in the test's folder, and the script picked: the list's
  // second row, under the data folder.
  std::vector<Step> PickTheScriptToRun() {
    return {
        Settled(),
        Do([this] { Impl().state.last_folder = folder_; }),
        OpenCommandPalette(),
        Frames(2),
        Do([this] { Type("run script"); }),
        Frames(2),
        Do([this] { Key(kConfirmKey); }),
        WaitFor([this] { return Impl().gui.IsModalActive(); }, "the Run script dialog"),
        Frames(3),
        Do([this] { SaveScreenshot("run_script_dialog"); }),
        Do([this] { Click(340, 192); }),
        Frames(2),
    };
  }
  void ClickRun() { Click(688, 552); }
  size_t RootElements() { return Impl().session.GetModel().GetRootEntities().GetElements().size(); }
  bool TitleShown(const std::string& title) {
    auto driver = xtest::XTestDriver::Open();
    return driver && driver->WindowOrigin(title).has_value();
  }
};

// File › Run Script… from the command palette: the dialog starts in the last folder, the chosen script runs, its
// notice shows in the title after a second, Esc stops it, and the title comes back.
TEST_F(AppWindowScripts, ARunningScriptShowsHowToStopItAndEscStopsIt) {
  WriteBusyScript("busy.js", 3);
  std::unique_ptr<EscWatcher> watcher;
  std::string title;
  std::vector<Step> steps = PickTheScriptToRun();
  steps.insert(steps.end(),
               {
                   Do([&] {
                     title = Impl().window_title;
                     watcher = std::make_unique<EscWatcher>(title);
                     ClickRun();
                   }),
                   WaitFor([this] { return Presentation().last_error == "Script canceled"; }, "the stopped run", 200),
                   Frames(3),
                   Do([&] {
                     EXPECT_TRUE(watcher->SawNotice()) << "the title never told how to stop the script";
                     EXPECT_TRUE(TitleShown(title));
                     EXPECT_FALSE(TitleShown(title + std::string(kRunningScriptNotice)));
                     const std::string transcript = Transcript();
                     EXPECT_NE(transcript.find("// Running " + (folder_ / "busy.js").string()), std::string::npos)
                         << transcript;
                     EXPECT_EQ(transcript.find("finished"), std::string::npos) << transcript;
                     // The Esc that stopped the run reaches the window only now, and leaves the report of the stop
                     // open.
                     EXPECT_TRUE(Impl().gui.IsModalActive());
                     SaveScreenshot("run_script_canceled");
                   }),
               });
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

// Esc reaches a script stuck inside one long native call too: the kernel's loop stops at its next safe point and the
// call's edges are taken back.
TEST_F(AppWindowScripts, EscStopsAScriptInsideALongNative) {
  std::ofstream(folder_ / "stuck.js")
      << "const m = quarvel.activeModel; const a = [0, 0, 0], b = [1, 0, 0];\n"
         "const points = new Array(1000000); for (let i = 0; i < points.length; ++i) points[i] = i % 2 ? b : a;\n"
         "m.operation('Edges', () => m.entities.addEdges(points));\n"
         "console.log('finished');\n";
  std::unique_ptr<EscWatcher> watcher;
  std::vector<Step> steps = PickTheScriptToRun();
  steps.insert(steps.end(),
               {
                   Do([&] {
                     watcher = std::make_unique<EscWatcher>(Impl().window_title);
                     ClickRun();
                   }),
                   WaitFor([this] { return Presentation().last_error == "Script canceled"; }, "the stopped run", 200),
                   Do([&] {
                     EXPECT_TRUE(watcher->SawNotice());
                     EXPECT_EQ(Transcript().find("finished"), std::string::npos) << Transcript();
                     EXPECT_EQ(RootElements(), 0u);
                   }),
               });
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

// An Esc already held when the script starts is not a request to stop it.
TEST_F(AppWindowScripts, AnEscHeldFromBeforeTheRunDoesNotStopIt) {
  const auto script = WriteBusyScript("short.js", 1.5);
  auto driver = xtest::XTestDriver::Open();
  ASSERT_TRUE(driver.has_value()) << driver.error();
  std::vector<Step> steps{
      Settled(),
      Do([&] {
        driver->PressKey(XK_Escape);
        driver->Sync();
      }),
      Frames(3),
      Do([&] { Impl().state.pending_script = PendingScript{.path = script, .report_failure = true}; }),
      WaitFor([this] { return Scripting().last_script_run.run_count == 1; }, "the run"),
      Do([&] {
        driver->ReleaseKey(XK_Escape);
        driver->Sync();
        EXPECT_TRUE(Transcript().ends_with("finished\n")) << Transcript();
        EXPECT_EQ(Presentation().last_error, "");
      }),
  };
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

// A script run from File › Run Script… is one undo step named after its operation: Ctrl+Z takes all of it away and
// Ctrl+Y brings it back.
TEST_F(AppWindowScripts, AScriptRunIsOneUndoStepNamedAfterItsOperation) {
  std::ofstream(folder_ / "house.js") << kHouseScript;
  size_t layers = 0;
  std::vector<Step> steps = PickTheScriptToRun();
  steps.insert(steps.end(), {
                                Do([&] {
                                  layers = Impl().session.GetModel().GetLayers().size();
                                  ClickRun();
                                }),
                                WaitFor([this] { return !Impl().IsBusy() && Presentation().undo_name == "House"; },
                                        "the house drawn", 200),
                                Frames(3),
                                Do([&] {
                                  EXPECT_EQ(RootElements(), 2u);
                                  EXPECT_EQ(Impl().session.GetModel().GetLayers().size(), layers + 1);
                                  SaveScreenshot("run_script_house");
                                  Key(90, platform::kModifierCtrl);  // Ctrl+Z
                                  KeyUp(341);
                                }),
                                WaitFor([this] { return RootElements() == 0; }, "the house undone"),
                                Do([&] {
                                  EXPECT_EQ(Impl().session.GetModel().GetLayers().size(), layers);
                                  EXPECT_EQ(Presentation().redo_name, "House");
                                  Key(89, platform::kModifierCtrl);  // Ctrl+Y
                                  KeyUp(341);
                                }),
                                WaitFor([this] { return RootElements() == 2; }, "the house redone"),
                                Do([this] { EXPECT_EQ(Presentation().undo_name, "House"); }),
                            });
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

}  // namespace
}  // namespace app::window_test
