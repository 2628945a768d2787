// The library tab over a folder library: categories in order of first occurrence, a click that downloads and
// creates, an identical material selected instead of created, a wrong digest reported, and a click dropped when
// another model opens before its download arrives.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <map>

#include "../RecordingUploader.h"
#include "../WidgetHarness.h"
#include "LibraryFolder.h"
#include "application/materials/MaterialLibrary.h"
#include "application/presentation/ModelLists.h"
#include "application/presentation/PresentationState.h"
#include "interchange/materiallibrary/Library.h"
#include "materials/MaterialLibraryTab.h"
#include "model/ModelBuilder.h"

namespace gui {
namespace {

materialfile::MaterialFile Plain(std::string id, std::string name, std::array<float, 4> color) {
  materialfile::MaterialFile file;
  file.id = std::move(id);
  file.name = std::move(name);
  file.color = color;
  return file;
}

class MaterialLibraryTabTest : public gui_test::WidgetHarness {
 protected:
  void SetUp() override {
    WidgetHarness::SetUp();
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("library-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    gui_test::WriteLibraryFolder(
        folder_, {{.file = Plain("alpha", "Alpha", {1, 0, 0, 1}), .category = "Wood"},
                  {.file = Plain("beta", "Beta", {0, 1, 0, 1}), .category = ""},
                  {.file = Plain("gamma", "Gamma", {0, 0, 1, 1}), .category = "Wood", .wrong_digest = true}});
    library_ = std::make_unique<application::MaterialLibrary>(std::make_unique<materiallibrary::Library>(
        materiallibrary::MakeFolderLibrarySource(folder_), std::filesystem::path()));
    tab_.SetLibrary(library_.get());
    presentation_.model_serial = 1;
    presentation_.editable = true;
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    WidgetHarness::TearDown();
  }

  std::vector<application::Action> Draw() {
    std::vector<application::Action> actions;
    Frame([&] { tab_.Draw(presentation_, actions); });
    return actions;
  }

  // The tiles' centres by their button ids, found by moving the pointer over the tab, top to bottom in columns.
  std::vector<ImVec2> TileCentres() {
    std::map<ImGuiID, ImVec2> first_seen;
    std::vector<ImVec2> centres;
    for (float x : {40.0f, 104.0f}) {
      for (float y = 0; y < 300; y += 4) {
        MoveMouse({x, y});
        Draw();
        const ImGuiID hovered = ImGui::GetCurrentContext()->HoveredId;
        if (hovered != 0 && first_seen.emplace(hovered, ImVec2{x, y + 20}).second) centres.push_back({x, y + 20});
      }
    }
    MoveMouse({500, 390});
    return centres;
  }

  // A click, then frames until an action comes or the frames run out.
  std::vector<application::Action> ClickAndWait(ImVec2 at) {
    std::vector<application::Action> actions;
    Click(at, [&] { tab_.Draw(presentation_, actions); });
    for (int frame = 0; frame < 5 && actions.empty(); ++frame) {
      for (application::Action& action : Draw()) actions.push_back(std::move(action));
    }
    return actions;
  }

  std::filesystem::path folder_;
  testing::RecordingUploader uploader_;
  ImagePreviews previews_{&uploader_};
  std::unique_ptr<application::MaterialLibrary> library_;
  ImMaterialLibrary tab_{previews_};
  application::PresentationState presentation_;
};

TEST_F(MaterialLibraryTabTest, ClickDownloadsAndCreatesOrSelectsTheIdenticalMaterial) {
  Draw();
  // Wood holds Alpha and Gamma side by side; Beta stands under Other on the next row.
  const std::vector<ImVec2> tiles = TileCentres();
  ASSERT_EQ(tiles.size(), 3u);
  const ImVec2 alpha = tiles[0];
  const ImVec2 beta = tiles[1];
  const ImVec2 gamma = tiles[2];
  EXPECT_LT(alpha.y, beta.y);
  EXPECT_FLOAT_EQ(alpha.y, gamma.y);

  std::vector<application::Action> actions = ClickAndWait(alpha);
  ASSERT_EQ(actions.size(), 1u);
  const auto* created = std::get_if<application::CreateMaterialAction>(&actions[0]);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->name, "Alpha");

  // Once the model holds the same material, a click selects it.
  model::ModelBuilder builder;
  builder.AddMaterial("Alpha", {1, 0, 0, 1});
  auto model = builder.Build();
  ASSERT_TRUE(model.has_value());
  presentation_.materials =
      std::make_shared<const std::vector<application::MaterialPresentation>>(application::DescribeMaterials(*model));
  actions = ClickAndWait(alpha);
  ASSERT_EQ(actions.size(), 1u);
  const auto* selected = std::get_if<application::SelectPaintMaterialAction>(&actions[0]);
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->material, application::MaterialIdOf(*model, model->GetMaterials()[0]));
}

TEST_F(MaterialLibraryTabTest, WrongDigestIsReportedAndAnotherModelDropsTheClick) {
  Draw();
  const std::vector<ImVec2> tiles = TileCentres();
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_TRUE(ClickAndWait(tiles[2]).empty());
  EXPECT_EQ(library_->GetError(), "Couldn't download the material: The downloaded material doesn't match the library");

  // The click on Beta happens in model 1; its download is taken in the next frame, under model 2.
  std::vector<application::Action> actions;
  MoveMouse(tiles[1]);
  SetButton(0, true);
  Frame([&] { tab_.Draw(presentation_, actions); });
  SetButton(0, false);
  Frame([&] { tab_.Draw(presentation_, actions); });
  EXPECT_TRUE(library_->GetError().empty());
  presentation_.model_serial = 2;
  for (int frame = 0; frame < 5; ++frame) {
    for (application::Action& action : Draw()) actions.push_back(std::move(action));
  }
  EXPECT_TRUE(actions.empty());
}

TEST(MaterialLibraryTabStatusTest, WithoutALibraryOnlyItsHintShows) {
  ImGuiContext* context = gui_test::CreateHeadlessContext({400, 300});
  testing::RecordingUploader uploader;
  ImagePreviews previews(&uploader);
  ImMaterialLibrary tab(previews);
  application::PresentationState presentation;
  std::vector<application::Action> actions;
  ImGui::NewFrame();
  ImGui::Begin("Library");
  tab.Draw(presentation, actions);
  ImGui::End();
  ImGui::Render();
  EXPECT_TRUE(actions.empty());
  EXPECT_FALSE(tab.HasLibrary());
  ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace gui
