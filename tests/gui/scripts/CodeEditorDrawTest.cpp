// The code editor in frames: typed text and keys reach it only while it has the keys, text typed in a frame goes
// in before the frame's Enter, and the editing keys, clipboard and find work through the keyboard.
#include <gtest/gtest.h>
#include <imgui.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <string>

#include "HeadlessImGuiTest.h"
#include "editor/detail/CodeEditor.h"

namespace gui::detail {
namespace {

// The clipboard callbacks receive ClipboardUserData as their user pointer, so copy and paste in
// these tests go through clipboard_ and leave the system clipboard alone.
class CodeEditorFrames : public gui_test::HeadlessImGuiTest {
 protected:
  void SetUp() override {
    HeadlessImGuiTest::SetUp();
    ImGui::GetIO().SetClipboardTextFn = [](void* user, const char* text) { *static_cast<std::string*>(user) = text; };
    ImGui::GetIO().GetClipboardTextFn = [](void* user) { return static_cast<std::string*>(user)->c_str(); };
    ImGui::GetIO().ClipboardUserData = &clipboard_;
  }
  // Runs two frames: the first carries the key, the text and the modifiers, the second has no
  // input. The empty frame lets the key go up, so the same key in the next call counts as a fresh
  // press, and it gives the editor a frame to show the result.
  void Draw(int key = -1, std::string_view text = {}, bool ctrl = false, bool shift = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyCtrl = ctrl;
    io.KeyShift = shift;
    Frame(
        [this](std::vector<application::Action>&) {
          ImGui::SetNextWindowPos({0, 0});
          ImGui::SetNextWindowSize({800, 600});
          ImGui::Begin("Host");
          editor_.Draw("##Code", -1.0f, -1.0f, ImGui::GetFont(), 13.0f, 0);
          ImGui::End();
        },
        key, text);
    // Ctrl and Shift have to be off before the second frame, or they would stay held into later
    // calls.
    io.KeyCtrl = io.KeyShift = false;
    Frame([this](std::vector<application::Action>&) {
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize({800, 600});
      ImGui::Begin("Host");
      editor_.Draw("##Code", -1.0f, -1.0f, ImGui::GetFont(), 13.0f, 0);
      ImGui::End();
    });
  }
  CodeEditor editor_;
  std::string clipboard_;
};

TEST_F(CodeEditorFrames, KeysAndTextReachTheEditorOnlyWhileItHasTheKeys) {
  Draw(-1, "ignored");
  EXPECT_EQ(editor_.GetText(), "");
  editor_.RequestFocus();
  Draw();
  ASSERT_TRUE(editor_.Focused());
  Draw(GLFW_KEY_ENTER, "let a");
  EXPECT_EQ(editor_.GetText(), "let a\n") << "the text before the Enter";
  // Backspace takes away the line feed of the Enter and puts the cursor back at the end of "let
  // a", so Shift+Home selects the whole line.
  Draw(GLFW_KEY_BACKSPACE);
  Draw(GLFW_KEY_HOME, "", false, true);
  EXPECT_EQ(editor_.SelectedText(), "let a");
  Draw(GLFW_KEY_C, "", true);
  EXPECT_EQ(clipboard_, "let a");
  Draw(GLFW_KEY_END);
  Draw(GLFW_KEY_V, "", true);
  EXPECT_EQ(editor_.GetText(), "let alet a");
  // One Ctrl+Z takes back the paste and nothing typed before it, so a paste is an undo step of its
  // own. With Shift the same key redoes it.
  Draw(GLFW_KEY_Z, "", true);
  EXPECT_EQ(editor_.GetText(), "let a");
  Draw(GLFW_KEY_Z, "", true, true);
  EXPECT_EQ(editor_.GetText(), "let alet a");
  Draw(GLFW_KEY_A, "", true);
  Draw(GLFW_KEY_TAB);
  EXPECT_EQ(editor_.GetText(), "  let alet a") << "Tab indents a selection instead of replacing it";
}

TEST_F(CodeEditorFrames, CtrlFFindsWithEnterAndF3AndCanMatchCase) {
  editor_.SetText("Alpha alpha\nALPHA");
  editor_.RequestFocus();
  Draw();
  Draw(GLFW_KEY_F, "", true);
  // The find field takes the keys a frame after it shows.
  Draw();
  Draw(-1, "alpha");
  Draw(GLFW_KEY_ENTER);
  ASSERT_TRUE(editor_.Selection());
  EXPECT_EQ(editor_.Selection()->first, (TextPosition{0, 0}));
  // Without regard to case the matches start at {0, 0}, {0, 6} and {1, 0}. Each F3 goes on from
  // the current selection, and Shift+F3 walks back from the third match to the second.
  Draw(GLFW_KEY_F3);
  EXPECT_EQ(editor_.Selection()->first, (TextPosition{0, 6}));
  Draw(GLFW_KEY_F3);
  EXPECT_EQ(editor_.Selection()->first, (TextPosition{1, 0}));
  Draw(GLFW_KEY_F3, "", false, true);
  EXPECT_EQ(editor_.Selection()->first, (TextPosition{0, 6}));
  EXPECT_EQ(editor_.GetText(), "Alpha alpha\nALPHA") << "find typed nothing into the code";
}

}  // namespace
}  // namespace gui::detail
