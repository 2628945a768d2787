// The 3D Text dialog in the real window: "Place" builds the lettering that a click in the view puts down, and
// "Edit 3D Text" rebuilds the selected text from new wording in one undoable step.
#include <X11/keysym.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <vector>

#include "AppWindowFixture.h"
#include "application/text3d/Text3d.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Entities.h"
#include "model/Model.h"
#include "platform/Window.h"
#include "tools/Selection.h"
#include "tools/ToolKind.h"

namespace app::window_test {
namespace {

// Key takes these letters as character codes, while RealKey further down takes X11 keysyms, so the
// two kinds of constant are not interchangeable.
constexpr int32_t kLetterA = 'A';
constexpr int32_t kLetterZ = 'Z';
// Every Ctrl chord in these tests is followed by a KeyUp of this key, so that Ctrl does not stay
// down for the input that comes next.
constexpr int32_t kHeldCtrl = 341;

// The dialog's primary button stands left of "Cancel" at the end of its last row; both are 110 pixels wide.
ImVec2 PrimaryButton() {
  // Found by its window name, so a renamed dialog yields the zero point instead of a button. The
  // result is in interface units and callers multiply it by Scale().
  const ImGuiWindow* dialog = ImGui::FindWindowByName("3D Text");
  if (dialog == nullptr) return {};
  const ImGuiStyle& style = ImGui::GetStyle();
  // From the right edge inwards: padding, the whole of Cancel (110), the gap, then half of this
  // button (55). With a 400 wide dialog and 8 for both padding and spacing, the middle lies 400 -
  // 8 - 110 - 8 - 55 = 219 from the left edge.
  return {dialog->Pos.x + dialog->Size.x - style.WindowPadding.x - 110 - style.ItemSpacing.x - 55,
          dialog->Pos.y + dialog->Size.y - style.WindowPadding.y - ImGui::GetFrameHeight() * 0.5f};
}

class AppWindowText3d : public AppWindowTest {
 protected:
  static float Scale() { return platform::PixelScale(); }
  // Takes interface units, whereas Click wants window pixels: at a scale of 2, {100, 50} is
  // clicked at 200, 100. MoveTo has no such wrapper here, so its callers scale by hand.
  void ClickAt(ImVec2 point) { Click(point.x * Scale(), point.y * Scale()); }

  std::vector<model::ComponentInstance> Instances() {
    return Impl().session.GetModel().GetRootEntities().GetInstances();
  }
  // Empty unless the model's root holds exactly one instance and its definition carries text
  // parameters. An empty optional never equals a string, so the waits comparing this with a
  // wording go on until the single text is there.
  std::optional<std::string> StoredText() {
    const std::vector<model::ComponentInstance> instances = Instances();
    if (instances.size() != 1) return std::nullopt;
    const auto parameters = application::ReadText3dParameters(instances[0].GetDefinition());
    return parameters ? std::optional(parameters->text) : std::nullopt;
  }
  // Waits for the layout to settle as well as for the modal state, because PrimaryButton() reads
  // the dialog's current position and size.
  Step DialogOpen(bool open) {
    return WaitFor([this, open] { return Impl().gui.IsModalActive() == open && Impl().gui.IsSettled(); },
                   open ? "the 3D Text dialog" : "the dialog to close");
  }
  // Ctrl+A over the wording, then the new wording.
  std::vector<Step> ReplaceWording(const std::string& text) {
    // The wording is captured by value: these steps run long after this call has returned, when a
    // reference to the argument would dangle.
    return {Do([this] { Key(kLetterA, platform::kModifierCtrl); }),
            Frames(1),
            Do([this] { KeyUp(kHeldCtrl); }),
            Frames(1),
            Do([this, text] { Type(text); }),
            Frames(2)};
  }
};

TEST_F(AppWindowText3d, PlacesATextAndRebuildsItFromNewWording) {
  // Nothing happens while the steps are being collected; the lambdas run in order once Run()
  // receives the list, so each one reads the state its predecessors left.
  std::vector<Step> steps{Frames(3), Do([this] { Impl().gui.RequestCommandRun("edit.text_3d.add"); }),
                          DialogOpen(true)};
  for (Step& step : ReplaceWording("Quay")) steps.push_back(std::move(step));
  const std::vector<Step> place{
      Do([this] { SaveScreenshot("text-3d-place"); }),
      Do([this] { MoveTo(PrimaryButton().x * Scale(), PrimaryButton().y * Scale()); }), Frames(2),
      Do([this] { ClickAt(PrimaryButton()); }), DialogOpen(false),
      // The lettering follows the pointer until a click in the view puts it down.
      Do([this] {
        // The view's rectangle is read inside the step, when the dialog has closed, and not while
        // the list is built, when there may be no layout yet.
        const auto view = Impl().gui.ViewportRect();
        ASSERT_TRUE(view.has_value());
        MoveTo((view->x + view->width * 0.5f) * Scale(), (view->y + view->height * 0.5f) * Scale());
      }),
      Frames(3), Do([this] {
        const auto view = Impl().gui.ViewportRect();
        // The click lands 4 units right of and below the hovered point: in a view starting at x =
        // 200 and 800 wide, the pointer hovers at 600 and clicks at 604.
        ClickAt({view->x + view->width * 0.5f + 4, view->y + view->height * 0.5f + 4});
      }),
      WaitFor([this] { return StoredText() == "Quay"; }, "the placed text"), Do([this] {
        // Indexing the first instance relies on the wait just before, which passes only with
        // exactly one. The edit command then finds that instance as the whole selection.
        const std::vector<model::DrawingElement> text{Instances()[0]};
        ASSERT_TRUE(Impl().session.GetSelection().Apply(text, tools::SelectionMode::kReplace).has_value());
      }),
      Frames(2), Do([this] { Impl().gui.RequestCommandRun("edit.text_3d.edit"); }), DialogOpen(true)};
  steps.insert(steps.end(), place.begin(), place.end());
  // The field now starts with "Quay", so the select-all in ReplaceWording matters: without it the
  // stored text would not become exactly "Dock".
  for (Step& step : ReplaceWording("Dock")) steps.push_back(std::move(step));
  const std::vector<Step> apply{Do([this] { SaveScreenshot("text-3d-edit"); }),
                                Do([this] { MoveTo(PrimaryButton().x * Scale(), PrimaryButton().y * Scale()); }),
                                Frames(2),
                                Do([this] { ClickAt(PrimaryButton()); }),
                                WaitFor([this] { return StoredText() == "Dock"; }, "the rebuilt text"),
                                Frames(2),
                                Do([this] {
                                  // Pressed once only: the following wait for "Quay" passes only
                                  // if a single undo takes back the whole rebuild and leaves one
                                  // instance.
                                  Key(kLetterZ, platform::kModifierCtrl);
                                  KeyUp(kHeldCtrl);
                                }),
                                WaitFor([this] { return StoredText() == "Quay"; }, "the undone rebuild")};
  steps.insert(steps.end(), apply.begin(), apply.end());
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

// The dialog opens with the keys in its wording: Escape cancels from there, and Enter places what was typed.
TEST_F(AppWindowText3d, EscapeAndEnterAnswerTheDialogFromItsTextField) {
  // ImGui keeps the state of the last edited text field after it loses focus, so its ID alone
  // proves nothing. Matching it with the active item shows the field has the keys now, and the
  // zero check rules out two unset IDs being equal.
  const auto editing_text = [] {
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    return context.ActiveId != 0 && context.ActiveId == context.InputTextState.ID;
  };
  std::vector<Step> steps{Frames(3),
                          Do([this] { Impl().gui.RequestCommandRun("edit.text_3d.add"); }),
                          DialogOpen(true),
                          WaitFor(editing_text, "the wording's field"),
                          Do([this] { RealKey(XK_Escape); }),
                          DialogOpen(false),
                          Do([this] { EXPECT_TRUE(Instances().empty()); }),
                          Do([this] { Impl().gui.RequestCommandRun("edit.text_3d.add"); }),
                          DialogOpen(true),
                          WaitFor(editing_text, "the wording's field")};
  // The dialog was cancelled and opened anew, so this also covers typing after an Escape.
  for (Step& step : ReplaceWording("Quay")) steps.push_back(std::move(step));
  const std::vector<Step> place{
      Do([editing_text] { ASSERT_TRUE(editing_text()); }),
      Do([this] { RealKey(XK_Return); }),
      DialogOpen(false),
      WaitFor([this] { return Impl().session.GetActiveToolKind() == tools::ToolKind::kPaste; },
              "the lettering to place"),
      Do([this] {
        // Reached only once the paste tool is active; a closed dialog alone would not tell Enter
        // from a cancel.
        const auto view = Impl().gui.ViewportRect();
        ASSERT_TRUE(view.has_value());
        MoveTo((view->x + view->width * 0.5f) * Scale(), (view->y + view->height * 0.5f) * Scale());
      }),
      Frames(3),
      Do([this] {
        const auto view = Impl().gui.ViewportRect();
        ClickAt({view->x + view->width * 0.5f + 4, view->y + view->height * 0.5f + 4});
      }),
      WaitFor([this] { return StoredText() == "Quay"; }, "the placed text")};
  steps.insert(steps.end(), place.begin(), place.end());
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

}  // namespace
}  // namespace app::window_test
