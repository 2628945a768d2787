// The guides and annotations a frame records from the occurrences kept between frames: whatever changes the model or
// the view's hidden filters shows in the next frame, and a model without any records nothing.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BuilderShapes.h"
#include "OverlayCommandsOf.h"
#include "application/presentation/FrameRecording.h"
#include "application/presentation/OverlayOccurrences.h"
#include "application/presentation/SelectionOverlay.h"
#include "model/ComponentDefinition.h"
#include "model/Group.h"
#include "model/Layer.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/ModelOperation.h"
#include "model/Text.h"
#include "viewport/View.h"

namespace application::overlay_occurrences_test {
namespace {

using P3 = cgmath::Point3<double>;

// A square in the root, and a group moved up by 5 whose contents hold a square; no guides, no annotations.
struct KeptScene {
  model::Model model;
  model::Group group{{}, model::EntityId()};
  viewport::View view;
  // Lives as long as the scene and is handed to each frame, so a test sees stale occurrences if a
  // change goes unnoticed between two frames.
  OverlayOccurrences kept;

  KeptScene() {
    model::ModelBuilder builder;
    model::test::AddPolygonFace(builder, builder.RootEntities(), {model::test::Square(0, 0, 1)});
    const model::ComponentDefinition contents = builder.AddComponentDefinition("");
    model::test::AddPolygonFace(builder, contents.GetEntities(), {model::test::Square(0, 0, 1)});
    // The translation tells group contents from root contents in the results: a guide at (1, 0, 0)
    // in the group has to be recorded at (1, 0, 5).
    group = builder.AddGroup(builder.RootEntities(), "group", contents, cgmath::Affine3<double>::Translation({0, 0, 5}),
                             std::nullopt, false);
    auto built = builder.Build();
    EXPECT_TRUE(built.has_value());
    model = std::move(*built);
    view.GetCamera() = camera::Camera::MakeCamera({0, 0, 20}, {0, 0, 0}, {0, 1, 0}, true, 45);
    view.SetViewportSize({200, 200}, {200, 200}, 1);
  }

  // A failed assertion inside the callback returns only from the callback, so the operation is
  // still committed, and one in here returns only from Edit. The calling test carries on in both
  // cases.
  void Edit(const std::function<void(const model::ModelOperation&)>& edit) {
    auto operation = model.BeginOperation("edit");
    ASSERT_TRUE(operation.has_value());
    edit(*operation);
    ASSERT_TRUE(operation->Commit().has_value());
  }

  // The edit context and the selection overlay are made anew for each call. Only the model, the
  // view and the kept occurrences carry over from one frame to the next.
  drawing::FrameSnapshot Frame() {
    const tools::EditContext context(*model::InstancePath::Root(model));
    SelectionOverlay overlay;
    return RecordViewportFrame(view, FrameDocument{model, context, &kept}, &overlay, std::nullopt);
  }

  // The guide points of the frame.
  std::vector<P3> GuidePoints() {
    std::vector<P3> points;
    // CommandsOf returns copies, so the loop does not depend on the temporary frame, which is gone
    // before the first pass.
    for (const auto& command : test::CommandsOf<drawing::OverlayPoints>(Frame().guides)) {
      points.insert(points.end(), command.points.begin(), command.points.end());
    }
    return points;
  }
};

TEST(OverlayOccurrencesTest, AModelWithoutGuidesOrAnnotationsRecordsNone) {
  KeptScene s;
  // The first frame meets occurrences that have not been filled yet, the second one those left by
  // the first.
  for (int frame = 0; frame < 2; ++frame) EXPECT_TRUE(s.Frame().guides.empty());
  EXPECT_TRUE(s.kept.GuideLines().empty());
  EXPECT_TRUE(s.kept.GuidePoints().empty());
  EXPECT_TRUE(s.kept.FacingGuideOccurrences().empty());
  EXPECT_TRUE(s.kept.AnnotatedOccurrences().empty());
}

TEST(OverlayOccurrencesTest, KeptGuidesFollowEditsHidingLayersAndUndo) {
  KeptScene s;
  // Records a frame before any guide exists, so the edit that follows has to be noticed against an
  // already kept, empty result.
  ASSERT_TRUE(s.GuidePoints().empty());
  const model::Entities contents = s.group.GetDefinition().GetEntities();
  s.Edit([&](const model::ModelOperation& operation) {
    // With a zero second vector the guide is recorded as a point and not as a line, which is why
    // GuidePoints finds it.
    ASSERT_TRUE(contents.AddGuide(operation, {1, 0, 0}, {0, 0, 0}).has_value());
  });
  EXPECT_EQ(s.GuidePoints(), (std::vector<P3>{{1, 0, 5}}));

  s.Edit([&](const model::ModelOperation& operation) { ASSERT_TRUE(s.group.SetHidden(operation, true).has_value()); });
  EXPECT_TRUE(s.GuidePoints().empty());
  // This changes only the view's filter and not the model, so the kept occurrences have to follow
  // the view as well. The hidden group's guide returns and then goes again.
  s.view.SetShowHiddenObjects(true);
  EXPECT_EQ(s.GuidePoints(), (std::vector<P3>{{1, 0, 5}}));
  s.view.SetShowHiddenObjects(false);
  EXPECT_TRUE(s.GuidePoints().empty());
  // The filter changes are no model operations, so this takes back the hiding of the group.
  ASSERT_TRUE(s.model.Undo().has_value());
  EXPECT_EQ(s.GuidePoints(), (std::vector<P3>{{1, 0, 5}}));

  // Filled inside the callback and needed after it, hence the optional.
  std::optional<model::Layer> layer;
  s.Edit([&](const model::ModelOperation& operation) {
    auto created = s.model.CreateLayer(operation, "off", {1, 1, 1, 1});
    ASSERT_TRUE(created.has_value());
    layer = *created;
    ASSERT_TRUE(s.group.SetLayer(operation, *layer).has_value());
  });
  ASSERT_TRUE(layer.has_value());
  // Moving the group to a layer that is still visible must not lose the guide. The next edit turns
  // only the layer off.
  EXPECT_EQ(s.GuidePoints(), (std::vector<P3>{{1, 0, 5}}));
  s.Edit([&](const model::ModelOperation& operation) { ASSERT_TRUE(layer->SetVisible(operation, false).has_value()); });
  EXPECT_TRUE(s.GuidePoints().empty());
  // Takes back just the last operation, so the group remains on the layer, which is visible again.
  ASSERT_TRUE(s.model.Undo().has_value());
  EXPECT_EQ(s.GuidePoints(), (std::vector<P3>{{1, 0, 5}}));
}

TEST(OverlayOccurrencesTest, AnOpenOperationIsFollowedFrameByFrame) {
  KeptScene s;
  ASSERT_TRUE(s.GuidePoints().empty());
  auto operation = s.model.BeginOperation("live");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(s.model.GetRootEntities().AddGuide(*operation, {2, 0, 0}, {0, 0, 0}).has_value());
  // The guide shows before any commit, and unmoved, since it lies in the root and not in the
  // translated group.
  EXPECT_EQ(s.GuidePoints(), (std::vector<P3>{{2, 0, 0}}));
  // Aborting removes the guide again, and the next frame must not show the one kept from the frame
  // before.
  operation->Abort();
  EXPECT_TRUE(s.GuidePoints().empty());
}

TEST(OverlayOccurrencesTest, TextsAddedInsideAGroupAreRecordedInTheNextFrame) {
  KeptScene s;
  // Only growth against this count is checked, so the test does not depend on how many commands
  // one text records.
  const size_t before = s.Frame().annotations.size();
  const model::Entities contents = s.group.GetDefinition().GetEntities();
  s.Edit([&](const model::ModelOperation& operation) {
    ASSERT_TRUE(contents.AddText(operation, "note", {0, 0, 0}, {0, 0, 1}, model::TextStyle{}).has_value());
  });
  EXPECT_GT(s.Frame().annotations.size(), before);
  // The text lies in the contents of the group, so the single annotated occurrence is the group's,
  // with its upward move of 5 as the transform.
  ASSERT_EQ(s.kept.AnnotatedOccurrences().size(), 1u);
  EXPECT_EQ(s.kept.AnnotatedOccurrences()[0].transform.Translation(), (cgmath::Vector3<double>{0, 0, 5}));
}

}  // namespace
}  // namespace application::overlay_occurrences_test
