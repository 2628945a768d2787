// A chosen or dropped file reaches the import options dialog or the session by its format.
#include <fstream>

#include "HostFixture.h"
#include "app/FileDialogCompletion.h"
#include "app/FileDrop.h"
#include "app/ModelImport.h"

namespace app::host_test {
namespace {

using ModelImportTest = HostTest;

// One triangle with its vertex data embedded, so the file needs no companion. The 36 bytes are
// three vertices of three 4-byte floats, and byteLength and count must change together.
constexpr const char* kTriangleGltf =
    R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
    R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
    R"("buffers":[{"byteLength":36,"uri":"data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}],)"
    R"("bufferViews":[{"buffer":0,"byteLength":36}],)"
    R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}]})";

TEST_F(ModelImportTest, FormatsWithOptionsAskFirstAndOthersImportAtOnce) {
  struct Case {
    const char* name;
    const char* label;  // of the format the options dialog shows; empty when nothing is asked
    int32_t units;
    int32_t up_axis;
  };
  // None of these files exists on disk: asking for options depends on the name alone. "PART.STL"
  // also shows that the case of the extension doesn't matter. Units and up axis are the dialog's
  // initial choices and differ by format.
  for (const Case& c : {Case{"PART.STL", "STL", 0, 1}, Case{"chair.obj", "OBJ", 2, 0}, Case{"scan.ply", "PLY", 2, 1},
                        Case{"old.3ds", "3DS", 3, 1}, Case{"room.dae", "COLLADA", 2, 1}}) {
    // Without this the size check below would count the requests of earlier cases.
    services_.import_options.clear();
    EXPECT_TRUE(ImportModelFile(context_, folder_ / c.name)) << c.name;
    ASSERT_EQ(services_.import_options.size(), 1u) << c.name;
    const auto& [path, format] = services_.import_options[0];
    EXPECT_EQ(path, folder_ / c.name);
    EXPECT_EQ(format.label, c.label);
    EXPECT_EQ(format.import_options.units, c.units) << c.name;
    EXPECT_EQ(format.import_options.up_axis, c.up_axis) << c.name;
    EXPECT_FALSE(session_.IsBusy());
  }

  services_.import_options.clear();
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the import opens it.
  std::ofstream(folder_ / "tri.gltf") << kTriangleGltf;
  EXPECT_TRUE(ImportModelFile(context_, folder_ / "tri.gltf"));
  EXPECT_TRUE(services_.import_options.empty());
  // The import has merely started here; the frames run by FinishLoad install it, which leaves the
  // paste tool active to place the model.
  EXPECT_TRUE(session_.IsBusy());
  FinishLoad();
  EXPECT_EQ(LastError(), "");
  EXPECT_EQ(session_.GetActiveToolKind(), tools::ToolKind::kPaste);
}

TEST_F(ModelImportTest, AChosenFileNothingImportsIsNamed) {
  // The error gives the file name without its folder. The folder is remembered even though the
  // import fails.
  CompleteFileDialog(context_, {.kind = gui::FileDialogKind::kImportModel, .path = folder_ / "notes.txt"});
  EXPECT_EQ(LastError(), "Quarvel can't import notes.txt.");
  EXPECT_EQ(state_.last_folder, folder_);
  // False means that no importer takes the format, which differs from an import that fails to
  // start.
  EXPECT_FALSE(ImportModelFile(context_, folder_ / "model.qrvl")) << "projects are opened, never imported";
}

TEST_F(ModelImportTest, ADroppedMeshFileIsImported) {
  HandleFileDrop(context_, {(folder_ / "chair.OBJ").string()});
  ASSERT_EQ(services_.import_options.size(), 1u);
  EXPECT_EQ(services_.import_options[0].second.id, "obj");
  EXPECT_EQ(LastError(), "");
}

TEST_F(ModelImportTest, AFailedStartIsReported) {
  std::ofstream(folder_ / "tri.glb") << "x";
  ASSERT_TRUE(ImportModelFile(context_, folder_ / "tri.glb"));
  // The result is still true because the format was recognised; the refusal arrives as a session
  // error. It is read before FinishLoad, since the first load, whose content is a single letter,
  // could report an error of its own.
  EXPECT_TRUE(ImportModelFile(context_, folder_ / "tri.glb"));
  EXPECT_NE(LastError(), "") << "a second import while one loads is refused";
  // Ends the first load before TearDown deletes the folder it reads from.
  FinishLoad();
}

}  // namespace
}  // namespace app::host_test
