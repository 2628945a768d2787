/*
 * Runs whole file dialogs in a test window, from request to result, with simulated keys and
 * clicks. A test opens a request with OpenDialog, types a name with Confirm or presses a key, and
 * takes the outcome with ChosenPath. A dialog that closes leaves one result, and no new request is
 * accepted while it waits, so a round has to take it before the next can start. Remembered folder,
 * size, view modes and bookmarks live in the dialogs object and pass through Dear ImGui's settings
 * text, which some tests load and save directly.
 */
#include <imgui.h>
#include <imgui_internal.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <fstream>

#include "FileDialogsTestFrame.h"
#include "foundation/image/PngEncode.h"
#include "gui/FileDialogs.h"

namespace gui {
namespace {

class FileDialogsInteraction : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ =
        std::filesystem::path(::testing::TempDir()) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "Sub");
    // Registering puts the dialogs' entry into Dear ImGui's settings; without it, loading or
    // saving them would skip the remembered state.
    dialogs_.RegisterSettingsHandler();
    frame_.SetDraw([this] { dialogs_.Draw(); });
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  void Touch(const std::filesystem::path& name) { std::ofstream(root_ / name) << "data"; }

  // Opens the dialog and lets the file-name field take the keyboard focus.
  void OpenDialog(FileDialogRequest request) {
    // A fatal assertion here ends only this helper; the test itself goes on.
    ASSERT_TRUE(dialogs_.Open(std::move(request)));
    frame_.Frames(3);
    ASSERT_TRUE(dialogs_.IsOpen());
  }

  // Replaces the whole file name and presses Enter.
  void Confirm(std::string_view name) {
    // Selecting everything matters because the field opens with just the stem selected, and typing
    // would keep the suggested extension.
    frame_.PressKey(GLFW_KEY_A, true);
    frame_.Type(name);
    frame_.PressKey(GLFW_KEY_ENTER);
  }

  std::optional<std::filesystem::path> ChosenPath() {
    std::optional<FileDialogResult> result = dialogs_.TakeResult();
    // A cancelled dialog and a missing result both return nullopt; this expectation tells them
    // apart.
    EXPECT_TRUE(result.has_value());
    return result ? result->path : std::nullopt;
  }

  static ImGuiWindow* Window(const char* name) { return ImGui::FindWindowByName(name); }

  // The replace prompt's buttons are right-aligned, "Replace" before "Cancel", each at least 110 pixels wide.
  void ClickReplace() {
    ImGuiWindow* prompt = Window("Replace file?##QuarvelReplaceFile");
    ASSERT_NE(prompt, nullptr);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float y = prompt->Pos.y + prompt->Size.y - style.WindowPadding.y - 0.5f * ImGui::GetFrameHeight();
    // Counting from the right edge: padding, the 110 of Cancel, the spacing, then half of Replace.
    // With a padding and spacing of 8 that is 181 pixels.
    const float x = prompt->Pos.x + prompt->Size.x - style.WindowPadding.x - 110 - style.ItemSpacing.x - 55;
    frame_.Click({x, y});
  }

  // Declared first, so it is destroyed after dialogs_, whose destructor still has to take its
  // settings handler out of Dear ImGui.
  testing::TestFrame frame_;
  FileDialogs dialogs_;
  std::filesystem::path root_;
};

TEST_F(FileDialogsInteraction, TypedNamesGetTheDefaultExtensionOnlyWhenTheyHaveNone) {
  struct Case {
    const char* typed;
    const char* chosen;
  };
  for (const Case& c : {Case{"notes", "notes.js"}, Case{"notes.txt", "notes.txt"}}) {
    OpenDialog({.kind = FileDialogKind::kSaveScript, .directory = root_, .defaultName = "untitled.js"});
    Confirm(c.typed);
    EXPECT_FALSE(dialogs_.IsOpen());
    // Peeking leaves the result in place, so this must come before ChosenPath, which takes it.
    EXPECT_EQ(dialogs_.PeekResultKind(), FileDialogKind::kSaveScript);
    EXPECT_EQ(ChosenPath(), root_ / c.chosen);
  }
}

TEST_F(FileDialogsInteraction, ExportsTakeTheExtensionOfTheSelectedFilter) {
  struct Case {
    FileDialogRequest request;
    const char* chosen;
  };
  // The suggested name picks the filter, and the filter picks the extension: "Untitled.jpg" gives
  // "render.jpg" although the kind's default is ".png". A plugin export without a filter adds
  // nothing, while "Mesh{.obj}" adds ".obj".
  const Case cases[] = {
      {{.kind = FileDialogKind::kExportImage, .directory = root_, .defaultName = "Untitled.jpg"}, "render.jpg"},
      {{.kind = FileDialogKind::kExportImage, .directory = root_, .defaultName = "Untitled.png"}, "render.png"},
      {{.kind = FileDialogKind::kExportGltf, .directory = root_, .defaultName = "Untitled.glb"}, "render.glb"},
      {{.kind = FileDialogKind::kPluginExport, .directory = root_, .defaultName = "x", .title = "Out"}, "render"},
      {{.kind = FileDialogKind::kPluginSave,
        .directory = root_,
        .defaultName = "x",
        .title = "Out",
        .filter = "Mesh{.obj}"},
       "render.obj"},
  };
  for (const Case& c : cases) {
    OpenDialog(c.request);
    Confirm("render");
    EXPECT_EQ(ChosenPath(), root_ / c.chosen);
  }
}

TEST_F(FileDialogsInteraction, ConfirmingAFolderEntersItAndTheDialogStaysOpen) {
  OpenDialog({.kind = FileDialogKind::kSaveProject, .directory = root_, .defaultName = "house.qrvl"});
  // "Sub" names an existing folder, so it is entered instead of becoming "Sub.qrvl".
  Confirm("Sub");
  EXPECT_TRUE(dialogs_.IsOpen());
  EXPECT_FALSE(dialogs_.PeekResultKind());
  // The emptied name field takes the keyboard focus again.
  frame_.Frames(2);
  frame_.Type("house");
  frame_.PressKey(GLFW_KEY_ENTER);
  EXPECT_EQ(ChosenPath(), root_ / "Sub" / "house.qrvl");
}

TEST_F(FileDialogsInteraction, ReplacingAnExistingFileIsAskedForWhereTheKindSaysSo) {
  Touch("movie.gif");
  Touch("house.qrvl");
  OpenDialog({.kind = FileDialogKind::kSaveProject, .directory = root_, .defaultName = "x.qrvl"});
  Confirm("house");
  // The existing project is chosen without a prompt, since this kind has confirmOverwrite off.
  EXPECT_EQ(ChosenPath(), root_ / "house.qrvl");

  OpenDialog({.kind = FileDialogKind::kExportAnimation, .directory = root_, .defaultName = "x.gif"});
  // "movie" gets its extension before the check for an existing file; without it nothing would be
  // found and no prompt shown.
  Confirm("movie");
  ASSERT_TRUE(dialogs_.IsOpen());
  frame_.Frames(2);
  const ImGuiWindow* prompt = Window("Replace file?##QuarvelReplaceFile");
  const ImGuiWindow* dialog = Window("Export animation##QuarvelFilePicker");
  ASSERT_TRUE(prompt != nullptr && dialog != nullptr);
  EXPECT_TRUE(prompt->Active);
  // Centred on the file dialog from its first frame.
  EXPECT_NEAR(prompt->Pos.x + 0.5f * prompt->Size.x, dialog->Pos.x + 0.5f * dialog->Size.x, 1.0f);
  EXPECT_NEAR(prompt->Pos.y + 0.5f * prompt->Size.y, dialog->Pos.y + 0.5f * dialog->Size.y, 1.0f);

  // Escape answers the prompt only; the browser stays, with the name still in its field.
  frame_.PressKey(GLFW_KEY_ESCAPE);
  frame_.Frames(2);
  EXPECT_TRUE(dialogs_.IsOpen());
  // Dear ImGui keeps a window's object after it stops being drawn, so Active, not a null pointer,
  // tells that the prompt is gone.
  EXPECT_FALSE(Window("Replace file?##QuarvelReplaceFile")->Active);
  frame_.PressKey(GLFW_KEY_ENTER);
  frame_.Frames(2);
  ASSERT_TRUE(dialogs_.IsOpen());

  ClickReplace();
  EXPECT_FALSE(dialogs_.IsOpen());
  EXPECT_EQ(ChosenPath(), root_ / "movie.gif");
}

TEST_F(FileDialogsInteraction, RequestsAreRefusedWhileADialogIsOpenOrAResultWaits) {
  OpenDialog({.kind = FileDialogKind::kOpenModel, .directory = root_, .defaultName = "a.qrvl"});
  EXPECT_FALSE(dialogs_.Open({.kind = FileDialogKind::kRunScript}));
  frame_.Frames(1);
  EXPECT_NE(Window("Open model##QuarvelFilePicker"), nullptr);
  EXPECT_EQ(Window("Run script##QuarvelFilePicker"), nullptr);

  frame_.PressKey(GLFW_KEY_ESCAPE);
  EXPECT_FALSE(dialogs_.IsOpen());
  EXPECT_EQ(dialogs_.PeekResultKind(), FileDialogKind::kOpenModel);
  // The dialog has closed, but its untaken result blocks the next request just as an open dialog
  // does.
  EXPECT_FALSE(dialogs_.Open({.kind = FileDialogKind::kRunScript}));
  const std::optional<FileDialogResult> cancelled = dialogs_.TakeResult();
  ASSERT_TRUE(cancelled);
  EXPECT_FALSE(cancelled->path);
  EXPECT_FALSE(dialogs_.TakeResult());
  EXPECT_TRUE(dialogs_.Open({.kind = FileDialogKind::kRunScript}));

  // Reset drops an open dialog without leaving a result, unlike Escape.
  dialogs_.Reset();
  EXPECT_FALSE(dialogs_.IsOpen());
  EXPECT_FALSE(dialogs_.PeekResultKind());
}

TEST_F(FileDialogsInteraction, APopupClosedFromOutsideEndsTheDialogWithoutAPath) {
  OpenDialog({.kind = FileDialogKind::kOpenModel, .directory = root_, .defaultName = "a.qrvl"});
  // Level 0 closes the whole popup stack before the dialogs draw, so Draw finds its popup gone
  // without any choice made in it.
  frame_.SetDraw([this] {
    ImGui::ClosePopupToLevel(0, false);
    dialogs_.Draw();
  });
  frame_.Frames(1);
  EXPECT_FALSE(dialogs_.IsOpen());
  EXPECT_EQ(ChosenPath(), std::nullopt);
}

TEST_F(FileDialogsInteraction, ASuccessfulDialogRemembersItsFolderAndACancelledOneDoesNot) {
  OpenDialog({.kind = FileDialogKind::kSaveProject, .directory = root_ / "Sub", .defaultName = "a.qrvl"});
  Confirm("first");
  EXPECT_EQ(ChosenPath(), root_ / "Sub" / "first.qrvl");

  OpenDialog({.kind = FileDialogKind::kSaveProject, .directory = root_, .defaultName = "a.qrvl"});
  // This dialog was in root_, so if cancelling stored its folder, "second" below would land there
  // instead of in "Sub".
  frame_.PressKey(GLFW_KEY_ESCAPE);
  EXPECT_EQ(ChosenPath(), std::nullopt);

  OpenDialog({.kind = FileDialogKind::kSaveProject, .directory = root_ / "missing", .defaultName = "a.qrvl"});
  Confirm("second");
  EXPECT_EQ(ChosenPath(), root_ / "Sub" / "second.qrvl");
  EXPECT_NE(std::string(ImGui::SaveIniSettingsToMemory()).find("Directory=" + (root_ / "Sub").string() + "\n"),
            std::string::npos);
}

TEST_F(FileDialogsInteraction, AFolderOrNameHoldingANulIsNotOffered) {
  using namespace std::string_literals;
  OpenDialog({.kind = FileDialogKind::kSaveProject, .directory = root_ / "Sub", .defaultName = "a.qrvl"});
  Confirm("first");
  EXPECT_EQ(ChosenPath(), root_ / "Sub" / "first.qrvl");

  // The file calls would stop at the NUL: the dialog starts in its remembered folder instead.
  OpenDialog({.kind = FileDialogKind::kSaveProject,
              .directory = (root_ / "Sub").string() + "\0/elsewhere"s,
              .defaultName = "b.qrvl"});
  // Enter straight away accepts the suggested name, so only the folder is under test.
  frame_.PressKey(GLFW_KEY_ENTER);
  EXPECT_EQ(ChosenPath(), root_ / "Sub" / "b.qrvl");

  // A name holding a NUL is not offered, so Enter chooses nothing.
  OpenDialog({.kind = FileDialogKind::kSaveProject, .directory = root_, .defaultName = "evil.txt\0.qrvl"s});
  frame_.PressKey(GLFW_KEY_ENTER);
  EXPECT_TRUE(dialogs_.IsOpen());
  frame_.PressKey(GLFW_KEY_ESCAPE);
  EXPECT_EQ(ChosenPath(), std::nullopt);
}

TEST_F(FileDialogsInteraction, AFolderWhoseNameBreaksTheLineIsRememberedWithoutForgingAnEntry) {
  const std::filesystem::path forging = root_ / "a\nBookmark=/b";
  std::filesystem::create_directories(forging);
  OpenDialog({.kind = FileDialogKind::kSaveProject, .directory = forging, .defaultName = "a.qrvl"});
  Confirm("first");
  EXPECT_EQ(ChosenPath(), forging / "first.qrvl");

  const std::string saved = ImGui::SaveIniSettingsToMemory();
  EXPECT_EQ(saved.find("\nBookmark=/b"), std::string::npos) << saved;
  ImGui::LoadIniSettingsFromMemory(saved.c_str());
  // A forged bookmark would have been read on loading and written as an extra line on this second
  // save.
  EXPECT_EQ(ImGui::SaveIniSettingsToMemory(), saved) << "no bookmark read back";
  // The missing folder forces the fallback, which shows that the escaped line was read back as the
  // same folder.
  OpenDialog({.kind = FileDialogKind::kSaveProject, .directory = root_ / "missing", .defaultName = "a.qrvl"});
  Confirm("second");
  EXPECT_EQ(ChosenPath(), forging / "second.qrvl");
}

TEST_F(FileDialogsInteraction, TheStateEntrySizesTheDialogAndPicksViewModes) {
  const std::string bookmark = (root_ / "Sub").string();
  const std::string state =
      "[QuarvelFileDialog][Other]\nSize=300,300\n\n[QuarvelFileDialog][State]\nSize=900,600\n"
      "Bookmark=" +
      bookmark + "\nImageView=List\nFileView=Thumbnails\nSize=big\n\n";
  // The "Other" entry and the unreadable "Size=big" must both be passed over, so 900 by 600
  // stands.
  ImGui::LoadIniSettingsFromMemory(state.c_str());

  OpenDialog({.kind = FileDialogKind::kOpenModel, .directory = root_});
  const ImGuiWindow* dialog = Window("Open model##QuarvelFilePicker");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Size.x, 900);
  EXPECT_EQ(dialog->Size.y, 600);
  frame_.PressKey(GLFW_KEY_ESCAPE);
  ASSERT_TRUE(dialogs_.TakeResult());

  // The cancelled dialog left no folder, so there is no Directory line. The comparison runs to the
  // end of the text, so this entry must be the last one in it.
  EXPECT_EQ(
      std::string(ImGui::SaveIniSettingsToMemory())
          .substr(std::string(ImGui::SaveIniSettingsToMemory()).find("[QuarvelFileDialog]")),
      "[QuarvelFileDialog][State]\nSize=900,600\nBookmark=" + bookmark + "\nImageView=List\nFileView=Thumbnails\n\n");
}

TEST_F(FileDialogsInteraction, TheFirstDialogOpensAt800By520AndAResizeIsKept) {
  OpenDialog({.kind = FileDialogKind::kRunScript, .directory = root_});
  ImGuiWindow* dialog = Window("Run script##QuarvelFilePicker");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Size.x, 800);
  EXPECT_EQ(dialog->Size.y, 520);
  EXPECT_EQ(dialog->Pos.x, (testing::TestFrame::kWidth - 800) / 2);
  // The size is kept even though Escape cancels the dialog, unlike the folder.
  ImGui::SetWindowSize(dialog, {700, 450});
  frame_.PressKey(GLFW_KEY_ESCAPE);
  ASSERT_TRUE(dialogs_.TakeResult());

  // Another kind has another window name, so its size must come from the dialogs' memory, not from
  // that window's own past.
  OpenDialog({.kind = FileDialogKind::kOpenScript, .directory = root_});
  dialog = Window("Open script##QuarvelFilePicker");
  EXPECT_EQ(dialog->Size.x, 700);
  EXPECT_EQ(dialog->Size.y, 450);
}

TEST_F(FileDialogsInteraction, AFileNamedInInvalidUtf8IsListedAndChosenByItsOwnName) {
  const std::string broken = "scan\xFF.png";
  Touch(broken);
  Touch("b.png");
  OpenDialog({.kind = FileDialogKind::kChooseTexture, .directory = root_, .defaultName = "x"});
  frame_.Frames(2);

  const image::ImageBitmap drawn = frame_.ReadBack();
  const auto png = image::EncodePng(drawn);
  ASSERT_TRUE(png);
  // Goes beside root_, not into it, so the picture outlasts TearDown.
  std::ofstream(std::filesystem::path(::testing::TempDir()) / "FileDialogOpen.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  // The dialog's middle is drawn over the dimmed grey backdrop.
  const size_t middle =
      (size_t{testing::TestFrame::kHeight / 2} * testing::TestFrame::kWidth + testing::TestFrame::kWidth / 2) * 4;
  // The index counts four bytes a pixel, so it points at the first channel of the centre pixel.
  EXPECT_NE(drawn.pixels[middle], 127);

  // The typed text is the shown name, with U+FFFD for 0xFF; the result must be the name on disk.
  Confirm("scan\xEF\xBF\xBD.png");
  EXPECT_EQ(ChosenPath(), root_ / broken);
}

TEST_F(FileDialogsInteraction, TheStateEntryGoesWithTheDialogsThatRegisteredItLast) {
  {
    // dialogs_ registered in SetUp, so this is a second registration, and its end removes the
    // entry although dialogs_ lives on.
    FileDialogs later;
    later.RegisterSettingsHandler();
    ASSERT_NE(ImGui::FindSettingsHandler("QuarvelFileDialog"), nullptr);
  }
  EXPECT_EQ(ImGui::FindSettingsHandler("QuarvelFileDialog"), nullptr);
  EXPECT_EQ(std::string(ImGui::SaveIniSettingsToMemory()).find("QuarvelFileDialog"), std::string::npos);
}

}  // namespace
}  // namespace gui
