// The Script Editor and Script Console in the real window: code typed into the editor, F5 asking for a name, saving
// and running it with the output in the console; the failing line marked; Shift+Enter walking statements; Ctrl+S
// saving only the script; and a quit with an unsaved script asking before the document's own checks.
#include <X11/keysym.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "AppWindowFixture.h"
#include "foundation/files/WholeFile.h"
#include "gui/theme/Theme.h"

namespace app::window_test {
namespace {

constexpr int32_t kScriptEnterKey = 257;
constexpr int32_t kScriptKeyS = 'S';
constexpr int32_t kScriptCtrlKey = 341;
constexpr int32_t kScriptShiftKey = 340;
constexpr char kUnsavedScriptPrompt[] = "Unsaved script##QuarvelScriptEditor";

ImGuiWindow* ScriptWindowNamed(std::string_view part) {
  for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    if (window->Active && std::string_view(window->Name).find(part) != std::string_view::npos) return window;
  }
  return nullptr;
}

class AppWindowScriptEditor : public AppWindowTest {
 protected:
  // The editor opens with the program (and with `file` when given); file dialogs start in the test's folder.
  void Remember(const std::filesystem::path& file = {}) {
    std::filesystem::create_directories(folder_ / "data");
    std::ofstream state(folder_ / "data" / "quarvel_gui.ini");
    state << "[QuarvelFileDialog][State]\nDirectory=" << folder_.string() << "\n\n";
    state << "[QuarvelScriptEditor][State]\nOpen=1\n";
    if (!file.empty()) state << "File=" << file.string() << "\n";
    state << "\n";
  }
  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }
  Step EditorShown() {
    return WaitFor([] { return ScriptWindowNamed("/##Code_") != nullptr; }, "the Script Editor");
  }
  // A click on the code's line (counted from 0), which gives the editor the keys and puts the cursor there.
  void ClickLine(int32_t line) {
    const ImGuiWindow* code = ScriptWindowNamed("/##Code_");
    ASSERT_NE(code, nullptr);
    const float y = code->Pos.y - code->Scroll.y + (static_cast<float>(line) + 0.5f) * LineHeight();
    Click(code->Pos.x + code->Size.x * 0.5f, y);
  }
  static float LineHeight() { return std::floor(gui::theme::Scaled(14.0f) * 1.3f); }
  // Pixels of the error colour in the line numbers of a line.
  int ErrorPixelsInGutter(int32_t line) {
    const ImGuiWindow* code = ScriptWindowNamed("/##Code_");
    if (code == nullptr) return 0;
    const uint32_t error = gui::theme::GetColor(gui::theme::Role::kError);
    const Rgb wanted{static_cast<int>((error >> 16) & 0xFF), static_cast<int>((error >> 8) & 0xFF),
                     static_cast<int>(error & 0xFF)};
    const int top = static_cast<int>(code->Pos.y - code->Scroll.y + static_cast<float>(line) * LineHeight());
    int count = 0;
    for (int y = top; y < top + static_cast<int>(LineHeight()); ++y) {
      for (int x = static_cast<int>(code->Pos.x); x < static_cast<int>(code->Pos.x) + 60; ++x) {
        const Rgb pixel = PixelAt(x, y);
        if (std::abs(pixel.r - wanted.r) + std::abs(pixel.g - wanted.g) + std::abs(pixel.b - wanted.b) < 60) ++count;
      }
    }
    return count;
  }
  // What the App adds to the frame's presentation about scripts.
  application::PresentationState Scripting() {
    application::PresentationState presentation;
    Impl().scripts.Present(presentation);
    return presentation;
  }
  // How much redder than green an empty stretch of the line's row is.
  int RowRedness(int32_t line) {
    const ImGuiWindow* code = ScriptWindowNamed("/##Code_");
    if (code == nullptr) return 0;
    const Rgb pixel =
        PixelAt(static_cast<int>(code->Pos.x + code->Size.x - 40.0f),
                static_cast<int>(code->Pos.y - code->Scroll.y + (static_cast<float>(line) + 0.5f) * LineHeight()));
    return pixel.r - pixel.g;
  }
  std::string Transcript() {
    const auto presentation = Scripting();
    return presentation.console_lines ? *presentation.console_lines : std::string();
  }
  // Each line typed, then Enter in the next frame.
  std::vector<Step> TypeLines(std::initializer_list<std::string> lines) {
    std::vector<Step> steps;
    for (const std::string& line : lines) {
      steps.push_back(Do([this, line] { Type(line); }));
      steps.push_back(Frames(1));
      steps.push_back(Do([this] { Key(kScriptEnterKey); }));
      steps.push_back(Frames(1));
    }
    return steps;
  }
  // Walks the pointer along the prompt's button row until the button is under it, then presses it.
  Step PressPromptButton(const char* label) {
    return [this, label, x = -1.0f]() mutable {
      ImGuiWindow* prompt = ScriptWindowNamed(kUnsavedScriptPrompt);
      if (prompt == nullptr) return false;
      if (ImGui::GetCurrentContext()->HoveredId == prompt->GetID(label)) {
        Click(x, PromptRow(prompt));
        return true;
      }
      x = x < 0 ? prompt->Pos.x + prompt->Size.x - 4.0f : x - 5.0f;
      if (x < prompt->Pos.x) {
        ADD_FAILURE() << "no button " << label;
        return true;
      }
      MoveTo(x, PromptRow(prompt));
      return false;
    };
  }
  static float PromptRow(const ImGuiWindow* prompt) {
    return prompt->Pos.y + prompt->Size.y - ImGui::GetStyle().WindowPadding.y - ImGui::GetFrameHeight() * 0.5f;
  }
};

TEST_F(AppWindowScriptEditor, F5AsksANameSavesAndRunsTheTypedCodeAndMarksTheFailingLine) {
  Remember();
  const std::filesystem::path saved = folder_ / "first.js";
  Run({}, {Settled(), EditorShown(), Frames(2), Do([this] { ClickLine(0); }), Frames(2),
           Sequence(TypeLines({"console.log('typed ' + (6 * 7));", "let a = 1;", "null.x;"})), Frames(2),
           Do([this] { SaveScreenshot("script_editor_typed"); }),
           // A real F5 from the keyboard: the untitled script asks for a name first.
           Do([this] { RealKey(XK_F5); }), WaitFor([this] { return Impl().gui.IsModalActive(); }, "the save dialog"),
           Frames(3), Do([this] { SaveScreenshot("script_editor_save_as"); }), Do([this] { Type("first"); }), Frames(1),
           Do([this] { Key(kScriptEnterKey); }),
           WaitFor([&] { return std::filesystem::exists(saved); }, "the saved script"),
           WaitFor([this] { return Transcript().find("typed 42") != std::string::npos; }, "the script's output"),
           WaitFor([this] { return Scripting().last_script_run.error_line.has_value(); }, "the run's error"), Frames(4),
           Do([&] {
             EXPECT_EQ(ReadFileToString(saved), "console.log('typed ' + (6 * 7));\nlet a = 1;\nnull.x;\n");
             EXPECT_EQ(Scripting().last_script_run.error_line, 3u);
             EXPECT_NE(ScriptWindowNamed("###Script Output"), nullptr) << "the output opened the console";
             SaveScreenshot("script_editor_console_output");
             // The console opened over the editor: a click on the editor's status line brings it to the front.
             const ImGuiWindow* code = ScriptWindowNamed("/##Code_");
             ASSERT_NE(code, nullptr);
             Click(code->Pos.x + 20.0f, code->Pos.y + code->Size.y + ImGui::GetFrameHeight() * 0.5f);
           }),
           Frames(3), Do([&] {
             EXPECT_GT(ErrorPixelsInGutter(2), 3) << "line 3's number in the error colour";
             EXPECT_EQ(ErrorPixelsInGutter(1), 0);
             EXPECT_GT(RowRedness(2), RowRedness(1) + 10) << "line 3's background tinted with the error colour";
             SaveScreenshot("script_editor_error_line_3");
           })});
}

TEST_F(AppWindowScriptEditor, ShiftEnterWalksThroughTheScriptStatementByStatement) {
  const std::filesystem::path script = folder_ / "walk.js";
  std::ofstream(script) << "console.log('one');\nconsole.log(\n  'two');\n\nconsole.log('three');\n";
  Remember(script);
  const auto shift_enter = [this] {
    KeyDown(kScriptShiftKey, platform::kModifierShift);
    Key(kScriptEnterKey, platform::kModifierShift);
    KeyUp(kScriptShiftKey);
  };
  Run({}, {Settled(), EditorShown(), Frames(2), Do([this] { ClickLine(0); }), Frames(2), Do(shift_enter), Frames(3),
           Do(shift_enter), Frames(3), Do(shift_enter), Frames(3), Do(shift_enter),
           WaitFor([this] { return Transcript().find("three") != std::string::npos; }, "the third statement's output"),
           Frames(3), Do([this] {
             const std::string transcript = Transcript();
             const size_t one = transcript.find("one\n");
             const size_t two = transcript.find("two\n");
             const size_t three = transcript.find("three\n");
             EXPECT_TRUE(one < two && two < three) << transcript;
             EXPECT_NE(transcript.find("> console.log(\n...   'two');"), std::string::npos) << transcript;
             EXPECT_EQ(ReadFileToString(folder_ / "walk.js"),
                       "console.log('one');\nconsole.log(\n  'two');\n\nconsole.log('three');\n")
                 << "Shift+Enter typed nothing";
             SaveScreenshot("script_editor_shift_enter");
           })});
}

// A quick hand on a slow frame: the line's characters and the Shift+Enter after them reach the window together, and
// the line runs whole.
TEST_F(AppWindowScriptEditor, ALineAndShiftEnterInOneFrameRunTheWholeLine) {
  Remember();
  Run({}, {Settled(), EditorShown(), Frames(2), Do([this] { ClickLine(0); }), Frames(2), Do([this] {
             const uint64_t frame = platform::FrameCount();
             RealType("console.log(6*7)");
             RealShiftKey(XK_Return);
             EXPECT_EQ(platform::FrameCount(), frame) << "the keys were sent across frames";
           }),
           WaitFor([this] { return Transcript().find("42\n") != std::string::npos; }, "the line's output"), Frames(3),
           Do([this] {
             const std::string transcript = Transcript();
             EXPECT_NE(transcript.find("> console.log(6*7)\n"), std::string::npos) << transcript;
             EXPECT_EQ(transcript.find("SyntaxError"), std::string::npos) << transcript;
           })});
}

// Enter chooses the palette's "Script Editor" entry and nothing else: the script it opens stays as saved.
TEST_F(AppWindowScriptEditor, ThePalettesEnterDoesNotReachTheScriptItOpens) {
  const std::filesystem::path script = folder_ / "myface.js";
  const std::string text = "console.log('face');\n";
  std::ofstream(script) << text;
  std::filesystem::create_directories(folder_ / "data");
  std::ofstream(folder_ / "data" / "quarvel_gui.ini")
      << "[QuarvelScriptEditor][State]\nOpen=0\nFile=" << script.string() << "\n\n";
  Run({}, {Settled(), OpenCommandPalette(), Frames(2), Do([this] { RealType("script editor"); }), Frames(3),
           Do([this] { RealKey(XK_Return); }), EditorShown(), Frames(5), Do([this] {
             SaveScreenshot("palette_opened_script_editor");
             // F5 saves a changed script before running it.
             RealKey(XK_F5);
           }),
           WaitFor([this] { return Transcript().find("face\n") != std::string::npos; }, "the script's output"),
           Do([&] { EXPECT_EQ(ReadFileToString(script), text) << "the Enter went into the script"; })});
}

TEST_F(AppWindowScriptEditor, CtrlSInTheEditorSavesOnlyTheScript) {
  const std::filesystem::path script = folder_ / "save.js";
  std::ofstream(script) << "let a = 1;\n";
  Remember(script);
  Run({},
      {Settled(), EditorShown(), Frames(2), Do([this] {
         // The document has changes of its own, which a Ctrl+S outside the editor would ask to save.
         AddFold();
       }),
       Frames(2), Do([this] { ClickLine(0); }), Frames(2), Do([this] { Type("// edited "); }), Frames(1), Do([this] {
         Key(kScriptKeyS, platform::kModifierCtrl);
         KeyUp(kScriptCtrlKey);
       }),
       WaitFor([&] { return ReadFileToString(script).ends_with("// edited \n"); }, "the saved script"), Frames(5),
       Do([this] {
         EXPECT_FALSE(Impl().gui.IsModalActive()) << "no project save dialog";
         EXPECT_TRUE(Presentation().modified) << "the project stays unsaved";
         EXPECT_EQ(ReadFileToString(folder_ / "save.js"), "let a = 1;// edited \n");
         SaveScreenshot("script_editor_ctrl_s");
       })});
}

TEST_F(AppWindowScriptEditor, QuittingWithAnUnsavedScriptAsksAndDontSaveGoesOnToTheDocumentsChecks) {
  const std::filesystem::path script = folder_ / "quit.js";
  std::ofstream(script) << "let a = 1;\n";
  Remember(script);
  auto driver = xtest::XTestDriver::Open();
  ASSERT_TRUE(driver.has_value()) << driver.error();
  Run({}, {Settled(), EditorShown(), Frames(2), Do([this] { AddFold(); }), Frames(2), Do([this] { ClickLine(0); }),
           Frames(2), Do([this] { Type("x"); }), Frames(2),
           Do([&] { EXPECT_TRUE(driver->RequestClose(Impl().window_title)); }),
           WaitFor([] { return ScriptWindowNamed(kUnsavedScriptPrompt) != nullptr; }, "the script's prompt"), Frames(3),
           Do([this] {
             EXPECT_FALSE(Impl().save_workflow.IsQuitPending()) << "the script asks first";
             SaveScreenshot("script_editor_quit_prompt");
           }),
           PressPromptButton("Don't Save"),
           WaitFor([this] { return Impl().save_workflow.IsQuitPending(); }, "the document's own question"),
           WaitFor([this] { return Impl().gui.IsModalActive(); }, "the unsaved-changes prompt"), Frames(3), Do([&] {
             SaveScreenshot("script_editor_quit_goes_on");
             EXPECT_EQ(ReadFileToString(script), "let a = 1;\n") << "Don't Save keeps the file as it was";
           })});
}

}  // namespace
}  // namespace app::window_test
