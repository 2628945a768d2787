// Tests of the Position Texture tool driven with scripted pointer events over a textured face: where the pins
// start, what each drag stores, the menu commands and Escape.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "BuilderShapes.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/TextureTransforms.h"
#include "tools/EditContext.h"
#include "tools/TexturePositionTool.h"
#include "viewport/View.h"

namespace tools {
namespace {

using P3 = cgmath::Point3<double>;
using Uv = cgmath::Point2<double>;

// The normal of the test face, which lies in the plane z = 0. The texture coordinate functions
// need it along with the point.
const cgmath::Vector3<double> kUp{0, 0, 1};

// A 4 m by 2 m face painted with a 2 m by 1 m texture, seen from 6 m above its middle.
class TexturePositionToolTest : public testing::Test {
 protected:
  // The steps depend on each other: the root path is made from the built model and the edit
  // context from that path, which is why these members are optionals filled in here. The view's
  // queries come last, once model, viewport and camera are all set.
  TexturePositionToolTest() {
    model::ModelBuilder builder;
    const model::Material bricks = builder.AddMaterial("Bricks", {1, 1, 1, 1}, {{{1, 2, 3}, 2.0, 1.0}});
    face.emplace(model::test::AddPolygonFace(builder, builder.RootEntities(),
                                             {{{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}}}, bricks));
    model.emplace(std::move(*builder.Build()));
    root.emplace(*model::InstancePath::Root(*model));
    edit_context.emplace(*root);
    view.SetViewportSize({800, 600}, {800, 600}, 1);
    view.GetCamera() = camera::Camera::MakeCamera({2, 1, 6}, {2, 1, 0}, {0, 1, 0}, true, 45);
    EXPECT_TRUE(view.RebuildQueries(*model).has_value());
  }

  // Built afresh for each use over the fixture's one model, view and edit context, so that
  // separate gestures and commands act on the same state.
  ToolContext Context() { return {view, ToolDocument{*model, edit_context->selection, *edit_context, *root}}; }
  // Starts positioning on the face. The last argument is the tool to go back to, which the Escape,
  // Done, Enter and click-away tests read back as kLine.
  void Begin(const std::optional<P3>& point) {
    ToolContext context = Context();
    tool.Begin(context, *face, point, ToolKind::kLine);
  }
  // The tool takes pixels while the cases are written in model points. A point that does not
  // project makes value() throw, which fails the test.
  cgmath::Point2<float> Pixel(const P3& point) { return view.ProjectPoint(point).value(); }

  // Press at `from`, move through the points on the way and release at the last; the view follows each commit.
  void Drag(const P3& from, const std::vector<P3>& through) {
    ToolContext context = Context();
    ASSERT_TRUE(tool.OnLeftButtonDown(context, 0, Pixel(from)).has_value());
    for (const P3& point : through) {
      const ToolResult moved = tool.OnPointerMove(context, 0, Pixel(point));
      ASSERT_TRUE(moved.has_value()) << moved.error().message;
      ASSERT_TRUE(view.RebuildQueries(*model).has_value());
    }
    // The release is sent at the last point moved to, so `through` must hold at least one point.
    ASSERT_TRUE(tool.OnLeftButtonUp(context, 0, Pixel(through.back())).has_value());
  }
  // Reads the face's stored transform at the time of the call, so it sees what was committed.
  // Coordinates are lengths on the face, not fractions of a tile: with no transform, the point
  // (1.3, 0.6, 0) shows (1.3, 0.6).
  Uv ShownAt(const P3& point) { return model::ComputeTextureCoordinates(point, kUp, face->GetUvTransform()); }
  void ExpectShows(const P3& point, const Uv& uv) {
    const Uv shown = ShownAt(point);
    EXPECT_NEAR(shown.x, uv.x, 1e-6);
    EXPECT_NEAR(shown.y, uv.y, 1e-6);
  }
  // Commands travel as plain numbers, the form RunCommand takes, so the enum is cast here.
  ToolResult Command(TextureCommand command) {
    ToolContext context = Context();
    return tool.RunCommand(context, static_cast<uint32_t>(command));
  }

  std::optional<model::Model> model;
  std::optional<model::Face> face;
  std::optional<model::InstancePath> root;
  std::optional<EditContext> edit_context;
  viewport::View view;
  TexturePositionTool tool;
};

TEST_F(TexturePositionToolTest, PinsStartAtTheCornersOfTheTileUnderThePoint) {
  struct Case {
    std::optional<P3> point;
    Uv lower_left;
  };
  // A point on a tile border belongs to the tile above and to the right; no point means the face's first corner.
  for (const Case& c : {Case{P3{2.5, 0.5, 0}, {2, 0}}, Case{P3{2, 1, 0}, {2, 1}}, Case{std::nullopt, {0, 0}}}) {
    // Tiles are 2 wide and 1 high, so (2.5, 0.5) lies in the second column and first row, whose
    // lower left corner is (2, 0).
    Begin(c.point);
    const Uv l = c.lower_left;
    // The pin order is lower left, lower right, upper left, upper right, which the drag cases call
    // red, green, blue and yellow. Index 3 is therefore the yellow pin.
    const TexturePositionTool::Pins expected{{{l.x, l.y}, {l.x + 2, l.y}, {l.x, l.y + 1}, {l.x + 2, l.y + 1}}};
    EXPECT_EQ(tool.PinCoordinates(), expected);
    // Without a transform, a pin's point on the face has the same x and y as its texture
    // coordinates, so both can be compared with one expected array.
    const auto points = tool.PinPoints(std::nullopt);
    ASSERT_TRUE(points.has_value());
    for (size_t pin = 0; pin < 4; ++pin) {
      EXPECT_NEAR((*points)[pin].x, expected[pin].x, 1e-9);
      EXPECT_NEAR((*points)[pin].y, expected[pin].y, 1e-9);
    }
  }
  EXPECT_TRUE(tool.FixedPins());
  EXPECT_EQ(tool.PositionedFace(), face);
}

TEST_F(TexturePositionToolTest, EachDragIsOneEntryWithTheKindOfPlacementItsPinAsks) {
  struct Case {
    std::string name;
    P3 from;
    std::vector<P3> through;
    // The texture coordinate grabbed at `from`, which must end up under the last point of the
    // drag. Dragging the texture from (1.3, 0.6) to (1.7, 0.8) leaves (1.3, 0.6) showing at (1.7,
    // 0.8).
    Uv shown_at_end;
    bool perspective;
  };
  // Pins start at (0, 0), (2, 0), (0, 1) and (2, 1).
  const std::vector<Case> cases{
      {"texture", {1.3, 0.6, 0}, {{1.5, 0.7, 0}, {1.7, 0.8, 0}}, {1.3, 0.6}, false},
      {"red pin", {0, 0, 0}, {{0.2, 0.3, 0}, {0.3, 0.35, 0}}, {0, 0}, false},
      {"green pin", {2, 0, 0}, {{2.1, 0.2, 0}, {1.7, 0.45, 0}}, {2, 0}, false},
      {"blue pin", {0, 1, 0}, {{0.2, 1.2, 0}, {0.35, 1.3, 0}}, {0, 1}, false},
      {"yellow pin", {2, 1, 0}, {{2.2, 1.2, 0}, {2.45, 1.35, 0}}, {2, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin(P3{0.5, 0.5, 0});
    // Counted before a drag with two moves: a single new entry afterwards shows that the second
    // move did not add one of its own.
    const uint64_t undo_count = model->GetUndoCount();
    Drag(c.from, c.through);
    EXPECT_EQ(model->GetUndoCount(), undo_count + 1);
    EXPECT_EQ(model->GetUndoName(), "Position Texture");
    ASSERT_TRUE(face->GetUvTransform().has_value());
    // The helper is true when there is no perspective, hence the negation. Only the yellow pin's
    // drag is expected to bring perspective in.
    EXPECT_EQ(!model::HasNoUvPerspective(*face->GetUvTransform()), c.perspective);
    ExpectShows(c.through.back(), c.shown_at_end);
    // One undo must take back the whole drag and leave no transform, which also gives the next
    // case the same start. The queries are then rebuilt so that its press is resolved against the
    // restored face.
    ASSERT_TRUE(model->Undo().has_value());
    EXPECT_FALSE(face->GetUvTransform().has_value());
    ASSERT_TRUE(view.RebuildQueries(*model).has_value());
  }
}

TEST_F(TexturePositionToolTest, TheGreenPinTurnsAndScalesAboutTheRedOne) {
  Begin(P3{0.5, 0.5, 0});
  // The line from red to green goes from length 2 along x to length 1 along y, a quarter turn at
  // half size. Texture (2, 0) then lands on (0, 1), and (0, 2) lands on (-1, 0). That last point
  // is off the face, which does not matter because only the transform is evaluated.
  Drag({2, 0, 0}, {{1.5, 0.5, 0}, {0, 1, 0}});
  ExpectShows({0, 0, 0}, {0, 0});
  ExpectShows({0, 1, 0}, {2, 0});
  ExpectShows({-1, 0, 0}, {0, 2});
}

TEST_F(TexturePositionToolTest, EscapeDuringADragPutsThePlacementBack) {
  Begin(P3{0.5, 0.5, 0});
  ToolContext context = Context();
  ASSERT_TRUE(tool.OnLeftButtonDown(context, 0, Pixel({2, 1, 0})).has_value());
  // The move changes the model while the button is still down, so cancelling has a stored
  // transform to take back and not just a preview to drop.
  ASSERT_TRUE(tool.OnPointerMove(context, 0, Pixel({2.4, 1.3, 0})).value().changes.has_value());
  ASSERT_TRUE(face->GetUvTransform().has_value());
  tool.Cancel(context, CancelReason::kEscape);
  EXPECT_FALSE(face->GetUvTransform().has_value());
  EXPECT_EQ(tool.ToolAfterCancel(CancelReason::kEscape), ToolKind::kLine);
  // A cancel caused by the history names no tool to go to, unlike Escape.
  EXPECT_EQ(tool.ToolAfterCancel(CancelReason::kHistory), std::nullopt);
}

TEST_F(TexturePositionToolTest, FlipsTurnsAndResetAreOneEntryEach) {
  Begin(P3{0.5, 0.5, 0});
  Drag({1.3, 0.6, 0}, {{1.5, 0.7, 0}});
  const std::optional<model::UvTransform> dragged = face->GetUvTransform();
  const uint64_t undo_count = model->GetUndoCount();

  // The middle of the pins' tile stays where it is.
  const P3 middle = model::PointForTextureCoordinates({1, 0.5}, {0, 0, 0}, kUp, dragged).value();
  ASSERT_TRUE(Command(TextureCommand::kFlipLeftRight).has_value());
  ExpectShows(middle, {1, 0.5});
  // Found with the placement from before the flip, so it is a fixed point on the face. Mirroring
  // about u = 1 turns its 1.5 into 2 - 1.5 = 0.5.
  const P3 right_of_middle = model::PointForTextureCoordinates({1.5, 0.5}, {0, 0, 0}, kUp, dragged).value();
  ExpectShows(right_of_middle, {0.5, 0.5});
  ASSERT_TRUE(Command(TextureCommand::kFlipLeftRight).has_value());
  ASSERT_TRUE(Command(TextureCommand::kFlipUpDown).has_value());
  // The second left-right flip cancels the first, and the up-down flip mirrors about v = 0.5,
  // where this point lies. It therefore shows its first coordinate again.
  ExpectShows(right_of_middle, {1.5, 0.5});
  EXPECT_EQ(model->GetUndoCount(), undo_count + 3);

  // A second up-down flip cancels the first, which leaves the dragged placement as the start for
  // the turns.
  ASSERT_TRUE(Command(TextureCommand::kFlipUpDown).has_value());
  const std::optional<model::UvTransform> before_turns = face->GetUvTransform();
  // Four quarter turns make 360 degrees, and 180 + 270 + 270 makes 720, so the transform must come
  // back to where it was, apart from rounding.
  for (int turn = 0; turn < 4; ++turn) ASSERT_TRUE(Command(TextureCommand::kRotate90).has_value());
  ASSERT_TRUE(Command(TextureCommand::kRotate180).has_value());
  ASSERT_TRUE(Command(TextureCommand::kRotate270).has_value());
  ASSERT_TRUE(Command(TextureCommand::kRotate270).has_value());
  for (size_t i = 0; i < 9; ++i) EXPECT_NEAR((*face->GetUvTransform())[i], (*before_turns)[i], 1e-9);
  EXPECT_EQ(model->GetUndoName(), "Position Texture");

  ASSERT_TRUE(Command(TextureCommand::kReset).has_value());
  EXPECT_FALSE(face->GetUvTransform().has_value()) << "the face had no placement of its own at the start";
  // Twelve entries since the drag: four flips, four quarter turns, three larger turns and the
  // reset.
  EXPECT_EQ(model->GetUndoCount(), undo_count + 12);
}

TEST_F(TexturePositionToolTest, DoneAndEnterReturnAndFixedPinsToggle) {
  Begin(P3{0.5, 0.5, 0});
  EXPECT_EQ(Command(TextureCommand::kDone)->next_tool, ToolKind::kLine);
  ToolContext context = Context();
  EXPECT_EQ(tool.OnKeyDown(context, Key::kEnter, false, 0)->next_tool, ToolKind::kLine);
  // Copied into a string of its own, so that the comparison after the toggle does not depend on
  // what Status returns by then.
  const std::string fixed(tool.Status().message);
  ASSERT_TRUE(Command(TextureCommand::kToggleFixedPins).has_value());
  EXPECT_FALSE(tool.FixedPins());
  EXPECT_FALSE(tool.Status().toggles[0].on);
  EXPECT_NE(tool.Status().message, fixed);
}

TEST_F(TexturePositionToolTest, AClickOnAPinPicksItUpAndTheNextClickPutsItDown) {
  Begin(P3{0.5, 0.5, 0});
  ToolContext context = Context();
  const uint64_t undo_count = model->GetUndoCount();
  // Press and release on the same pixel make a click, which lifts the pin instead of dragging the
  // texture. The pin then follows moves made with no button down until the next click.
  ASSERT_TRUE(tool.OnLeftButtonDown(context, 0, Pixel({2, 1, 0})).has_value());
  ASSERT_TRUE(tool.OnLeftButtonUp(context, 0, Pixel({2, 1, 0})).has_value());
  EXPECT_EQ(tool.Status().message, "Click to place the pin on the texture. Escape finishes.");
  ASSERT_TRUE(tool.OnPointerMove(context, 0, Pixel({2.5, 1.5, 0})).has_value());
  ASSERT_TRUE(tool.OnLeftButtonDown(context, 0, Pixel({2.5, 1.5, 0})).has_value());
  ASSERT_TRUE(tool.OnLeftButtonUp(context, 0, Pixel({2.5, 1.5, 0})).has_value());
  EXPECT_NEAR(tool.PinCoordinates()[3].x, 2.5, 1e-3);
  EXPECT_NEAR(tool.PinCoordinates()[3].y, 1.5, 1e-3);
  // Placing a lifted pin changes where it sits on the texture and not how the texture lies on the
  // face, so the model gets no entry.
  EXPECT_EQ(model->GetUndoCount(), undo_count);
  // A click away from the face and its pins ends positioning.
  ASSERT_TRUE(tool.OnLeftButtonDown(context, 0, {5, 5}).has_value());
  EXPECT_EQ(tool.OnLeftButtonUp(context, 0, {5, 5})->next_tool, ToolKind::kLine);
}

}  // namespace
}  // namespace tools
