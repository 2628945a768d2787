// File > Export glTF: the request asks for a file name, the dialog's answer writes the document's model.
#include "HostFixture.h"
#include "app/ActionApplication.h"
#include "app/FileDialogCompletion.h"
#include "foundation/files/WholeFile.h"
#include "model/Entities.h"
#include "model/MeshPolygon.h"
#include "model/Model.h"

namespace app::host_test {
namespace {

class GltfModelExportTest : public HostTest {
 protected:
  // Adds one visible face, as an export needs at least one. The operation must be committed for
  // the mesh to be kept. An ASSERT here only leaves this helper, not the calling test.
  void AddSquare() {
    model::Model& model = session_.GetModel();
    auto operation = model.BeginOperation("Square");
    ASSERT_TRUE(operation.has_value());
    const std::vector<cgmath::Point3<double>> points{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const std::vector<model::MeshPolygon> polygons{{.indices = {0, 1, 2, 3}}};
    ASSERT_TRUE(model.GetRootEntities().AddMesh(*operation, points, polygons, {}).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
  }
  void Complete(std::filesystem::path path) {
    CompleteFileDialog(context_, {.kind = gui::FileDialogKind::kExportGltf, .path = std::move(path)});
  }
};

// A document that was never saved is proposed as "Untitled", and the dialog starts in the folder
// used last.
TEST_F(GltfModelExportTest, TheRequestProposesTheDocumentsNameWithGlb) {
  state_.last_folder = folder_;
  ApplyAction(context_, application::RequestExportGltfAction{});
  ASSERT_EQ(services_.dialogs.size(), 1u);
  EXPECT_EQ(services_.dialogs[0].kind, gui::FileDialogKind::kExportGltf);
  EXPECT_EQ(services_.dialogs[0].defaultName, "Untitled.glb");
  EXPECT_EQ(services_.dialogs[0].directory, folder_);
  EXPECT_EQ(session_.GetErrorCount(), 0u);
}

// The empty export has to come first, while the model has no faces. It writes no file, yet still
// moves the start folder.
TEST_F(GltfModelExportTest, TheChosenExtensionPicksTheFormAndFailuresAreReported) {
  Complete(folder_ / "empty.glb");
  EXPECT_EQ(LastError(), "The model has no visible faces to export.");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "empty.glb"));
  EXPECT_EQ(state_.last_folder, folder_);

  AddSquare();
  // The refused export above already counted as an error, so success is judged by this count not
  // rising.
  const size_t errors = session_.GetErrorCount();
  Complete(folder_ / "square.glb");
  Complete(folder_ / "square.gltf");
  EXPECT_EQ(session_.GetErrorCount(), errors) << LastError();
  // A binary glTF file begins with the four letters "glTF", while the .gltf form is JSON text.
  EXPECT_TRUE(ReadFileToString(folder_ / "square.glb").starts_with("glTF"));
  EXPECT_TRUE(ReadFileToString(folder_ / "square.gltf").starts_with("{\"accessors\":"));

  // The parent folder does not exist and is not created; the message names just the file, not its
  // path.
  Complete(folder_ / "missing folder" / "square.glb");
  EXPECT_EQ(LastError(), "Could not write square.glb.");
}

}  // namespace
}  // namespace app::host_test
