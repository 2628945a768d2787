// The Move tool in the real window refuses a typed move whose result would leave the coordinate range, and its
// status line names the range and what would pass it.
#include <X11/keysym.h>

#include <string>
#include <vector>

#include "AppWindowFixture.h"
#include "SolidGroups.h"
#include "application/actions/SessionAction.h"
#include "model/Entities.h"
#include "model/Group.h"
#include "model/Model.h"
#include "model/project/EncodeProject.h"
#include "model/project/ProjectFiles.h"
#include "tools/Selection.h"
#include "tools/ToolKind.h"

namespace app::window_test {
namespace {

class AppWindowMove : public AppWindowTest {
 protected:
  // A 2 m box group about the origin. Seen from the top, the view's middle is its top face's middle, at x = 0:
  // moved 99999.5 m from there along red, the destination lies in the range but the box's far side ends 0.5 m past.
  std::filesystem::path WriteBox() {
    model::ModelBuilder builder;
    model::test::AddBoxGroup(builder, builder.RootEntities(), {-1, -1, 0}, {1, 1, 2});
    auto built = builder.Build();
    EXPECT_TRUE(built.has_value());
    const std::filesystem::path project = folder_ / "box.qrvl";
    auto bytes = model::project::EncodeProject(*built, std::nullopt);
    EXPECT_TRUE(bytes.has_value() && model::project::WriteProjectFile(project, *bytes));
    return project;
  }
  model::Group Box() { return Impl().session.GetModel().GetRootEntities().GetGroups().front(); }
  // Zoom Extents frames the box in the middle of the view: points from there, in view pixels.
  WindowPoint FramedPoint(float dx, float dy) {
    const std::optional<application::ViewportRect> view = Impl().gui.ViewportRect();
    return view ? ViewPoint(view->width * 0.5f + dx, view->height * 0.5f + dy) : WindowPoint{};
  }
  // Picks the box up at its middle, locks the move to red with the right arrow, types the length and Enter.
  std::vector<Step> TypedMove(const std::string& length) {
    return {Do([this] { MoveTo(FramedPoint(0, 0).x, FramedPoint(0, 0).y); }),
            Frames(3),
            Do([this] { Click(FramedPoint(0, 0).x, FramedPoint(0, 0).y); }),
            Frames(2),
            Do([this] { MoveTo(FramedPoint(60, 0).x, FramedPoint(60, 0).y); }),
            Frames(2),
            Do([this] { RealKey(XK_Right); }),
            Frames(2),
            Do([this] { MoveTo(FramedPoint(90, 0).x, FramedPoint(90, 0).y); }),
            Frames(2),
            Do([this] { EXPECT_EQ(Presentation().inference_lock, "red_axis"); }),
            Do([this, length] { RealType(length); }),
            Frames(3),
            Do([this] { RealKey(XK_Return); }),
            WaitFor([this] { return Presentation().status_is_error; }, "the refusal")};
  }
  // The refusal stands in the status line, and the box has not moved.
  Step Refused(const std::string& status, const std::string& screenshot) {
    return Do([this, status, screenshot] {
      SaveScreenshot(screenshot);
      const application::PresentationState state = Presentation();
      EXPECT_EQ(state.guidance, status);
      EXPECT_TRUE(state.status_is_error);
      EXPECT_EQ(Impl().session.GetModel().GetUndoCount(), 0u);
      EXPECT_EQ(Box().GetTransformation().Translation(), (cgmath::Vector3<double>{0, 0, 0}));
    });
  }
};

TEST_F(AppWindowMove, TypedMovesPastTheRangeAreRefusedNamingTheRange) {
  AppOptions options;
  options.model_path = WriteBox();
  std::vector<Step> steps{
      WaitFor(
          [this] {
            return Impl().gui.IsSettled() && !Impl().IsBusy() &&
                   Impl().session.GetModel().GetRootEntities().GetGroups().size() == 1;
          },
          "the box"),
      Do([this] {
        EXPECT_TRUE(Impl().session.Apply(application::SetStandardViewAction{1}).has_value());
        EXPECT_TRUE(Impl().session.Apply(application::ZoomExtentsAction{}).has_value());
        const std::vector<model::DrawingElement> box{Box()};
        ASSERT_TRUE(Impl().session.GetSelection().Apply(box, tools::SelectionMode::kReplace).has_value());
        EXPECT_TRUE(Impl().session.Apply(application::SelectToolAction{tools::ToolKind::kMove}).has_value());
      }),
      Frames(30),
  };
  const auto append = [&steps](std::vector<Step> more) {
    for (Step& step : more) steps.push_back(std::move(step));
  };
  // A length that puts the destination itself past the range.
  append(TypedMove("300000"));
  steps.push_back(
      Refused("The destination would pass the supported coordinate range of ±1e5 m. The length is outside the "
              "supported geometry range.",
              "move_refused_destination"));
  steps.push_back(Do([this] { RealKey(XK_Escape); }));
  steps.push_back(WaitFor([this] { return !Presentation().status_is_error; }, "the cancelled move"));
  // A length in range whose moved box would pass it.
  append(TypedMove("99999.5"));
  steps.push_back(
      Refused("The moved selection would pass the supported coordinate range of ±1e5 m: resulting transformation "
              "is outside the supported range.",
              "move_refused_result"));
  EXPECT_EQ(Run(options, std::move(steps)), 0);
}

}  // namespace
}  // namespace app::window_test
