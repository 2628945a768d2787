// A plugin tool as the user meets it through the coordinator: its options surface, shown while the tool is active
// and fed back into what the tool shows; its events in the coordinates of the group being edited; and the plugin's
// images drawn by its overlay.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CoordinatorFixture.h"
#include "model/InstancePath.h"
#include "model/Model.h"
#include "viewport/View.h"

namespace plugins::testing {
namespace {

// A brush whose width is set in its options, which reports where it was pressed, and a command that makes a group
// moved 10 m along x.
constexpr std::string_view kBrush = R"(
export function activate(context) {
  const model = quarvel.activeModel;
  let width = 2;
  const tool = context.registerTool({ id: "brush", title: "Brush",
    activate() { tool.status = `width ${width}`; },
    onMouseDown(event) {
      const { position, worldPosition } = event.point;
      tool.status = `local ${position.x.toFixed(1)} world ${worldPosition.x.toFixed(1)}`;
    },
    options(ui) {
      width = ui.number("Width", width);
      tool.status = `width ${width}`;
    } });
  context.registerCommand({ id: "pick", title: "Pick", run: () => tool.select() });
  context.registerCommand({ id: "box", title: "Box", run: () => model.operation("Box", () => {
    const group = model.activeEntities.addGroup();
    group.entities.addEdges([[0, 0, 0], [1, 0, 0]]);
    group.transformation = quarvel.Transformation.translation([10, 0, 0]);
  }) });
  const image = context.createImage({ width: 2, height: 1, pixels: new Uint8Array([255, 0, 0, 255, 0, 0, 255, 255]) });
  context.addOverlay((view) => view.image(image, [[10, 10], [30, 10], [30, 20], [10, 20]], { screen: true,
    opacity: 0.5 }));
}
)";

class CoordinatorToolOptionsTest : public CoordinatorTest {
 protected:
  void SetUp() override {
    CoordinatorTest::SetUp();
    WritePlugin("brusher", kBrush);
    coordinator_->Load();
    Frame();
    ASSERT_EQ(Find(Presentation(), "brusher")->error, "");
  }
  // The brush's options as the interface finds them; fails the test when there are none.
  extensions::SurfaceEntry Options() {
    const application::PresentationState state = Presentation();
    const auto found = std::ranges::find_if(state.plugin_surfaces, [](const extensions::SurfaceEntry& entry) {
      return entry.plugin_id == "brusher" && entry.surface_id == "@tool/brush";
    });
    if (found == state.plugin_surfaces.end()) {
      ADD_FAILURE() << "the brush has no options surface";
      return {};
    }
    return *found;
  }
  std::string Guidance() { return session_.BuildPresentation().guidance; }
  // The local and world x the brush reported for its last press.
  std::pair<double, double> PressedAt() {
    const std::string shown = Guidance();
    EXPECT_TRUE(shown.starts_with("local ")) << shown;
    if (!shown.starts_with("local ")) return {};
    return {std::stod(shown.substr(6)), std::stod(shown.substr(shown.find("world ") + 6))};
  }
  void Click(cgmath::Point2<float> at) {
    for (const auto kind : {application::ViewportEventKind::kPointerMove, application::ViewportEventKind::kButtonDown,
                            application::ViewportEventKind::kButtonUp}) {
      session_.HandleViewportEvent({.kind = kind, .position = at, .button = application::MouseButton::kLeft}, 0, 800,
                                   600, 1.0f);
    }
  }
};

TEST_F(CoordinatorToolOptionsTest, AToolsOptionsShowWhileItIsActiveAndChangeWhatItShows) {
  extensions::SurfaceEntry options = Options();
  EXPECT_EQ(options.kind, extensions::SurfaceKind::kToolOptions);
  EXPECT_EQ(options.title, "Brush");
  EXPECT_FALSE(options.open) << "closed until the tool is active";

  RunNextFrame("brusher", "pick");
  Frame();
  options = Options();
  ASSERT_TRUE(options.open);
  ASSERT_TRUE(options.widgets);
  ASSERT_EQ(options.widgets->size(), 1u);
  EXPECT_EQ(options.widgets->front().label, "Width");
  EXPECT_EQ(Guidance(), "width 2");

  // A changed width reaches the tool, which shows it at once without waiting for the pointer.
  coordinator_->Apply(application::PluginUiInputAction{{"brusher", "@tool/brush", options.generation},
                                                       {options.widgets->front().key, 5.0, 0}});
  Frame();
  Frame();
  EXPECT_EQ(Guidance(), "width 5");
  const tools::ToolKind brush = session_.GetActiveToolKind();
  EXPECT_GE(static_cast<uint32_t>(brush), 1000u) << "a change to the options keeps the tool";

  // Another tool closes the options.
  ASSERT_TRUE(session_.Apply(application::SelectToolAction{.tool = tools::ToolKind::kLine}));
  Frame();
  Frame();
  EXPECT_FALSE(Options().open);
}

TEST_F(CoordinatorToolOptionsTest, ToolEventsArriveInTheCoordinatesOfTheGroupBeingEdited) {
  RunNextFrame("brusher", "box");
  const model::Model& model = session_.GetModel();
  ASSERT_EQ(model.GetRootEntities().GetGroups().size(), 1u);
  // The pointer on the middle of the group's edge, which runs from x = 10 to 11 in the model.
  viewport::View projector;
  projector.SetViewportSize({800, 600}, {800, 600}, 1);
  projector.GetCamera() = session_.GetCamera();
  const std::optional<cgmath::Point2<float>> on_edge = projector.ProjectPoint({10.5, 0, 0});
  ASSERT_TRUE(on_edge);

  RunNextFrame("brusher", "pick");
  Frame();
  Click(*on_edge);
  Frame();
  const auto [local_at_root, world_at_root] = PressedAt();
  EXPECT_NEAR(world_at_root, 10.5, 0.05);
  EXPECT_DOUBLE_EQ(local_at_root, world_at_root) << "outside a group both are the same";

  auto path = model::InstancePath::Root(model)->Append(model.GetRootEntities().GetGroups().front());
  ASSERT_TRUE(path.has_value());
  ASSERT_TRUE(session_.Apply(application::EnterContextAction{*path}));
  RunNextFrame("brusher", "pick");
  Frame();
  Click(*on_edge);
  Frame();
  const auto [local_inside, world_inside] = PressedAt();
  EXPECT_NEAR(local_inside, world_at_root - 10, 0.05);
  EXPECT_NEAR(world_inside, world_at_root, 0.05);
}

TEST_F(CoordinatorToolOptionsTest, AnOverlaysImageIsDrawnWithThePluginsPicture) {
  Frame();
  const application::SessionFrame frame = session_.BuildFrame();
  ASSERT_EQ(frame.presentation.overlay_images.size(), 1u);
  const application::OverlayImage& shown = frame.presentation.overlay_images.front();
  ASSERT_TRUE(shown.image);
  EXPECT_EQ(shown.image->width, 2);
  EXPECT_EQ(shown.image->height, 1);
  EXPECT_FLOAT_EQ(shown.opacity, 0.5f);
  ASSERT_EQ(shown.quads.size(), 1u);
  EXPECT_EQ(shown.quads.front().corners[0], (cgmath::Point2<float>{10, 10}));
  EXPECT_EQ(shown.quads.front().corners[2], (cgmath::Point2<float>{30, 20}));
}

}  // namespace
}  // namespace plugins::testing
