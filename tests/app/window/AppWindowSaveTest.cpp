/*
 * Drives saving and opening through the keyboard and the dialogs, and judges the result by the
 * files on disk and the number of faces in the model. The first test draws a rectangle, saves it
 * under a typed name, empties the document and opens the file again. The second holds Ctrl+S and
 * removes the file between key events, so that its return reveals a save. Steps are built first
 * and carried out in order by Run, with waits between an input and whatever depends on its effect.
 */
#include <algorithm>

#include "AppWindowFixture.h"
#include "model/Entities.h"
#include "model/Model.h"
#include "platform/Window.h"

namespace app::window_test {
namespace {

constexpr int32_t kKeyS = 'S';
constexpr int32_t kKeyO = 'O';
constexpr int32_t kEnterKey = 257;
constexpr int32_t kLeftCtrlKey = 341;

class AppWindowSave : public AppWindowTest {
 protected:
  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }
  // One wait serves both directions: true waits for a modal to appear, false for it to go.
  Step DialogOpen(bool open) {
    return WaitFor([this, open] { return Impl().gui.IsModalActive() == open; }, open ? "the dialog" : "no dialog");
  }
  size_t FaceCount() { return Impl().session.GetModel().GetRootEntities().GetFaces().size(); }
  // Ctrl with a letter, released the way a hand lets go: the letter, then Ctrl.
  void CtrlChord(int32_t key) {
    Key(key, platform::kModifierCtrl);
    KeyUp(kLeftCtrlKey);
  }
  // Types over the selected stem of the name field, which has the focus as the dialog opens, and confirms.
  std::vector<Step> EnterFileName(std::string name) {
    // The name is captured by value because the steps run after this function has returned. A
    // frame passes between typing and Enter, so the text is taken in before it is confirmed.
    return {Frames(3), Do([this, name] { Type(name); }), Frames(1), Do([this] { Key(kEnterKey); })};
  }
};

TEST_F(AppWindowSave, CtrlSAsksForANameAndFileOpenReadsTheProjectBack) {
  // The name typed is just "boxes"; the extension has to come from the save.
  const std::filesystem::path project = folder_ / "boxes.qrvl";
  std::vector<Step> steps{Settled(), Do([&] {
                            Impl().state.last_folder = folder_;
                            // Held in a local so the iterator found below stays valid. Looking the
                            // tool up by kind lets the test follow a changed shortcut.
                            const auto entries = Presentation().tool_entries;
                            auto rectangle = std::ranges::find(entries, tools::ToolKind::kRectangle,
                                                               &application::ToolEntryPresentation::kind);
                            ASSERT_NE(rectangle, entries.end());
                            Key(rectangle->shortcut[0]);
                          })};
  // Opposite corners of a rectangle 140 wide and 80 high. Both coordinates are captured by value,
  // since the loop is over before the steps run.
  for (auto [x, y] : {std::pair{420.0f, 336.0f}, std::pair{560.0f, 416.0f}}) {
    steps.push_back(Do([this, x, y] { MoveInView(x, y); }));
    steps.push_back(Frames(1));
    steps.push_back(Do([this, x, y] { ClickInView(x, y); }));
    steps.push_back(Frames(1));
  }
  steps.push_back(WaitFor([this] { return FaceCount() == 1; }, "the rectangle's face"));
  steps.push_back(Do([this] { CtrlChord(kKeyS); }));
  steps.push_back(DialogOpen(true));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] { SaveScreenshot("save_dialog"); }));
  std::ranges::move(EnterFileName("boxes"), std::back_inserter(steps));
  steps.push_back(WaitFor([&] { return std::filesystem::exists(project); }, "the saved project"));
  steps.push_back(DialogOpen(false));
  // With the document emptied, the face counted at the end can come only from the file.
  steps.push_back(Do([this] { ASSERT_TRUE(Impl().session.Apply(application::NewDocumentAction{}).has_value()); }));
  steps.push_back(WaitFor([this] { return !Impl().IsBusy() && FaceCount() == 0; }, "an empty document"));
  steps.push_back(Do([this] { CtrlChord(kKeyO); }));
  steps.push_back(DialogOpen(true));
  // Picking the project in the list puts its name in the name field; then the Open button.
  steps.push_back(Frames(3));
  steps.push_back(Do([this] { Click(340, 192); }));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] { SaveScreenshot("open_dialog"); }));
  steps.push_back(Do([this] { Click(688, 552); }));
  steps.push_back(
      WaitFor([&] { return !Impl().IsBusy() && Impl().session.GetDocumentPath() == project; }, "the reopened project"));
  steps.push_back(Do([this] { EXPECT_EQ(FaceCount(), 1u); }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

TEST_F(AppWindowSave, AHeldCtrlSSavesOnce) {
  const std::filesystem::path project = folder_ / "held.qrvl";
  const int exit_code =
      Run({}, {Settled(), Do([&] { ASSERT_TRUE(Impl().session.SaveAs(project).has_value()); }), Do([&] {
                 // Removing the file turns its existence into the sign of a new save.
                 std::filesystem::remove(project);
                 KeyDown(kKeyS, platform::kModifierCtrl);
               }),
               WaitFor([&] { return std::filesystem::exists(project); }, "the save"), Do([&] {
                 // A save of the repeats would bring the file back.
                 std::filesystem::remove(project);
                 // The key is not released between these, and the last argument marks them as
                 // repeats. The frames that follow give a wrong save time to show.
                 for (int repeat = 0; repeat < 5; ++repeat) KeyDown(kKeyS, platform::kModifierCtrl, true);
               }),
               Frames(5), Do([&] { KeyUp(kKeyS, platform::kModifierCtrl); }), Frames(3),
               Do([&] { EXPECT_FALSE(std::filesystem::exists(project)) << "a repeat saved again"; })});
  EXPECT_EQ(exit_code, 0);
}

}  // namespace
}  // namespace app::window_test
