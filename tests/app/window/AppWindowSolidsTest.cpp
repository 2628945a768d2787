#include <chrono>
#include <memory>

#include "AppWindowFixture.h"
#include "BuilderShapes.h"
#include "EscWatcher.h"
#include "SolidGroups.h"
#include "SphereMeshes.h"
#include "application/actions/SessionAction.h"
#include "model/Edge.h"
#include "model/Entities.h"
#include "model/MeshPolygon.h"
#include "model/Model.h"
#include "model/SolidBooleans.h"
#include "model/project/EncodeProject.h"
#include "model/project/ProjectFiles.h"

namespace app::window_test {
namespace {

class AppWindowSolids : public AppWindowTest {
 protected:
  // Two 2 m boxes, each a group, overlapping by a 1 m cube.
  std::filesystem::path WriteOverlappingBoxes() {
    model::ModelBuilder builder;
    model::test::AddBoxGroup(builder, builder.RootEntities(), {0, 0, 0}, {2, 2, 2});
    model::test::AddBoxGroup(builder, builder.RootEntities(), {1, 1, 1}, {3, 3, 3});
    return Write(builder, "boxes.qrvl");
  }
  // A loose 2 m box on the ground, its faces in the model itself.
  std::filesystem::path WriteBox() {
    model::ModelBuilder builder;
    model::test::SolidShapes(builder, builder.RootEntities()).AddBox({0, 0, 0}, {2, 2, 2});
    return Write(builder, "box.qrvl");
  }
  // Two triangulated spheres of radius 1, each a group, their centres 0.35 apart along red and 0.1 along green:
  // fine enough that their union takes a few seconds in the sanitized build.
  static model::Model OverlappingSpheres() {
    model::ModelBuilder builder;
    const bench_fixtures::SphereMesh mesh = bench_fixtures::MakeSphereMesh(kSphereRings, kSphereSegments);
    std::vector<model::MeshPolygon> polygons;
    for (const std::vector<uint32_t>& face : mesh.faces) polygons.push_back({face, std::nullopt});
    for (int k = 0; k < 2; ++k) {
      const model::ComponentDefinition definition = builder.AddComponentDefinition("");
      std::vector<cgmath::Point3<double>> points = mesh.points;
      for (cgmath::Point3<double>& point : points) point += cgmath::Vector3<double>{0.35 * k, 0.1 * k, 0};
      EXPECT_TRUE(builder.AddMesh(definition.GetEntities(), points, polygons, {}).has_value());
      builder.AddGroup(builder.RootEntities(), "", definition, {}, std::nullopt, false);
    }
    auto built = builder.Build();
    EXPECT_TRUE(built.has_value());
    return std::move(built).value_or(model::Model{});
  }
  static constexpr int kSphereRings = 56, kSphereSegments = 112;
  std::filesystem::path Write(const model::Model& model, const std::string& name) {
    const std::filesystem::path project = folder_ / name;
    auto bytes = model::project::EncodeProject(model, std::nullopt);
    EXPECT_TRUE(bytes.has_value() && model::project::WriteProjectFile(project, *bytes));
    return project;
  }
  std::filesystem::path Write(model::ModelBuilder& builder, const std::string& name) {
    auto built = builder.Build();
    EXPECT_TRUE(built.has_value());
    const std::filesystem::path project = folder_ / name;
    auto bytes = model::project::EncodeProject(*built, std::nullopt);
    EXPECT_TRUE(bytes.has_value() && model::project::WriteProjectFile(project, *bytes));
    return project;
  }
  Step Loaded() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "the opened model");
  }
  size_t FaceCount() { return Impl().session.GetModel().GetRootEntities().GetFaces().size(); }
  size_t GroupCount() { return Impl().session.GetModel().GetRootEntities().GetGroups().size(); }

  // Zoom Extents frames the model in the middle of the view: points from there, in view pixels.
  void MoveToFramed(float dx, float dy) {
    const WindowPoint point = FramedPoint(dx, dy);
    MoveTo(point.x, point.y);
  }
  void ClickFramed(float dx, float dy) {
    const WindowPoint point = FramedPoint(dx, dy);
    Click(point.x, point.y);
  }
  float ViewWidth() {
    const std::optional<application::ViewportRect> view = Impl().gui.ViewportRect();
    return view ? view->width : 0.0f;
  }
  WindowPoint FramedPoint(float dx, float dy) {
    const std::optional<application::ViewportRect> view = Impl().gui.ViewportRect();
    return view ? ViewPoint(view->width * 0.5f + dx, view->height * 0.5f + dy) : WindowPoint{};
  }
};

TEST_F(AppWindowSolids, EditMenuUnitesTwoSelectedBoxes) {
  AppOptions options;
  options.model_path = WriteOverlappingBoxes();
  std::vector<Step> steps{
      WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy() && GroupCount() == 2; }, "the two boxes"),
      Do([this] { EXPECT_TRUE(Impl().session.Apply(application::ZoomExtentsAction{}).has_value()); }),
      Frames(30),
      Do([this] { EXPECT_TRUE(Impl().session.Apply(application::SelectAllAction{}).has_value()); }),
      // Edit > Combine Solids > Union, the pointer moving before each click as a hand does.
      Do([this] { MoveTo(68, 12); }),
      Frames(2),
      Do([this] { Click(68, 12); }),
      Frames(2),
      Do([this] { MoveTo(110, 511); }),
      Frames(3),
      Do([this] { SaveScreenshot("edit_menu_solids"); }),
      Do([this] { MoveTo(357, 511); }),
      Frames(3),
      Do([this] { Click(357, 511); }),
      WaitFor([this] { return GroupCount() == 1; }, "one united solid"),
      Frames(3),
      Do([this] {
        EXPECT_EQ(Impl().session.GetModel().GetUndoName(), "Union");
        SaveScreenshot("union");
      }),
  };
  EXPECT_EQ(Run(options, std::move(steps)), 0);
}

// The faces of each root group's contents, in group order.
std::vector<size_t> GroupFaces(const model::Model& model) {
  std::vector<size_t> faces;
  for (const model::Group& group : model.GetRootEntities().GetGroups()) {
    faces.push_back(group.GetDefinition().GetEntities().GetFaces().size());
  }
  return faces;
}

// Esc in the middle of the Union tool's union of two spheres stops it and takes it back whole, the Esc going no
// further; the next click unites them as a fresh start does.
TEST_F(AppWindowSolids, EscStopsTheUnionToolsUnionAndTakesItBack) {
  using namespace std::chrono_literals;
  std::vector<size_t> united;
  {
    model::Model fresh = OverlappingSpheres();
    auto operation = fresh.BeginOperation("Union");
    ASSERT_TRUE(operation.has_value());
    const std::vector<model::Group> spheres = fresh.GetRootEntities().GetGroups();
    const std::vector<model::DrawingElement> operands(spheres.begin(), spheres.end());
    ASSERT_TRUE(model::UnionSolids(fresh.GetRootEntities(), *operation, operands).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
    united = GroupFaces(fresh);
    ASSERT_EQ(united.size(), 1u);
  }
  AppOptions options;
  options.model_path = Write(OverlappingSpheres(), "spheres.qrvl");
  std::vector<size_t> before;
  std::optional<std::string> undo_before;
  std::unique_ptr<EscWatcher> watcher;
  // The second sphere alone lies under the pointer there: the view frames both, the second to the right.
  const auto on_second = [this] { return FramedPoint(ViewWidth() * 0.2f, 0); };
  std::vector<Step> steps{
      WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy() && GroupCount() == 2; }, "the two spheres"),
      Do([&] {
        EXPECT_TRUE(Impl().session.Apply(application::ZoomExtentsAction{}).has_value());
        const model::DrawingElement first = Impl().session.GetModel().GetRootEntities().GetGroups().front();
        EXPECT_TRUE(
            Impl().session.GetSelection().Apply(std::span(&first, 1), tools::SelectionMode::kReplace).has_value());
        EXPECT_TRUE(Impl().session.Apply(application::SelectToolAction{tools::ToolKind::kUnion}).has_value());
        before = GroupFaces(Impl().session.GetModel());
        undo_before = Impl().session.GetModel().GetUndoName();
      }),
      Frames(30),
      Do([&] { MoveTo(on_second().x, on_second().y); }),
      Frames(3),
      Do([&] {
        watcher = std::make_unique<EscWatcher>(Impl().window_title, kRunningOperationNotice);
        // The union runs inside the click's release.
        Click(on_second().x, on_second().y);
        const auto returned = EscWatcher::Clock::now();
        ASSERT_TRUE(watcher->SawNotice()) << "the title never told how to stop the union";
        // Stopping and taking back the partial union takes well under 0.2 s; the bound leaves room for a loaded
        // machine.
        EXPECT_LT(returned - watcher->PressedAt(), 2s);
        EXPECT_EQ(GroupFaces(Impl().session.GetModel()), before) << "the spheres as they were";
        EXPECT_EQ(Impl().session.GetModel().GetUndoName(), undo_before);
        EXPECT_NE(Presentation().tool_error.find("stopped"), std::string::npos) << Presentation().tool_error;
      }),
      Frames(3),
      Do([this] { SaveScreenshot("union_tool_stopped_by_esc"); }),
      // The Esc that stopped the union left the first sphere picked: one more click unites them.
      Do([&] { Click(on_second().x, on_second().y); }),
      WaitFor([this] { return GroupCount() == 1; }, "one united solid"),
      Frames(3),
      Do([&] {
        EXPECT_EQ(Impl().session.GetModel().GetUndoName(), "Union");
        EXPECT_EQ(GroupFaces(Impl().session.GetModel()), united) << "the union of a fresh start";
        SaveScreenshot("union_tool_after_a_stop");
      }),
  };
  EXPECT_EQ(Run(options, std::move(steps)), 0);
}

TEST_F(AppWindowSolids, FilletRoundsAnEdgeOfABox) {
  AppOptions options;
  options.model_path = WriteBox();
  std::vector<Step> steps{
      Loaded(),
      Do([this] {
        EXPECT_TRUE(Impl().session.Apply(application::ZoomExtentsAction{}).has_value());
        EXPECT_TRUE(Impl().session.Apply(application::SelectToolAction{tools::ToolKind::kFillet}).has_value());
      }),
      Frames(30),
      // The box's near vertical edge, then a radius dragged out across its left face.
      Do([this] { MoveToFramed(-60, 55); }),
      Frames(2),
      Do([this] { ClickFramed(-60, 55); }),
      Frames(2),
      Do([this] { MoveToFramed(-110, 55); }),
      Frames(3),
      Do([this] { SaveScreenshot("fillet_preview"); }),
      Do([this] { ClickFramed(-110, 55); }),
      WaitFor([this] { return FaceCount() > 6; }, "the rounded edge"),
      Frames(3),
      Do([this] {
        EXPECT_EQ(Impl().session.GetModel().GetUndoName(), "Fillet");
        SaveScreenshot("fillet");
      }),
  };
  EXPECT_EQ(Run(options, std::move(steps)), 0);
}

TEST_F(AppWindowSolids, SweepCarriesASquareAlongTheSelectedPath) {
  AppOptions options;
  {
    // A 1 m square standing across the start of a path that runs 3 m along red, then 2 m along green.
    model::ModelBuilder builder;
    const model::Entities root = builder.RootEntities();
    model::test::AddPolygonFace(builder, root, {{{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}});
    const std::vector<model::Vertex> path{builder.AddVertex(root, {0, 0.5, 0.5}),
                                          builder.AddVertex(root, {3, 0.5, 0.5}),
                                          builder.AddVertex(root, {3, 2.5, 0.5})};
    for (size_t i = 0; i + 1 < path.size(); ++i) {
      builder.AddEdge(root, path[i], path[i + 1], std::nullopt, false, false, false);
    }
    options.model_path = Write(builder, "path.qrvl");
  }
  std::vector<Step> steps{
      Loaded(),
      Do([this] {
        EXPECT_TRUE(Impl().session.Apply(application::ZoomExtentsAction{}).has_value());
        const std::vector<model::Edge> edges = Impl().session.GetModel().GetRootEntities().GetEdges();
        std::vector<model::DrawingElement> path;
        for (const model::Edge& edge : edges) {
          if (edge.GetFaces().empty()) path.push_back(edge);
        }
        ASSERT_EQ(path.size(), 2u);
        EXPECT_TRUE(Impl().session.GetSelection().Apply(path, tools::SelectionMode::kReplace).has_value());
        EXPECT_TRUE(Impl().session.Apply(application::SelectToolAction{tools::ToolKind::kSweep}).has_value());
      }),
      Frames(30),
      Do([this] { MoveToFramed(-250, -45); }),
      Frames(3),
      Do([this] { SaveScreenshot("sweep_hover"); }),
      Do([this] { ClickFramed(-250, -45); }),
      WaitFor([this] { return FaceCount() > 1; }, "the swept faces"),
      Frames(3),
      Do([this] {
        EXPECT_EQ(Impl().session.GetModel().GetUndoName(), "Sweep");
        SaveScreenshot("sweep");
      }),
  };
  EXPECT_EQ(Run(options, std::move(steps)), 0);
}

}  // namespace
}  // namespace app::window_test
