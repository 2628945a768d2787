/*
 * Drives the extrude tool with clicks, drags, keys and typed lengths on small models, then checks
 * the faces, edges, undo entries, messages and phase that result. A click on a face starts
 * kExtruding, pointer moves and typing set the distance, and a second click, a release or Enter
 * commits it. The tool is then in kAdjusting, where a newly typed length replaces the extrusion
 * just made and a click starts the next one. The test classes differ in the model they build.
 * Where a test edits the model directly in mid-test, it rebuilds the view's queries before the
 * pointer is used again.
 */
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ExtrudeToolFixture.h"
#include "model/ComponentDefinition.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Group.h"
#include "model/ValueChecks.h"
#include "tools/Selection.h"

namespace tools::test {
namespace {

class ExtrudeToolTest : public ExtrudeToolFixture {
 protected:
  void SetUp() override { BuildModel(FreeSquare); }

  // The middle of the free square, 1 m from each of its edges, so a click there means the face and
  // not an edge.
  const P3 centre{1, 1, 0};
};

// The three ways share one tool and must end in the same state. Six faces and twelve edges make
// the box closed: the square itself did not just move up, it left a bottom behind and gained four
// sides.
TEST_F(ExtrudeToolTest, AFreeRectanglePulledUpBecomesAClosedBoxInOneStep) {
  struct Case {
    std::string_view way;
    double height;
    // The lambdas run inside the loop below, after the model has been rebuilt, so they must not
    // rely on anything read from the model when the table is made.
    std::function<void()> pull;
  };
  const Case cases[] = {
      {"drag", 1.5,
       [this] {
         // The button stays down through both moves, so here the release commits, where the next
         // case needs a second click.
         ExpectConsumed(Move(tool, centre));
         ExpectConsumed(Down(Screen(centre)));
         ExpectConsumed(Move(tool, P3{1, 1, 0.5}));
         ExpectConsumed(Move(tool, P3{1, 1, 1.5}));
         ExpectConsumed(Up(Screen(P3{1, 1, 1.5})));
       }},
      {"click, move, click", 1.5,
       [this] {
         ExpectConsumed(Click(tool, centre));
         EXPECT_EQ(tool.GetPhase(), ExtrudeTool::Phase::kExtruding);
         EXPECT_EQ(tool.Status().message, "Click or release to finish.");
         ExpectConsumed(Move(tool, P3{1, 1, 1.5}));
         EXPECT_EQ(tool.MeasurementValue(), "1.500 m");
         // Nothing is written to the model until the gesture is finished; the distance shown in
         // the box is a preview, and the model still holds the lone square.
         EXPECT_EQ(Faces().size(), 1u) << "the face only follows the pointer";
         ExpectConsumed(Click(tool, P3{1, 1, 1.5}));
       }},
      {"typed length", 2,
       [this] {
         ExpectConsumed(Click(tool, centre));
         ExpectConsumed(Move(tool, P3{1, 1, 0.5}));
         ExpectConsumed(Type(tool, "2m"));
         const MeasurementBox box = tool.MeasurementState();
         EXPECT_EQ(box.value, "2m");
         EXPECT_EQ(box.state, MeasurementBox::State::kTypedValid);
         // The box echoes the parsed length in the display format. It is positive because the
         // pointer was moved above the square first; the direction of a typed length comes from
         // the pointer.
         EXPECT_EQ(box.message, "→ 2.000 m");
         ExpectConsumed(Press(tool, Key::kEnter));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    // A fresh model per case restarts the history, which is why an undo count of 1 holds in each
    // round and not just in the first.
    BuildModel(FreeSquare);
    ToolContext context = Context();
    // The case before leaves the tool in kAdjusting with an extrusion of the previous model behind
    // it. Deactivating puts it back to the start, so that the next case begins by picking a face.
    tool.Deactivate(context);
    c.pull();
    EXPECT_EQ(Faces().size(), 6u);
    EXPECT_EQ(Edges().size(), 12u);
    // Pointer positions pass through float pixels, so a height that was pointed at is only
    // approximately met. Tests that type a length compare at 1e-9 instead.
    EXPECT_NEAR(Top(), c.height, 1e-5) << "up to the pixel";
    EXPECT_EQ(model->GetUndoName(), "Extrude");
    EXPECT_EQ(model->GetUndoCount(), 1u);
    EXPECT_EQ(tool.GetPhase(), ExtrudeTool::Phase::kAdjusting);
    EXPECT_EQ(tool.Status().message, "Type a distance, or click another face or edge.");
  }
}

// An unreadable length is reported by the measurement box alone: Enter is consumed but commits
// nothing, the status line shows no error, and the gesture stays open for a corrected text.
TEST_F(ExtrudeToolTest, TypedTextThatIsNoLengthKeepsThePromptAndCommitsNothing) {
  ExpectConsumed(Click(tool, centre));
  ExpectConsumed(Move(tool, P3{1, 1, 1}));
  ExpectConsumed(Type(tool, "2x"));
  EXPECT_TRUE(tool.IsTyping());
  const MeasurementBox box = tool.MeasurementState();
  EXPECT_EQ(box.state, MeasurementBox::State::kTypedInvalid);
  EXPECT_EQ(box.message, "Not a length");
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_EQ(Faces().size(), 1u);
  EXPECT_FALSE(tool.Status().error) << "the box says what is wrong";
  EXPECT_EQ(tool.Status().message, "Click or release to finish.");
  // Erased back to a length, Enter applies it, against the pointer's direction when it starts with a minus.
  ExpectConsumed(Press(tool, Key::kBackspace));
  // The rejected "2x" is still in the box after Enter, so two presses are needed to empty it.
  ExpectConsumed(Press(tool, Key::kBackspace));
  // The pointer is at z = 1, so plain lengths go up. The minus turns this round: -1 without a unit
  // reads as one metre down, and the box reaches from 0 to -1.
  ExpectConsumed(Type(tool, "-1"));
  EXPECT_EQ(tool.MeasurementState().message, "→ -1.000 m");
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_EQ(Faces().size(), 6u);
  double bottom = 0;
  // Start vertices are enough here, as the four bottom edges have both ends at the lowest height
  // whichever way they run.
  for (const model::Edge& edge : Edges()) bottom = std::min(bottom, edge.GetStart().GetPosition().z);
  EXPECT_NEAR(bottom, -1, 1e-9);
}

// In kAdjusting a typed length redoes the extrusion from the original square and does not add to
// it: after 1 m, typing 3m gives a height of 3, not 4.
TEST_F(ExtrudeToolTest, EnterWithANewLengthReplacesTheLastExtrusionInItsHistoryEntry) {
  ExpectConsumed(Click(tool, centre));
  ExpectConsumed(Click(tool, P3{1, 1, 1}));
  ASSERT_NEAR(Top(), 1, 1e-5);
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_EQ(model->GetUndoCount(), 1u) << "Enter with nothing typed does nothing";

  ExpectConsumed(Type(tool, "3m"));
  const ToolResult amended = Press(tool, Key::kEnter);
  ExpectConsumed(amended);
  EXPECT_TRUE(amended->changes.has_value());
  EXPECT_EQ(Faces().size(), 6u);
  EXPECT_NEAR(Top(), 3, 1e-9);
  EXPECT_EQ(model->GetUndoCount(), 1u);
  EXPECT_EQ(tool.GetPhase(), ExtrudeTool::Phase::kAdjusting);

  // One undo leads straight back to the flat square, which shows that the 1 m box did not stay in
  // the history as a step of its own.
  ASSERT_TRUE(model->Undo().has_value());
  EXPECT_EQ(Faces().size(), 1u);
  EXPECT_NEAR(Top(), 0, 1e-12);
}

// A typed distance up to the edge of the coordinate range is applied; one beyond it is refused with the range.
TEST_F(ExtrudeToolTest, ATypedDistanceBeyondTheRangeIsRefusedWithTheRange) {
  // The square lies at z = 0, so the typed distance is also the height of the new top, and the
  // limit on coordinates can be tested directly: 100000 is the last height that fits.
  ExpectConsumed(Click(tool, centre));
  ExpectConsumed(Move(tool, P3{1, 1, 1}));
  ExpectConsumed(Type(tool, "100000.001"));
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_TRUE(tool.Status().error);
  EXPECT_EQ(tool.Status().message, model::CoordinateRangeMessage("The distance") + ".");
  EXPECT_EQ(Faces().size(), 1u);
  // One press for each of the ten characters of "100000.001", which the refusal leaves in the box.
  for (int i = 0; i < 10; ++i) ExpectConsumed(Press(tool, Key::kBackspace));
  ExpectConsumed(Type(tool, "100000"));
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_EQ(Faces().size(), 6u);
  EXPECT_NEAR(Top(), model::kMaxCoordinate, 1e-9);
}

// Pointer and keyboard treat the limit differently. A pointer at z = -2 asks for -3 m and is held
// at -1 m, the depth of the box, while a typed length that goes too far is refused and not
// shortened.
TEST_F(ExtrudeToolTest, TheTopOfABoxPushedDownStopsAtTheBottom) {
  PullWithKernel(Faces().front(), 1);
  // Taken after the box is built; an equal revision later shows that the refused Enter committed
  // nothing.
  const uint64_t revision = model->GetRevision();
  const P3 top_centre{1, 1, 1};
  ExpectConsumed(Click(tool, top_centre));
  ExpectConsumed(Move(tool, P3{1, 1, -2}));
  EXPECT_EQ(tool.MeasurementValue(), "-1.000 m") << "the face stops on the opposite one";

  ExpectConsumed(Type(tool, "2m"));
  // The typed 2m has no sign and takes the downward direction of the pointer, so it becomes -2 m.
  EXPECT_EQ(tool.MeasurementState().message, "→ -2.000 m");
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_TRUE(tool.Status().error);
  EXPECT_EQ(tool.Status().message, "extrusion distance exceeds the opposite face");
  EXPECT_EQ(tool.GetPhase(), ExtrudeTool::Phase::kExtruding);
  EXPECT_EQ(model->GetRevision(), revision);
  EXPECT_EQ(Faces().size(), 6u);
  EXPECT_NEAR(Top(), 1, 1e-12);
  // A shorter length goes through.
  ExpectConsumed(Press(tool, Key::kBackspace));
  // Removing the two characters of "2m" also clears the error, before a new length is typed. The
  // 0.25 that follows still goes down, from 1 to 0.75.
  ExpectConsumed(Press(tool, Key::kBackspace));
  EXPECT_FALSE(tool.Status().error);
  ExpectConsumed(Type(tool, "0.25"));
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_NEAR(Top(), 0.75, 1e-9);
  EXPECT_EQ(model->GetUndoName(), "Extrude");
}

TEST_F(ExtrudeToolTest, PullingPastAParallelFaceThatCoversPartOfTheTopIsRefused) {
  PullWithKernel(Faces().front(), 1);
  // A free square 1 m above the box, over a quarter of its top.
  auto operation = model->BeginOperation("Square");
  ASSERT_TRUE(operation.has_value());
  // Covers x and y from 0 to 1 at z = 2, while the top of the box spans 0 to 2 at z = 1.
  const std::vector<P3> corners = model::test::Square(0, 0, 1, 2);
  model::FaceFill fill;
  fill.fill = true;
  // The index wraps round, so the fourth edge ends at the first corner and closes the square. The
  // fill makes it a face, the seventh one counted below.
  for (size_t i = 0; i < corners.size(); ++i) {
    ASSERT_TRUE(model->GetRootEntities()
                    .AddEdge(*operation, corners[i], corners[(i + 1) % corners.size()], std::nullopt, fill)
                    .has_value());
  }
  ASSERT_TRUE(operation->Commit().has_value());
  ASSERT_TRUE(view.RebuildQueries(*model).has_value());
  ASSERT_EQ(Faces().size(), 7u);
  const uint64_t revision = model->GetRevision();

  // Picked at 1.5, 1.5, outside the part the small square covers. Pulling by 1.5 would take the
  // top from z = 1 to 2.5, past the square's plane at 2.
  ExpectConsumed(Click(tool, P3{1.5, 1.5, 1}));
  ExpectConsumed(Move(tool, P3{1.5, 1.5, 1.5}));
  ExpectConsumed(Type(tool, "1.5"));
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_TRUE(tool.Status().error);
  EXPECT_EQ(tool.Status().message, "extrusion encounters a partially overlapping opposite face");
  EXPECT_EQ(model->GetRevision(), revision);
  EXPECT_EQ(Faces().size(), 7u);
  // The height of 2 comes from the free square and was there before the pull; a pull that went
  // through would show 2.5.
  EXPECT_NEAR(Top(), 2, 1e-12);
}

// A distance equal to the depth is accepted, unlike one beyond it. The pushed face meets the
// bottom and both disappear there, leaving an opening instead of a face of no thickness.
TEST_F(ExtrudeToolTest, ARectangleOnTheTopPushedDownToTheBottomCutsAHoleThroughTheBox) {
  PullWithKernel(Faces().front(), 1);
  // The user draws a rectangle on the top; it splits the top into a frame and the rectangle.
  auto operation = model->BeginOperation("Rectangle");
  ASSERT_TRUE(operation.has_value());
  const std::vector<P3> corners = model::test::Square(0.5, 0.5, 1, 1);
  for (size_t i = 0; i < corners.size(); ++i) {
    ASSERT_TRUE(model->GetRootEntities()
                    .AddEdge(*operation, corners[i], corners[(i + 1) % corners.size()], std::nullopt, {})
                    .has_value());
  }
  ASSERT_TRUE(operation->Commit().has_value());
  ASSERT_TRUE(view.RebuildQueries(*model).has_value());
  ASSERT_EQ(Faces().size(), 7u);

  ExpectConsumed(Click(tool, P3{1, 1, 1}));
  ExpectConsumed(Move(tool, P3{1, 1, 0.5}));
  ExpectConsumed(Type(tool, "1"));
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_FALSE(tool.Status().error) << tool.Status().message;
  EXPECT_EQ(model->GetUndoName(), "Extrude");
  // Top and bottom with a hole each, the four outer sides and the four sides of the hole.
  EXPECT_EQ(Faces().size(), 10u);
  const std::vector<model::Face> faces = Faces();
  // A face counts as lying at height z when its whole first loop does. The upright sides have
  // points at both heights and so never match.
  for (const double z : {0.0, 1.0}) {
    const auto face = std::ranges::find_if(faces, [&](const model::Face& f) {
      const auto loops = f.LoopPolygons({});
      return std::ranges::all_of(loops.front(), [&](const P3& p) { return std::abs(p.z - z) < 1e-12; });
    });
    ASSERT_NE(face, faces.end());
    EXPECT_EQ(face->GetLoops().size(), 2u) << "the face at height " << z << " has the hole";
  }
}

TEST_F(ExtrudeToolTest, EscapeAndAnEditFromOutsideEndTheGesture) {
  ExpectConsumed(Click(tool, centre));
  Cancel(tool);
  EXPECT_EQ(tool.GetPhase(), ExtrudeTool::Phase::kPicking);

  ExpectConsumed(Click(tool, centre));
  // Commits a change behind the tool's back while its gesture is open. The next move then finds a
  // changed model: it is not consumed, raises no error and sends the tool back to picking.
  PullWithKernel(Faces().front(), 1);
  const ToolResult moved = Move(tool, P3{1, 1, 2});
  ASSERT_TRUE(moved.has_value());
  EXPECT_FALSE(moved->consumed);
  EXPECT_EQ(tool.GetPhase(), ExtrudeTool::Phase::kPicking);
}

TEST_F(ExtrudeToolTest, AfterATemporaryToolTheDistanceGoesOnFromWhereItWas) {
  ExpectConsumed(Click(tool, centre));
  ExpectConsumed(Move(tool, P3{1, 1, 0.5}));
  ASSERT_EQ(tool.MeasurementValue(), "0.500 m");
  ToolContext context = Context();
  tool.Suspend(context);
  // With another camera the same pixel stands for another height, so the distance can't simply be
  // read from the pointer after resuming.
  view.GetCamera() = camera::Camera::MakeCamera({-4, -10, 6}, {1, 1, 0.5}, {0, 0, 1}, true, 45);
  tool.Resume(context);
  // The first move after resuming sets a new reference and leaves the value at 0.5. The next one
  // goes from 1.5 to 2, and that half metre is added: 0.5 + 0.5 = 1.
  ExpectConsumed(Move(tool, P3{1, 1, 1.5}));
  EXPECT_EQ(tool.MeasurementValue(), "0.500 m") << "no jump to where the pointer now points";
  ExpectConsumed(Move(tool, P3{1, 1, 2}));
  EXPECT_EQ(tool.MeasurementValue(), "1.000 m") << "and the pointer's motion counts from there";
}

// Two separate squares, at x from 0 to 2 and from 3 to 5, so that a distance used on one face can
// be repeated on, or taken from, the other.
class ExtrudeRepeatTest : public ExtrudeToolFixture {
 protected:
  // The free square, and a second one to its right that becomes a 1 m box.
  void SetUp() override {
    BuildModel([](model::ModelBuilder& builder) {
      FreeSquare(builder);
      model::test::AddPolygonFace(builder, builder.RootEntities(), {model::test::Square(3, 0, 2)});
    });
  }

  // Two clicks at the pixel of `point` in quick succession.
  void DoubleClick(const P3& point) {
    // The first click starts a gesture on the face. The second comes with no movement between, and
    // is taken as a request to repeat the last distance, not as a commit at zero.
    ExpectConsumed(Click(tool, point));
    ExpectConsumed(Click(tool, point));
  }
};

TEST_F(ExtrudeRepeatTest, ADoubleClickRepeatsTheShownDistanceOnAnotherFace) {
  ExpectConsumed(Click(tool, P3{1, 1, 0}));
  ExpectConsumed(Move(tool, P3{1, 1, 1}));
  ExpectConsumed(Type(tool, "0.75m"));
  ExpectConsumed(Press(tool, Key::kEnter));
  ASSERT_NEAR(Top(), 0.75, 1e-9);

  DoubleClick(P3{4, 1, 0});
  EXPECT_EQ(model->GetUndoCount(), 2u);
  // Two closed boxes of six faces each. The corner checked next belongs to the right square, so
  // the repeat went to the face that was clicked.
  EXPECT_EQ(Faces().size(), 12u);
  EXPECT_TRUE(HasVertexAt(P3{5, 2, 0.75}));
  EXPECT_EQ(tool.GetPhase(), ExtrudeTool::Phase::kAdjusting);
}

TEST_F(ExtrudeRepeatTest, ARepeatBeyondTheFacesLimitIsRefused) {
  std::optional<model::Face> right;
  for (const model::Face& face : Faces()) {
    // The left square ends at x = 2 and the right one starts at 3, so any one corner tells them
    // apart.
    if (face.LoopPolygons({}).front().front().x > 2) right = face;
  }
  ASSERT_TRUE(right.has_value());
  PullWithKernel(*right, 1);
  // Two metres down from the free square, which nothing stops.
  ExpectConsumed(Click(tool, P3{1, 1, 0}));
  ExpectConsumed(Move(tool, P3{1, 1, -1}));
  ExpectConsumed(Type(tool, "2"));
  ExpectConsumed(Press(tool, Key::kEnter));
  // One entry for the box pulled by the kernel and one for the extrusion.
  ASSERT_EQ(model->GetUndoCount(), 2u);
  const uint64_t revision = model->GetRevision();

  // The box is 1 m deep, so its top cannot go 2 m down.
  DoubleClick(P3{4, 1, 1});
  // The remembered distance keeps its sign: it is -2 m, and the box has only 1 m to give. The
  // repeat is refused, not shortened to fit.
  EXPECT_EQ(model->GetRevision(), revision);
  EXPECT_TRUE(tool.Status().error);
  EXPECT_EQ(tool.Status().message, "The face can't be extruded by the last distance, -2.000 m.");
  EXPECT_EQ(tool.GetPhase(), ExtrudeTool::Phase::kExtruding) << "the gesture goes on";
}

TEST_F(ExtrudeRepeatTest, APointerOnAParallelFaceSnapsToItsPlaneAndShiftHoldsThatDistance) {
  std::optional<model::Face> right;
  for (const model::Face& face : Faces()) {
    if (face.LoopPolygons({}).front().front().x > 2) right = face;
  }
  ASSERT_TRUE(right.has_value());
  PullWithKernel(*right, 1.5);
  ExpectConsumed(Click(tool, P3{1, 1, 0}));
  const ToolResult snapped = Move(tool, P3{4, 1, 1.5});
  ExpectConsumed(snapped);
  EXPECT_EQ(tool.MeasurementValue(), "1.500 m");
  ASSERT_TRUE(snapped->inference.has_value());
  EXPECT_EQ(snapped->inference->types.back(), 23) << "perpendicular to the face";
  // The inferred point is the start point carried to the plane of the other face, at 1, 1, 1.5,
  // and not the point under the pointer at x = 4.
  EXPECT_NEAR(cgmath::Distance(snapped->inference->position, P3{1, 1, 1.5}), 0, 1e-6);
  EXPECT_EQ(view.GetTooltip(), "Perpendicular to face");

  ToolContext context = Context();
  ExpectConsumed(tool.OnKeyDown(context, Key::kShift, false, kShift));
  // The pointer is now at half a metre, but the snapped 1.5 m stays while Shift is held. The same
  // move after the key is released gives 0.5.
  ExpectConsumed(Move(tool, Screen(P3{1, 1, 0.5}), kShift));
  EXPECT_EQ(tool.MeasurementValue(), "1.500 m") << "held while Shift is down";
  ExpectConsumed(tool.OnKeyUp(context, Key::kShift, 0));
  ExpectConsumed(Move(tool, P3{1, 1, 0.5}));
  EXPECT_EQ(tool.MeasurementValue(), "0.500 m");
}

class ExtrudeSelectionTest : public ExtrudeToolFixture {
 protected:
  // The free square and, away from it, a group holding a square of its own.
  void SetUp() override {
    BuildModel([](model::ModelBuilder& builder) {
      FreeSquare(builder);
      const model::ComponentDefinition inside = builder.AddComponentDefinition("inside");
      model::test::AddPolygonFace(builder, inside.GetEntities(), {model::test::Square(0, 0, 1)});
      builder.AddGroup(builder.RootEntities(), "aside", inside, cgmath::Affine3<double>::Translation({-6, 0, 0}),
                       std::nullopt, false);
    });
    // Faces() lists the active context alone, so the face inside the group is not among them and
    // the first one is the free square.
    square = Faces().front();
  }

  ToolResult PullSquare() {
    ExpectConsumed(Click(tool, P3{1, 1, 0}));
    return Click(tool, P3{1, 1, 1});
  }

  std::optional<model::Face> square;
};

TEST_F(ExtrudeSelectionTest, ASelectedFaceStaysSelectedAndAnUnselectedOneLeavesTheSelectionAlone) {
  ASSERT_TRUE(edit_context->selection.Add(*square).has_value());
  ExpectConsumed(PullSquare());
  // The bottom of the new box faces down, so the face with its normal up is the one that was
  // pulled.
  const std::optional<model::Face> moved = FaceWithNormal({0, 0, 1});
  ASSERT_TRUE(moved.has_value());
  ASSERT_EQ(edit_context->selection.GetElements().size(), 1u);
  EXPECT_EQ(edit_context->selection.GetElements().front(), *moved);

  ASSERT_TRUE(model->Undo().has_value());
  // The undo happened outside the tool, so the view must learn of the restored square before it
  // can be clicked again.
  ASSERT_TRUE(view.RebuildQueries(*model).has_value());
  edit_context->selection.Clear();
  ExpectConsumed(PullSquare());
  EXPECT_TRUE(edit_context->selection.GetElements().empty());
}

// Selecting the result comes after the commit and may fail without undoing it. The failure goes to
// the log, while the click still reports its changes and the tool moves on to kAdjusting.
TEST_F(ExtrudeSelectionTest, ASelectionThatRefusesTheResultKeepsTheCommittedChange) {
  ASSERT_TRUE(edit_context->selection.Add(*square).has_value());
  ExpectConsumed(Click(tool, P3{1, 1, 0}));
  // The selection moves into the group while the face is pulled, so it cannot hold the moved face.
  const model::DrawingElement group = root->GetEntities().GetElements().back();
  edit_context->selection = Selection(*root->Append(group));

  const auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4);
  const std::shared_ptr<spdlog::logger> previous = spdlog::default_logger();
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("extrude-selection", sink));
  const ToolResult pulled = Click(tool, P3{1, 1, 1});
  // Put back before any check of the result, so that a failed assertion can't leave later tests
  // logging into this sink.
  spdlog::set_default_logger(previous);
  ExpectConsumed(pulled);
  const std::vector<std::string> logged = sink->last_formatted();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged.front().find("Extrude could not select its result: selected element does not belong to the "
                                "active context"),
            std::string::npos);
  EXPECT_TRUE(pulled->changes.has_value());
  EXPECT_EQ(model->GetUndoCount(), 1u);
  EXPECT_EQ(Faces().size(), 6u);
  EXPECT_TRUE(edit_context->selection.GetElements().empty());
  EXPECT_EQ(tool.GetPhase(), ExtrudeTool::Phase::kAdjusting);
}

class ExtrudeInGroupTest : public ExtrudeToolFixture {
 protected:
  // A group scaled by 2 holding a 1 m square, opened for editing: the square shows 2 m wide in the world.
  void SetUp() override {
    BuildModel([](model::ModelBuilder& builder) {
      const model::ComponentDefinition inside = builder.AddComponentDefinition("inside");
      model::test::AddPolygonFace(builder, inside.GetEntities(), {model::test::Square(0, 0, 1)});
      builder.AddGroup(builder.RootEntities(), "scaled", inside, cgmath::Affine3<double>::Scaling(2, 2, 2),
                       std::nullopt, false);
    });
    const model::DrawingElement group = root->GetEntities().GetElements().front();
    // From here on the active context is the inside of the group, so faces and heights are read in
    // the group's own units. The edit context is made after this, from the new path.
    root.emplace(*root->Append(group));
    edit_context.emplace(*root);
  }
};

TEST_F(ExtrudeInGroupTest, ATypedLengthIsMeasuredInTheWorld) {
  // Clicks are given in world coordinates: 1, 1, 0 is the middle of the square, which in the group
  // lies at 0.5, 0.5, 0.
  ExpectConsumed(Click(tool, P3{1, 1, 0}));
  ExpectConsumed(Move(tool, P3{1, 1, 0.5}));
  ExpectConsumed(Type(tool, "1m"));
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_EQ(Faces().size(), 6u);
  EXPECT_NEAR(Top(), 0.5, 1e-9) << "half a metre in the group's own units";
}

}  // namespace
}  // namespace tools::test
