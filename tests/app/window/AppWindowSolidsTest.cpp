#include "AppWindowFixture.h"
#include "BuilderShapes.h"
#include "SolidGroups.h"
#include "application/actions/SessionAction.h"
#include "model/Edge.h"
#include "model/Entities.h"
#include "model/Model.h"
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
