// The Materials panel's own flow without a window: "New material" names, an import that finishes for another model,
// an import's reader message, and a model with no materials. The material files the panel asks for are carried out
// as the program does.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "../RecordingUploader.h"
#include "../WidgetHarness.h"
#include "LibraryFolder.h"
#include "application/materials/MaterialFileTransfer.h"
#include "application/presentation/ModelLists.h"
#include "application/presentation/PresentationState.h"
#include "gui/FileDialogs.h"
#include "interchange/materialfile/MaterialTransfer.h"
#include "materials/MaterialsWindow.h"
#include "model/ModelBuilder.h"

namespace gui {
namespace {

// Plays the program's part around the panel: frames yield actions, Carry runs the file actions
// through files_, and the resulting status goes back into presentation_ for the next frame. Tests
// pass dialog results to the window by hand.
class MaterialsWindowTest : public gui_test::WidgetHarness {
 protected:
  void SetUp() override {
    WidgetHarness::SetUp();
    // The test's name is part of the path, so tests of this fixture don't share files. The folder
    // is emptied first in case an earlier run stopped before TearDown.
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("materials-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // An import carries the serial it was requested under, so a test raises this number to act as
    // if another model had been opened.
    presentation_.model_serial = 1;
    presentation_.editable = true;
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    WidgetHarness::TearDown();
  }

  std::vector<application::Action> Draw() {
    std::vector<application::Action> actions;
    Frame([&] {
      // A fresh flag for each frame: whatever Update does to it has no effect on later frames, and
      // the content is drawn regardless.
      bool open = true;
      window_.Update(presentation_, open, actions);
      window_.DrawContent(presentation_, dialogs_, actions);
    });
    // Runs after the frame has ended, so a status set here is first drawn by the following frame.
    return Carry(std::move(actions));
  }
  // A finished import is taken before the frame's own material file actions are carried out, as the program does;
  // the other actions are handed back.
  std::vector<application::Action> Carry(std::vector<application::Action> actions) {
    std::vector<application::Action> rest;
    // Passing the current serial lets files_ refuse an import that was requested under another
    // one; then no action is added and the refusal shows in the status.
    if (auto imported = files_.TakeImported(presentation_.model_serial)) rest.emplace_back(std::move(*imported));
    for (application::Action& action : actions) {
      if (const auto* import = std::get_if<application::ImportMaterialFileAction>(&action)) {
        // Uses the serial stored in the action, not the current one, so the import stays tied to
        // the model it was asked for.
        files_.Import(import->path, import->model_serial);
      } else if (const auto* exported = std::get_if<application::ExportMaterialFileAction>(&action)) {
        files_.Export(model_, exported->material, exported->path);
      } else {
        rest.push_back(std::move(action));
      }
    }
    // Has to follow the loop: an export's outcome is then visible right after the same Draw, which
    // the export test depends on.
    presentation_.material_files = files_.Present();
    return rest;
  }
  // The action row starts at the window's padding: "New material", then "Import material...".
  ImVec2 NewMaterialButton() const { return {30, ImGui::GetStyle().WindowPadding.y + 8}; }
  // Computes the first button's width from its label and the frame padding on both sides, then
  // adds the item spacing and 30 pixels to land inside the second button. A changed label or order
  // in the action row must be followed here.
  ImVec2 ImportButton() const {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float new_width = ImGui::CalcTextSize("New material").x + 2 * style.FramePadding.x;
    return {style.WindowPadding.x + new_width + style.ItemSpacing.x + 30, style.WindowPadding.y + 8};
  }
  // Button 0 is the left one and 1 the right one, as in Dear ImGui.
  std::vector<application::Action> ClickAt(ImVec2 at, int button = 0) {
    std::vector<application::Action> actions;
    // Same calls as in Draw, but all actions of the click gather in one vector and are carried out
    // once, after the click is complete.
    const auto body = [&] {
      bool open = true;
      window_.Update(presentation_, open, actions);
      window_.DrawContent(presentation_, dialogs_, actions);
    };
    Click(at, body, button);
    return Carry(std::move(actions));
  }
  // Frames until the import's result is taken.
  std::vector<application::Action> FinishImport() {
    std::vector<application::Action> actions;
    // The import finishes in the background, so frames alternate with short sleeps. The limit of
    // 500 rounds of at least 5 ms gives it 2.5 seconds or more before the check below fails
    // instead of hanging.
    for (int frame = 0; frame < 500 && files_.IsImporting(); ++frame) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      for (application::Action& action : Draw()) actions.push_back(std::move(action));
    }
    EXPECT_FALSE(files_.IsImporting());
    return actions;
  }

  std::filesystem::path folder_;
  // Declared before window_, which receives its address: members are destroyed in reverse order,
  // so the uploader outlives the window.
  testing::RecordingUploader uploader_;
  FileDialogs dialogs_{nullptr};
  ImMaterials window_{&uploader_};
  application::PresentationState presentation_;
  application::MaterialFileTransfer files_;
  // The open model, for exports.
  const model::Model* model_ = nullptr;
};

TEST_F(MaterialsWindowTest, NewMaterialIsPlainAndTakesAFreeName) {
  model::ModelBuilder builder;
  builder.AddMaterial("Material", {1, 1, 1, 1});
  builder.AddMaterial("Material 2", {1, 1, 1, 1});
  auto model = builder.Build();
  ASSERT_TRUE(model.has_value());
  // The panel takes the names in use from these rows; without them "Material" would count as free.
  presentation_.materials =
      std::make_shared<const std::vector<application::MaterialPresentation>>(application::DescribeMaterials(*model));
  // Lays the panel out once before the pointer is aimed at a button.
  Draw();
  const std::vector<application::Action> actions = ClickAt(NewMaterialButton());
  ASSERT_EQ(actions.size(), 1u);
  // std::get throws if the action is of another type, which GoogleTest reports as a failure.
  const auto& created = std::get<application::CreateMaterialAction>(actions[0]);
  EXPECT_EQ(created.name, "Material 3");
  EXPECT_EQ(created.color, (model::Color{0.8f, 0.8f, 0.8f, 1.0f}));
  EXPECT_FALSE(created.texture.has_value());
  EXPECT_DOUBLE_EQ(created.metallic, 0.0);
  EXPECT_DOUBLE_EQ(created.roughness, 0.7);
}

// The cases run in turn on the same window and transfer. The second is requested under serial 1
// and finishes under 2, so it is refused; the third is requested and taken under 2, so it reports
// its own error about the file.
TEST_F(MaterialsWindowTest, ImportCreatesForTheSameModelAndRefusesForAnother) {
  materialfile::MaterialFile oak;
  oak.name = "Oak";
  oak.color = {0.5f, 0.3f, 0.1f, 1.0f};
  gui_test::WriteBytes(folder_ / "oak.qvmat", *materialfile::WriteMaterialFile(oak));
  gui_test::WriteBytes(folder_ / "broken.qvmat", {'P', 'K', 3, 4});

  const struct {
    const char* file;
    bool another_model;
    std::string status;
    bool error;
    bool creates;
  } cases[] = {
      {"oak.qvmat", false, "Imported oak.qvmat.", false, true},
      {"oak.qvmat", true, "The model changed before oak.qvmat was imported.", true, false},
      {"missing.qvmat", false, "Could not open missing.qvmat.", true, false},
  };
  for (const auto& [file, another_model, status, error, creates] : cases) {
    Draw();
    // The click is what makes the window expect a result; the last part of this test shows that a
    // result without it is ignored.
    ClickAt(ImportButton());
    ASSERT_TRUE(dialogs_.IsOpen()) << file;
    // The result is supplied directly below, so the dialog is reset to let the next case open it
    // again.
    dialogs_.Reset();
    window_.HandleFileDialogResult({.kind = FileDialogKind::kImportMaterial, .path = folder_ / file});
    Draw();
    // Holds even for a tiny or missing file: Carry takes finished imports before it starts new
    // ones, so this one can't be taken before the next frame.
    EXPECT_TRUE(files_.IsImporting());
    // Must come after the Draw that started the import and before the frames that take it;
    // earlier, the request itself would already carry the new serial.
    if (another_model) ++presentation_.model_serial;
    const std::vector<application::Action> actions = FinishImport();
    EXPECT_EQ(presentation_.material_files.status, status) << file;
    EXPECT_EQ(presentation_.material_files.status_is_error, error) << file;
    // Fatal, because the element access below needs the action to exist.
    ASSERT_EQ(actions.size(), creates ? 1u : 0u) << file;
    if (creates) {
      const auto& created = std::get<application::CreateMaterialAction>(actions[0]);
      EXPECT_EQ(created.name, "Oak");
    }
  }
  // A result this window did not ask for (a cancelled dialog, another requester's) starts nothing.
  window_.HandleFileDialogResult({.kind = FileDialogKind::kImportMaterial, .path = folder_ / "oak.qvmat"});
  Draw();
  EXPECT_FALSE(files_.IsImporting());
}

TEST_F(MaterialsWindowTest, ExportWritesTheRowsMaterialAndNothingOnceItWasRemoved) {
  model::ModelBuilder builder;
  builder.AddMaterial("a/b:c", {0.2f, 0.4f, 0.6f, 1});
  auto built = builder.Build();
  ASSERT_TRUE(built.has_value());
  // Moved into a local that can be changed, since the second half deletes the material from the
  // same model that model_ points to.
  model::Model model = std::move(*built);
  model_ = &model;
  presentation_.materials =
      std::make_shared<const std::vector<application::MaterialPresentation>>(application::DescribeMaterials(model));
  Draw();
  // Opens the export dialog from the row's context menu. The ASSERT macros in here leave just the
  // lambda, not the whole test.
  const auto export_row = [&] {
    // A status line above the list moves it down.
    Draw();
    const ImGuiWindow* table = nullptr;
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      // Dear ImGui builds a child window's name from its parent's name, its own and an id, so the
      // middle part is searched for. Windows from earlier frames stay in the list, and Active
      // filters those out.
      if (window->Active && std::string_view(window->Name).find("/Material overview_") != std::string_view::npos) {
        table = window;
      }
    }
    ASSERT_NE(table, nullptr);
    const ImGuiStyle& style = ImGui::GetStyle();
    // A right click on the middle of the first row: half a frame height below the cell padding.
    ClickAt({table->Pos.x + 80, table->Pos.y + style.CellPadding.y + ImGui::GetFrameHeight() / 2}, 1);
    // A popup measures itself in the frame after it opens.
    Draw();
    const ImVector<ImGuiPopupData>& popups = ImGui::GetCurrentContext()->OpenPopupStack;
    ASSERT_FALSE(popups.empty());
    // The last entry of the stack is the popup opened most recently. Its window stays null until
    // the popup has been drawn, which is why a frame comes first.
    const ImGuiWindow* menu = popups.back().Window;
    ASSERT_NE(menu, nullptr);
    // Aims at the first menu item, half a text line below the window padding, so export has to
    // remain the first item.
    ClickAt({menu->Pos.x + 30, menu->Pos.y + style.WindowPadding.y + ImGui::GetFontSize() / 2});
    ASSERT_TRUE(dialogs_.IsOpen());
    dialogs_.Reset();
  };

  export_row();
  window_.HandleFileDialogResult({.kind = FileDialogKind::kExportMaterial, .path = folder_ / "a_b_c.qvmat"});
  Draw();
  EXPECT_EQ(presentation_.material_files.status, "Exported a_b_c.qvmat.");
  // Reads the file back to compare its content with the model's material, beyond the status text.
  // No waiting is needed, as the export is done by the time Draw returns.
  const auto exported = materialfile::ImportMaterialFile(folder_ / "a_b_c.qvmat");
  ASSERT_TRUE(exported.has_value()) << exported.error();
  EXPECT_TRUE(materialfile::MaterialMatchesFile(model.GetMaterials()[0], *exported));

  // The dialog is opened while the material still exists, and the deletion below happens before
  // the result arrives. The rows in presentation_ are left as they were, so the request still
  // names the deleted material.
  export_row();
  {
    auto operation = model.BeginOperation("Delete");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(model.EraseMaterial(*operation, model.GetMaterials()[0]).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
  }
  window_.HandleFileDialogResult({.kind = FileDialogKind::kExportMaterial, .path = folder_ / "gone.qvmat"});
  Draw();
  EXPECT_EQ(presentation_.material_files.status, "The material was removed before it could be exported.");
  EXPECT_TRUE(presentation_.material_files.status_is_error);
  // The status alone would not show whether an empty or partial file was left behind.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "gone.qvmat"));

  // A result nobody asked for writes nothing either.
  window_.HandleFileDialogResult({.kind = FileDialogKind::kExportMaterial, .path = folder_ / "x.qvmat"});
  Draw();
  EXPECT_FALSE(std::filesystem::exists(folder_ / "x.qvmat"));
}

}  // namespace
}  // namespace gui
