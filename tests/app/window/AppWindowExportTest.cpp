#include <cstdlib>
#include <filesystem>
#include <string>

#include "AppWindowFixture.h"
#include "MenuGeometry.h"
#include "app/ActionApplication.h"
#include "foundation/files/WholeFile.h"
#include "model/Entities.h"
#include "model/MeshPolygon.h"
#include "model/Model.h"

namespace app::window_test {
namespace {

constexpr int32_t kEnterKey = 257;

class AppWindowExport : public AppWindowTest {
 protected:
  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }
};

// File > Export glTF... asks for a name in the model's folder and writes a GLB that the validator passes.
TEST_F(AppWindowExport, ExportGltfFromTheFileMenuWritesAValidGlb) {
  const std::filesystem::path written = folder_ / "exported.glb";
  std::vector<Step> steps{
      PluginsLoaded(),
      Do([this] {
        AddFold();
        Impl().state.last_folder = folder_;
        ASSERT_TRUE(Impl().session.Apply(application::ZoomExtentsAction{}).has_value());
      }),
      Settled(),
      Do([this] {
        const MenuTitle file = MenuTitleOf("File");
        MoveTo(static_cast<float>(file.x), static_cast<float>(file.y));
      }),
      Frames(1),
      Do([this] { Click(ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y); }),
      WaitFor([] { return FrontPopup() != nullptr; }, "the File menu", 60),
      Frames(2),
      Do([this] {
        // Export glTF... stands above the plugins' export rows, Run Script... and Exit, the menu's last rows.
        const ImVec2 row = MenuRowFromBottom(*FrontPopup(), 2 + PluginFormatRows(true), 0);
        MoveTo(row.x, row.y);
      }),
      Frames(2),
      Do([this] {
        SaveScreenshot("export_gltf_menu");
        Click(ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y);
      }),
      WaitFor([this] { return Impl().gui.IsModalActive(); }, "the Export glTF dialog"),
      Frames(3),
      Do([this] {
        SaveScreenshot("export_gltf_dialog");
        Type("exported");
      }),
      Frames(1),
      Do([this] { Key(kEnterKey); }),
      WaitFor([&] { return std::filesystem::exists(written); }, "the exported file"),
      Frames(2),
      Do([this] {
        SaveScreenshot("export_gltf_done");
        EXPECT_EQ(Presentation().last_error, "");
      }),
  };
  EXPECT_EQ(Run({}, std::move(steps)), 0);
  ASSERT_TRUE(std::filesystem::exists(written));
  const std::string command = std::string(QUARVEL_NODE) + " " + QUARVEL_GLTF_VALIDATE + " '" + written.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// Export Animation of a two-scene model: the recording plays the scenes in the window and writes a looping GIF.
TEST_F(AppWindowExport, ExportAnimationOfTwoScenesWritesALoopingGif) {
  const std::filesystem::path written = folder_ / "scenes.gif";
  std::vector<Step> steps{
      Settled(),
      Do([this] {
        AddFold();
        Impl().state.last_folder = folder_;
        application::DocumentSession& session = Impl().session;
        ASSERT_TRUE(session.Apply(application::SetSceneTransitionAction{{.glide_time = 0, .second_duration = 0}}));
        ASSERT_TRUE(session.Apply(application::SetStandardViewAction{0}));
        ASSERT_TRUE(session.Apply(application::ZoomExtentsAction{}));
      }),
      Settled(),
      Do([this] { ASSERT_TRUE(Impl().session.Apply(application::AddSceneAction{})); }),
      Do([this] { ASSERT_TRUE(Impl().session.Apply(application::SetStandardViewAction{3})); }),
      Settled(),
      Do([this] {
        application::DocumentSession& session = Impl().session;
        ASSERT_TRUE(session.Apply(application::AddSceneAction{}));
        ASSERT_TRUE(session.Apply(application::SetSceneTransitionAction{{.glide_time = 0.5, .second_duration = 0.2}}));
        ApplyAction(Impl().context, application::ExportAnimationAction{320, 200, 10});
      }),
      WaitFor([this] { return Impl().gui.IsModalActive(); }, "the Export Animation file dialog"),
      Frames(3),
      Do([this] {
        SaveScreenshot("export_animation_dialog");
        Type("scenes");
      }),
      Frames(1),
      Do([this] { Key(kEnterKey); }),
      WaitFor([this] { return Impl().recorder.IsRecording(); }, "the recording"),
      Frames(8),
      Do([this] { SaveScreenshot("export_animation_recording"); }),
      WaitFor([&] { return !Impl().recorder.IsRecording(); }, "the end of the recording", 2000),
      Do([&] {
        EXPECT_EQ(Presentation().last_error, "");
        const std::string gif = ReadFileToString(written);
        EXPECT_TRUE(gif.starts_with("GIF89a"));
        EXPECT_NE(gif.find(std::string_view("NETSCAPE2.0\x03\x01\x00\x00", 15)), std::string::npos);
      }),
  };
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

}  // namespace
}  // namespace app::window_test
