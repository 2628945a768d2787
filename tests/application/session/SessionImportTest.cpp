// Importing a file through the session: the read runs on its own thread, its component follows the pointer with the
// Paste tool and a click places it as one undo step; results nobody waits for any more vanish.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "OverlayCommandsOf.h"
#include "application/actions/SessionAction.h"
#include "application/camera/DefaultCamera.h"
#include "application/session/SessionFrame.h"
#include "model/ComponentInstance.h"
#include "model/Group.h"
#include "session/SessionFixture.h"
#include "session/ViewportScript.h"

namespace application::session_test {
namespace {

using P3 = cgmath::Point3<double>;

// A box spanning x 0 to 2, y 0 to 4 and z 1 to 3, and a collinear sliver the reader leaves out.
constexpr const char* kBoxObj =
    "v 0 0 1\nv 2 0 1\nv 2 4 1\nv 0 4 1\nv 0 0 3\nv 2 0 3\nv 2 4 3\nv 0 4 3\nv 5 5 5\nv 6 5 5\nv 7 5 5\n"
    "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\nf 2 3 7\nf 2 7 6\nf 3 4 8\nf 3 8 7\nf 4 1 5\nf 4 5 8\n"
    "f 9 10 11\n";

constexpr const char* kPrompt = "Click to place imported component. Esc cancels; Shift or arrows lock inference.";

class SessionImportTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    folder = std::filesystem::temp_directory_path() / ("quarvel-session-import-" + std::to_string(::getpid()) + "-" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "box.obj") << kBoxObj;
    session.Update(kViewportWidth, kViewportHeight, 1.0f);
    script.LookDownAt({0, 0, 0});
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  void Import(const std::string& name) {
    const document::TaskResult begun = session.ImportFile(folder / name, ImportOptions{});
    ASSERT_TRUE(begun.has_value()) << begun.error().message;
    EXPECT_TRUE(session.IsBusy());
    EXPECT_EQ(session.GetBusyFileName(), name);
    FinishLoad();
  }

  std::filesystem::path folder;
  ViewportScript script{session};
};

TEST_F(SessionImportTest, AClickPlacesTheImportAsOneUndoStepAndKeepsItsWarnings) {
  const uint64_t steps = session.GetModel().GetUndoCount();
  Import("box.obj");
  ASSERT_EQ(session.GetActiveToolKind(), tools::ToolKind::kPaste) << LastError();
  EXPECT_EQ(session.BuildPresentation().guidance, kPrompt);
  EXPECT_EQ(RootElementCount(), 0u) << "nothing is added before the click";
  EXPECT_TRUE(session.BuildPresentation().import_warnings.empty()) << "warnings stand only once placed";

  ::testing::internal::CaptureStdout();
  script.ClickAt({4, 3, 0});
  const std::string log = ::testing::internal::GetCapturedStdout();
  // The log names the warnings by the file's own format.
  EXPECT_NE(log.find("[warning] OBJ import warning: box.obj: 1 face"), std::string::npos) << log;
  EXPECT_EQ(session.GetActiveToolKind(), tools::ToolKind::kSelect);
  ASSERT_EQ(RootElementCount(), 1u);
  EXPECT_EQ(session.GetModel().GetUndoCount(), steps + 1);
  EXPECT_EQ(session.GetModel().GetUndoName(), "Import OBJ");
  const model::ComponentInstance placed = session.GetModel().GetRootEntities().GetInstances().front();
  EXPECT_EQ(placed.GetDefinition().GetName(), "box");
  const cgmath::Point2<float> anchor = script.PixelOf(placed.GetTransformation().TransformPoint({1, 2, 1}));
  const cgmath::Point2<float> clicked = script.PixelOf({4, 3, 0});
  EXPECT_NEAR(anchor.x, clicked.x, 0.01) << "the middle of the bottom follows the pointer";
  EXPECT_NEAR(anchor.y, clicked.y, 0.01);

  const std::vector<std::string> warnings = session.BuildPresentation().import_warnings;
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("box.obj: 1 face")) << warnings[0];
  const UsageCounters usage = session.GetUsageCounters();
  EXPECT_EQ(usage.imports, 1u);
  EXPECT_EQ(usage.last_format, "obj");
  EXPECT_EQ(usage.edits, 0u) << "placing an import is no geometry edit";
  EXPECT_TRUE(session.GetModel().GetDefinitions().size() >= 1u);

  // A second import of the same file avoids the name the first one took.
  Import("box.obj");
  script.ClickAt({-4, -3, 0});
  ASSERT_EQ(RootElementCount(), 2u);
  EXPECT_EQ(session.GetModel().GetRootEntities().GetInstances().back().GetDefinition().GetName(), "box (2)");
}

// From the start-up view the camera stands about 3.9 units high; a model whose geometry lies above that, far from its
// own origin, once found no point under the pointer, since its anchor's plane lay out of the ray's reach. It is placed
// on the ground under the pointer, and with the pointer in the sky on the plane facing the camera.
TEST_F(SessionImportTest, AModelFarAboveItsOriginIsPlacedUnderThePointerFromTheStartUpView) {
  std::string cube;
  for (int k = 0; k < 8; ++k) {
    cube +=
        "v " + std::to_string(k & 1) + ' ' + std::to_string((k >> 1) & 1) + ' ' + std::to_string(10 + (k >> 2)) + '\n';
  }
  std::ofstream(folder / "raised.obj") << cube << "f 1 3 4 2\nf 5 6 8 7\nf 1 2 6 5\nf 3 7 8 4\nf 1 5 7 3\nf 2 4 8 6\n";
  ASSERT_TRUE(session.SetCamera(MakeDefaultCamera(std::nullopt, double{kViewportWidth} / kViewportHeight)).has_value());
  const uint64_t steps = session.GetModel().GetUndoCount();
  Import("raised.obj");
  ASSERT_EQ(session.GetActiveToolKind(), tools::ToolKind::kPaste) << LastError();
  script.ClickAt({-3, 2, 0});
  ASSERT_EQ(RootElementCount(), 1u) << LastError();
  EXPECT_EQ(session.GetModel().GetUndoCount(), steps + 1);
  const model::ComponentInstance placed = session.GetModel().GetRootEntities().GetInstances().front();
  const auto bounds = placed.GetDefinition().GetEntities().GetBounds();
  ASSERT_TRUE(bounds.has_value());
  // The middle of the bottom follows the pointer.
  const cgmath::Point3<double> anchor = placed.GetTransformation().TransformPoint(
      {(bounds->min.x + bounds->max.x) / 2, (bounds->min.y + bounds->max.y) / 2, bounds->min.z});
  EXPECT_NEAR(anchor.x, -3, 1e-3);
  EXPECT_NEAR(anchor.y, 2, 1e-3);
  EXPECT_NEAR(anchor.z, 0, 1e-9) << "on the ground";

  Import("raised.obj");
  script.Click({kViewportWidth / 2.0f, 5});
  EXPECT_EQ(RootElementCount(), 2u) << "above the horizon too";
  EXPECT_EQ(session.GetModel().GetUndoCount(), steps + 2);
  EXPECT_EQ(LastError(), "");
}

TEST_F(SessionImportTest, EscapeWhilePlacingLeavesTheModelAndDropsTheWarnings) {
  Import("box.obj");
  ASSERT_EQ(session.GetActiveToolKind(), tools::ToolKind::kPaste) << LastError();
  script.Key(InputKey::kEscape);
  EXPECT_EQ(session.GetActiveToolKind(), tools::ToolKind::kSelect);
  EXPECT_EQ(RootElementCount(), 0u);
  script.ClickAt({1, 1, 0});
  EXPECT_TRUE(session.BuildPresentation().import_warnings.empty());
  EXPECT_EQ(session.GetUsageCounters().imports, 1u) << "the placement started, so the import counts";
}

// Escape while the file loads reaches no tool: the result vanishes without a message when it arrives. (Leaving the
// context or replacing the document wait for the import; the placement's own tests cover a result for another
// model or context.)
TEST_F(SessionImportTest, EscapeWhileLoadingDropsTheResult) {
  ASSERT_TRUE(session.ImportFile(folder / "box.obj", ImportOptions{}).has_value());
  script.Key(InputKey::kEscape);
  FinishLoad();
  for (int frame = 0; frame < 3; ++frame) session.Update(kViewportWidth, kViewportHeight, 1.0f);
  EXPECT_EQ(session.GetActiveToolKind(), tools::ToolKind::kSelect);
  EXPECT_EQ(LastError(), "");
  EXPECT_EQ(session.GetUsageCounters().imports, 0u);
}

TEST_F(SessionImportTest, RefusalsAndFailures) {
  ASSERT_TRUE(session.ImportFile(folder / "box.obj", ImportOptions{}).has_value());
  EXPECT_FALSE(session.ImportFile(folder / "box.obj", ImportOptions{}).has_value()) << "one import at a time";
  EXPECT_FALSE(DrawEdge(0).has_value()) << "editing waits while an import loads";
  FinishLoad();
  script.Key(InputKey::kEscape);

  Import("missing.obj");
  EXPECT_EQ(LastError(),
            "Could not import the model: failed to read 'missing.obj': Unable to open file \"missing.obj\".");
  EXPECT_EQ(session.GetActiveToolKind(), tools::ToolKind::kSelect);

  const document::TaskResult by_action = session.Apply(ImportFileAction{folder / "box.obj", ImportOptions{}});
  ASSERT_TRUE(by_action.has_value()) << by_action.error().message;
  FinishLoad();
  EXPECT_EQ(session.GetActiveToolKind(), tools::ToolKind::kPaste);
}

// The importer library would read past its vertices on this file, had the worker not refused it first: only the
// import fails, with the reason, and the document keeps its unsaved edit and saves.
TEST_F(SessionImportTest, AFileTheImporterCannotReadLeavesTheEditedDocumentSaveable) {
  ASSERT_TRUE(DrawEdge(0).has_value());
  ASSERT_TRUE(session.HasUnsavedChanges());
  const uint64_t revision = session.GetModel().GetRevision();
  std::ofstream(folder / "x.ply")
      << "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
         "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 7777777\n";
  Import("x.ply");
  EXPECT_EQ(LastError(),
            "Could not import the model: failed to read 'x.ply': a face uses vertex 7777777, but its mesh has only 3 "
            "vertices (numbered from 0)");
  EXPECT_EQ(session.GetActiveToolKind(), tools::ToolKind::kSelect);
  EXPECT_EQ(session.GetModel().GetRevision(), revision);
  EXPECT_TRUE(session.HasUnsavedChanges());
  ASSERT_TRUE(session.SaveAs(folder / "kept.qrvl").has_value());
  EXPECT_FALSE(session.HasUnsavedChanges());
  EXPECT_GT(std::filesystem::file_size(folder / "kept.qrvl"), 0u);
}

TEST_F(SessionImportTest, ThePlacedComponentIsDrawn) {
  Import("box.obj");
  script.ClickAt({0, 0, 0});
  session.Update(kViewportWidth, kViewportHeight, 1.0f);
  EXPECT_EQ(LastError(), "");
  EXPECT_EQ(presenter.last_revision, session.GetModel().GetRevision());
  EXPECT_EQ(presenter.last_triangles, 12u);
}

// A 24 x 24 grid over x and y from 0 to 2 whose corners rise 0.1 in a checker pattern, so no two triangles are
// coplanar: thousands of preview points, past the outline limit.
std::string CheckeredGridObj() {
  constexpr int kCells = 24;
  std::string obj;
  for (int j = 0; j <= kCells; ++j) {
    for (int i = 0; i <= kCells; ++i) {
      obj += "v " + std::to_string(2.0 * i / kCells) + " " + std::to_string(2.0 * j / kCells) + " " +
             ((i + j) % 2 != 0 ? "0.1" : "0") + "\n";
    }
  }
  for (int j = 0; j < kCells; ++j) {
    for (int i = 0; i < kCells; ++i) {
      const int a = j * (kCells + 1) + i + 1;
      const int b = a + kCells + 1;
      obj += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(b + 1) + "\n";
      obj += "f " + std::to_string(a) + " " + std::to_string(b + 1) + " " + std::to_string(b) + "\n";
    }
  }
  return obj;
}

// A large import previews as its box, following the pointer by the middle of its bottom, and each frame records
// just that box; the click still places the whole grid.
TEST_F(SessionImportTest, ALargeImportPreviewsAsItsBox) {
  std::ofstream(folder / "grid.obj") << CheckeredGridObj();
  const uint64_t steps = session.GetModel().GetUndoCount();
  Import("grid.obj");
  ASSERT_EQ(session.GetActiveToolKind(), tools::ToolKind::kPaste) << LastError();
  // Off the diagonal through the anchor, which the view shows as its vertical axis.
  script.Move(script.PixelOf({3, 2, 0}));
  session.Update(kViewportWidth, kViewportHeight, 1.0f);
  const auto paths = test::CommandsOf<drawing::OverlayWorldPath>(session.BuildFrame().viewport.overlay);
  const auto preview =
      std::ranges::find_if(paths, [](const drawing::OverlayWorldPath& path) { return path.style.line_style == 1; });
  ASSERT_NE(preview, paths.end());
  ASSERT_EQ(preview->points.size(), 24u) << "twelve edges of one box";
  cgmath::BBox3<double> box;
  for (const P3& point : preview->points) box.Grow(point);
  EXPECT_NEAR(box.min.x, 2, 1e-6);
  EXPECT_NEAR(box.min.y, 1, 1e-6);
  EXPECT_NEAR(box.min.z, 0, 1e-6);
  EXPECT_NEAR(box.max.x, 4, 1e-6);
  EXPECT_NEAR(box.max.y, 3, 1e-6);
  EXPECT_NEAR(box.max.z, 0.1, 1e-6);

  script.ClickAt({3, 2, 0});
  EXPECT_EQ(session.GetModel().GetUndoCount(), steps + 1);
  ASSERT_EQ(RootElementCount(), 1u);
  session.Update(kViewportWidth, kViewportHeight, 1.0f);
  EXPECT_EQ(presenter.last_triangles, 24u * 24u * 2u);
}

}  // namespace
}  // namespace application::session_test
