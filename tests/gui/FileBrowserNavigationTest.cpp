/*
 * Drives the file browser with simulated keys and clicks through frames of a test window and
 * checks its folder, history, bookmarks, list and result. SetUp makes a small tree, has the
 * browser drawn in every frame until done_ is set, and opens it with the image filter first and
 * "x.png" as the name. After that a test sends input through frame_ and reads the outcome from
 * browser_.
 */
#include <imgui.h>
#include <imgui_internal.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <fstream>

#include "FileDialogsTestFrame.h"
#include "files/detail/ImFileBrowser.h"

namespace gui::detail {
namespace {

class FileBrowserNavigation : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ =
        std::filesystem::path(::testing::TempDir()) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(root_);
    for (const char* folder : {"A", "B", "C"}) std::filesystem::create_directories(root_ / folder);
    for (const char* file : {"scan.png", "notes.txt", "B/inner.png"}) std::ofstream(root_ / file) << "data";
    frame_.SetDraw([this] {
      ImGui::SetNextWindowSize({900, 560});
      ImGui::Begin("Browser");
      // The dialog stops drawing the browser once it is done, as the file dialog does.
      if (!done_) done_ = browser_.Draw();
      ImGui::End();
    });
    browser_.Open("Images{.png},Text{.txt}", {root_, "x.png"}, "Open");
    // The first frames give the name field the keyboard focus, which the typing tests count on.
    frame_.Frames(3);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  void TypeLocation(const std::string& location) {
    frame_.PressKey(GLFW_KEY_L, true);
    // The extra frame lets the location field take the focus before the text arrives.
    frame_.Frames(1);
    frame_.Type(location);
    frame_.PressKey(GLFW_KEY_ENTER);
  }

  std::vector<std::string> ListedNames() const {
    std::vector<std::string> names;
    for (size_t index : browser_.Listed()) names.push_back(browser_.Entries()[index].name);
    return names;
  }

  testing::TestFrame frame_;
  ImFileBrowser browser_;
  std::filesystem::path root_;
  bool done_ = false;
};

TEST_F(FileBrowserNavigation, TypedLocationsOpenFoldersOrNameAFileInOne) {
  // "notes.txt" is missing because the first filter group, Images, is in force; folders are listed
  // regardless.
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"A", "B", "C", "scan.png"}));
  TypeLocation((root_ / "A").string());
  EXPECT_EQ(browser_.GetCurrentFolder(), root_ / "A");

  // The last part need not exist: its parent opens and "new.png" goes into the name field.
  TypeLocation((root_ / "B" / "new.png").string());
  EXPECT_EQ(browser_.GetCurrentFolder(), root_ / "B");
  EXPECT_EQ(browser_.TypedFileName(), "new.png");
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"inner.png"}));

  TypeLocation((root_ / "missing").string() + "/");
  EXPECT_EQ(browser_.GetCurrentFolder(), root_ / "B");
  EXPECT_FALSE(done_);
}

TEST_F(FileBrowserNavigation, BackRetracesEveryFolderChangeAndParentStopsAtTheRoot) {
  TypeLocation((root_ / "A").string());
  TypeLocation((root_ / "B").string());
  frame_.PressKey(GLFW_KEY_UP, false, true);
  EXPECT_EQ(browser_.GetCurrentFolder(), root_);
  // Going up counts as a change of its own, so the history holds root, A and B behind the current
  // root.
  for (const std::filesystem::path& expected : {root_ / "B", root_ / "A", root_}) {
    frame_.PressKey(GLFW_KEY_LEFT, false, true);
    EXPECT_EQ(browser_.GetCurrentFolder(), expected);
  }
  frame_.PressKey(GLFW_KEY_LEFT, false, true);
  EXPECT_EQ(browser_.GetCurrentFolder(), root_);

  browser_.SetCurrentFolder("/");
  frame_.PressKey(GLFW_KEY_UP, false, true);
  EXPECT_EQ(browser_.GetCurrentFolder(), "/");
}

TEST_F(FileBrowserNavigation, CtrlDBookmarksTheFolderOnceAndReportsItOnce) {
  frame_.PressKey(GLFW_KEY_D, true);
  // A second press neither adds the folder again nor takes it out.
  frame_.PressKey(GLFW_KEY_D, true);
  EXPECT_EQ(browser_.GetBookmarks(), (std::vector<std::filesystem::path>{root_}));
  // Asking also clears the flag, so the second call answers false.
  EXPECT_TRUE(browser_.TakeBookmarksChanged());
  EXPECT_FALSE(browser_.TakeBookmarksChanged());
}

TEST_F(FileBrowserNavigation, SearchNarrowsTheListAndEscapeInItKeepsTheDialog) {
  frame_.PressKey(GLFW_KEY_F, true);
  frame_.Frames(1);
  frame_.Type("SC");
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"scan.png"}));
  // The search field uses up the first Escape; only the second reaches the browser and cancels it.
  frame_.PressKey(GLFW_KEY_ESCAPE);
  EXPECT_FALSE(done_);

  frame_.PressKey(GLFW_KEY_ESCAPE);
  EXPECT_TRUE(done_);
  EXPECT_FALSE(browser_.IsOk());
}

TEST_F(FileBrowserNavigation, TypingOverTheSelectedStemKeepsTheExtension) {
  // Only the "x" of "x.png" is selected at the start, so typing leaves ".png" standing.
  frame_.Type("photo");
  frame_.PressKey(GLFW_KEY_ENTER);
  EXPECT_TRUE(done_);
  EXPECT_TRUE(browser_.IsOk());
  EXPECT_EQ(browser_.TypedFileName(), "photo.png");
}

TEST_F(FileBrowserNavigation, TypingOverTheListSelectsTheFirstEntryStartingWithIt) {
  // A click on the empty part of the list leaves the name field.
  const ImGuiWindow* window = ImGui::FindWindowByName("Browser");
  ASSERT_NE(window, nullptr);
  // In a window of 900 by 560 this point lies 540 right of and 336 below the corner.
  frame_.Click({window->Pos.x + 0.6f * window->Size.x, window->Pos.y + 0.6f * window->Size.y});
  frame_.Type("SC");
  EXPECT_EQ(browser_.TypedFileName(), "scan.png");
}

}  // namespace
}  // namespace gui::detail
