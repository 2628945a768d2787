// The interactive solid tools on boxes: which candidates they take, the order they pass operands in, what they
// select afterwards and how a refusal leaves the model.
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DrawingToolFixture.h"
#include "SolidGroups.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/Group.h"
#include "model/Solids.h"
#include "tools/SolidTool.h"
#include "tools/ToolCatalog.h"

namespace tools::test {
namespace {

using model::test::AddBoxGroup;

// Rebuilds a group handle from the element's state and id, so the element must be a group. The
// volume includes the group's transformation. A group without a volume gives -1, which makes a
// comparison with an expected volume fail instead of throwing.
double VolumeOf(const model::DrawingElement& element) {
  const model::Group group(element.GetState(), element.GetId());
  return model::SolidVolume(group.GetDefinition().GetEntities(), group.GetTransformation()).value_or(-1);
}

class SolidToolTest : public DrawingToolFixture {
 protected:
  // A unit cube at the origin, a 2 × 1 × 1 box overlapping its right half, and an open box far to the right.
  void SetUp() override {
    BuildModel([&](model::ModelBuilder& builder) {
      cube = AddBoxGroup(builder, builder.RootEntities(), {0, 0, 0}, {1, 1, 1});
      bar = AddBoxGroup(builder, builder.RootEntities(), {0.5, 0, 0}, {2.5, 1, 1});
      open = AddBoxGroup(builder, builder.RootEntities(), {3.5, 0, 0}, {4.5, 1, 1}, {}, 0);
    });
  }

  // Points on the tops of the cube alone and of the bar alone.
  static constexpr P3 kOnCube{0.2, 0.5, 1};
  // Between x = 0.5 and 1 the two tops overlap and a pick would be ambiguous. At 0.2 there is only
  // the cube and at 2.0 only the bar.
  static constexpr P3 kOnBar{2.0, 0.5, 1};
  static constexpr P3 kOnOpen{4.0, 0.5, 1};

  std::vector<model::Group> Groups() const { return root->GetEntities().GetGroups(); }
  // Refers to the live selection and is no snapshot: a later click changes what it shows.
  const std::vector<model::DrawingElement>& Selected() const { return edit_context->selection.GetElements(); }
  // Activation is a step of its own because the tool reads the current selection there and may
  // take its first operand from it.
  void Activate(Tool& tool) {
    ToolContext context = Context();
    tool.Activate(context);
  }

  // Optional because the handles exist only once SetUp has built the model.
  std::optional<model::Group> cube, bar, open;
};

TEST_F(SolidToolTest, AnOpenGroupIsRefusedWithItsReasonAndLooseGeometryIsNoCandidate) {
  SolidTool tool(SolidOperation::kUnion);
  Activate(tool);
  ExpectConsumed(Move(tool, kOnOpen));
  // A refused candidate still consumes the move: the tool answers with a cursor, a tooltip and a
  // status message rather than an error.
  EXPECT_EQ(tool.CursorVariant(), CursorShape::kNotAllowed);
  EXPECT_EQ(view.GetTooltip(), "Not a solid");
  // Asks the model for the reason directly, so the test follows its wording and only requires the
  // tool to pass that reason on as a sentence.
  const std::optional<std::string> reason = model::CheckSolidOperand(*open);
  ASSERT_TRUE(reason.has_value());
  EXPECT_EQ(tool.Status().message, SolidProblemSentence(*reason));
  EXPECT_TRUE(DrawnPaths(tool).empty()) << "no outline for a refused candidate";

  // The click is consumed as well, but it neither picks nor selects the open box.
  ExpectConsumed(Click(tool, kOnOpen));
  EXPECT_FALSE(tool.FirstPick().has_value());
  EXPECT_TRUE(Selected().empty());

  // Moving on to a usable solid must remove the cursor, the tooltip and the message of the
  // refusal.
  ExpectConsumed(Move(tool, kOnCube));
  EXPECT_EQ(tool.CursorVariant(), CursorShape::kOwn);
  EXPECT_TRUE(view.GetTooltip().empty());
  EXPECT_EQ(tool.Status().message, "Click the first solid group or component.");
}

TEST_F(SolidToolTest, TheCheckRunsOncePerCandidateUntilTheModelChanges) {
  SolidTool tool(SolidOperation::kUnion);
  Activate(tool);
  ExpectConsumed(Move(tool, kOnCube));
  // Another point on the same cube: the candidate is unchanged, so its earlier check is reused.
  ExpectConsumed(Move(tool, P3{0.3, 0.4, 1}));
  EXPECT_EQ(tool.CheckCount(), 1u);
  ExpectConsumed(Move(tool, kOnBar));
  EXPECT_EQ(tool.CheckCount(), 2u);
  // The guide has nothing to do with the bar, but it changes the model, so the next move over the
  // bar checks it again and the count goes from 2 to 3.
  EditWithKernel([&](const model::Entities& entities, const model::ModelOperation& operation) {
    ASSERT_TRUE(entities.AddGuide(operation, {0, 5, 0}, {1, 0, 0}).has_value());
  });
  ExpectConsumed(Move(tool, kOnBar));
  EXPECT_EQ(tool.CheckCount(), 3u);
}

TEST_F(SolidToolTest, TwoClicksUniteAndTheResultIsTheNextFirstOperand) {
  SolidTool tool(SolidOperation::kUnion);
  Activate(tool);
  ExpectConsumed(Click(tool, kOnCube));
  EXPECT_EQ(tool.FirstPick(), std::optional<model::DrawingElement>(*cube));
  EXPECT_EQ(Selected(), std::vector<model::DrawingElement>{*cube});
  EXPECT_EQ(tool.Status().message, "Click another solid group or component to add.");
  ExpectConsumed(Move(tool, kOnBar));
  EXPECT_FALSE(DrawnPaths(tool).empty()) << "the usable candidate is outlined";

  const ToolResult united = Click(tool, kOnBar);
  ExpectConsumed(united);
  EXPECT_TRUE(united->changes.has_value());
  EXPECT_EQ(model->GetUndoName(), "Union");
  // Neither operand survives a union. The result is a new group, so the old handles must not be
  // used after this.
  EXPECT_FALSE(cube->IsValid());
  EXPECT_FALSE(bar->IsValid());
  ASSERT_EQ(Selected().size(), 1u);
  // The volumes are 1 and 2 and the overlap is 0.5, so the union has 1 + 2 - 0.5 = 2.5.
  EXPECT_NEAR(VolumeOf(Selected().front()), 2.5, 1e-9);
  // The result is picked at once, so further solids can be added with one click each.
  EXPECT_EQ(tool.FirstPick(), std::optional(Selected().front()));
  EXPECT_EQ(tool.Status().message, "Click another solid group or component to add.");
  EXPECT_EQ(Groups().size(), 2u) << "the union and the open square";
}

TEST_F(SolidToolTest, CuttingOperationsTakeTheCutterFirst) {
  struct Row {
    SolidOperation operation;
    std::string_view name;
    // Volumes of the selected results in order, and whether the cutter stays.
    std::vector<double> volumes;
    bool cutter_stays;
  };
  // The bar has volume 2 and shares 0.5 with the cube, so cutting leaves 1.5. A split keeps all
  // pieces: the overlap of 0.5, the cube's remaining 0.5 and the bar's 1.5, together 2.5 as in the
  // union.
  const std::vector<Row> rows = {
      {SolidOperation::kSubtract, "Subtract", {1.5}, false},
      {SolidOperation::kTrim, "Trim", {1.5}, true},
      {SolidOperation::kSplit, "Split", {0.5, 0.5, 1.5}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row changes the boxes, so the model is built again and the handles point to new groups.
    SetUp();
    SolidTool tool(row.operation);
    Activate(tool);
    ExpectConsumed(Click(tool, kOnCube));
    ExpectConsumed(Click(tool, kOnBar));
    EXPECT_EQ(model->GetUndoName(), row.name);
    ASSERT_EQ(Selected().size(), row.volumes.size());
    for (size_t i = 0; i < row.volumes.size(); ++i) EXPECT_NEAR(VolumeOf(Selected()[i]), row.volumes[i], 1e-9);
    EXPECT_EQ(cube->IsValid(), row.cutter_stays);
    // Unlike a union, a cut does not carry its result over as the next operand.
    EXPECT_FALSE(tool.FirstPick().has_value()) << "cutting starts over";
    EXPECT_EQ(tool.Status().message, row.operation == SolidOperation::kSplit
                                         ? "Click the first solid group or component."
                                         : "Click the solid group or component to cut with.");
  }
}

TEST_F(SolidToolTest, AKernelRefusalNamesTheOperationAndLeavesTheModelAsItWas) {
  SolidTool tool(SolidOperation::kUnion);
  Activate(tool);
  ExpectConsumed(Click(tool, kOnCube));
  // The first operand stops being closed behind the tool's back.
  EditWithKernel([&](const model::Entities&, const model::ModelOperation& operation) {
    const model::Entities contents = cube->GetDefinition().GetEntities();
    // A closed box needs all its faces, so whichever comes first, erasing it opens the cube.
    const model::DrawingElement top[] = {contents.GetFaces().front()};
    ASSERT_TRUE(contents.EraseElements(operation, top).has_value());
  });
  const std::optional<std::string> reason = model::CheckSolidOperand(*cube);
  ASSERT_TRUE(reason.has_value());
  // Read after the edit above, so the comparison covers only what the refused click does.
  const uint64_t revision = model->GetRevision();

  const ToolResult refused = Click(tool, kOnBar);
  ASSERT_FALSE(refused.has_value());
  // The error carries the model's reason as it is, while the status message of a refused candidate
  // turns it into a sentence.
  EXPECT_EQ(refused.error(), (ToolError{ToolError::kModel, "Could not Union: " + *reason}));
  EXPECT_EQ(model->GetRevision(), revision);
  // No entry for a union has been added on top.
  EXPECT_EQ(model->GetUndoName(), "Setup");
  EXPECT_TRUE(cube->IsValid() && bar->IsValid());
  // The first pick stays after the refusal; the tool does not start over by itself.
  EXPECT_EQ(tool.FirstPick(), std::optional<model::DrawingElement>(*cube));
}

TEST_F(SolidToolTest, ClicksThatDoNothing) {
  SolidTool tool(SolidOperation::kUnion);
  Activate(tool);
  // A drag never picks.
  ExpectConsumed(ButtonDown(tool, Screen(kOnCube)));
  ExpectConsumed(ButtonUp(tool, Screen(kOnBar)));
  EXPECT_FALSE(tool.FirstPick().has_value());

  ExpectConsumed(Click(tool, kOnCube));
  ExpectConsumed(Move(tool, kOnCube));
  EXPECT_TRUE(DrawnPaths(tool).empty()) << "the first pick is not outlined again";
  ExpectConsumed(Click(tool, kOnCube));
  // Building the model leaves no undo entry, so a count of zero proves that the second click on
  // the cube began no operation.
  EXPECT_EQ(model->GetUndoCount(), 0u) << "the first pick twice is no operation";

  Cancel(tool);
  EXPECT_FALSE(tool.FirstPick().has_value());
  EXPECT_TRUE(Selected().empty()) << "escape deselects the first pick";
}

TEST_F(SolidToolTest, ActivatingTakesOneSelectedSolidAndOtherwiseClearsTheSelection) {
  struct Row {
    std::string_view name;
    std::vector<model::DrawingElement> selected;
    bool taken;
  };
  // Only a single usable solid can serve as the operand. With two, the tool does not choose
  // between them, and an open group fails the same check as a clicked one.
  const std::vector<Row> rows = {
      {"one solid", {*bar}, true},
      {"two solids", {*cube, *bar}, false},
      {"an open group", {*open}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(edit_context->selection.Apply(row.selected, SelectionMode::kReplace).has_value());
    SolidTool tool(SolidOperation::kSubtract);
    Activate(tool);
    EXPECT_EQ(tool.FirstPick().has_value(), row.taken);
    // A subtraction takes the cutter first, so a solid taken from the selection becomes the cutter
    // and the tool asks for the one to cut.
    EXPECT_EQ(tool.Status().message, row.taken ? "Click the solid group or component to cut."
                                               : "Click the solid group or component to cut with.");
    // What the tool does not take it also deselects, so the selection matches the first pick.
    EXPECT_EQ(Selected().size(), row.taken ? 1u : 0u);
  }
}

TEST(SolidToolTableTest, EachSolidKindBuildsTheToolOfItsOperation) {
  for (uint32_t operation = 0; operation < kSolidOperationNames.size(); ++operation) {
    // The solid tool kinds have to follow one another from kUnion in the order of SolidOperation
    // and of the name table. A kind inserted among them would shift this mapping.
    const ToolKind kind = static_cast<ToolKind>(static_cast<uint32_t>(ToolKind::kUnion) + operation);
    SCOPED_TRACE(kSolidOperationNames[operation]);
    const auto row = std::ranges::find(kToolTable, kind, &ToolSpec::kind);
    ASSERT_NE(row, kToolTable.end());
    EXPECT_EQ(row->label, kSolidOperationNames[operation]);
    ASSERT_NE(row->factory, nullptr);
    const std::unique_ptr<Tool> tool = row->factory({});
    // The factory returns the base type; the cast gives null if the row builds another kind of
    // tool.
    const auto* solid = dynamic_cast<const SolidTool*>(tool.get());
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->GetOperation(), static_cast<SolidOperation>(operation));
  }
}

// The solids inside a component placed twice: the tool works in the first placement while the selection stays
// in the second, which an edit then erases, so the selection can no longer take the result.
class SolidToolSelectionTest : public DrawingToolFixture {
 protected:
  void SetUp() override {
    BuildModel([&](model::ModelBuilder& builder) {
      const model::ComponentDefinition part = builder.AddComponentDefinition("Part");
      cube = AddBoxGroup(builder, part.GetEntities(), {0, 0, 0}, {1, 1, 1});
      bar = AddBoxGroup(builder, part.GetEntities(), {0.5, 0, 0}, {2.5, 1, 1});
      first = builder.AddComponentInstance(builder.RootEntities(), "", part, {}, std::nullopt, false);
      // Shifted by 5 along y, so the second placement is not under the clicks. The first has no
      // transformation, and the coordinates of the boxes can be used for it directly.
      second = builder.AddComponentInstance(builder.RootEntities(), "", part,
                                            cgmath::Affine3<double>::Translation({0, 5, 0}), std::nullopt, false);
    });
    // Opens the first placement for picking, while the edit context below gets a path through the
    // second. Both lead to the same definition, so the boxes are shared.
    root.emplace(*root->Append(*first));
    edit_context.emplace(*model::InstancePath::Root(*model)->Append(*second));
  }

  std::optional<model::Group> cube, bar;
  std::optional<model::ComponentInstance> first, second;
};

TEST_F(SolidToolSelectionTest, ACommittedEditIsReturnedEvenWhenItsResultCannotBeSelected) {
  SolidTool tool(SolidOperation::kUnion);
  ExpectConsumed(Click(tool, P3{0.2, 0.5, 1}));
  ASSERT_TRUE(tool.FirstPick().has_value());
  // Erasing the second placement breaks the path of the selection's context. The boxes themselves
  // remain, because the first placement still uses the definition.
  EditWithKernel([&](const model::Entities&, const model::ModelOperation& operation) {
    const model::DrawingElement placed[] = {*second};
    ASSERT_TRUE(model->GetRootEntities().EraseElements(operation, placed).has_value());
  });

  // The logger is replaced only around the click, so the sink holds just the messages of that
  // click. The previous one is restored before the assertions, as a failing one could return early
  // and leave the replacement in place.
  const auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4);
  const std::shared_ptr<spdlog::logger> previous = spdlog::default_logger();
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("solid-selection", sink));
  const ToolResult united = Click(tool, P3{2.0, 0.5, 1});
  spdlog::set_default_logger(previous);

  ExpectConsumed(united);
  // The union is already committed when selecting its result fails, so the changes must still
  // reach the caller; the failure is only logged.
  EXPECT_TRUE(united->changes.has_value());
  EXPECT_EQ(model->GetUndoName(), "Union");
  // Seen through the first placement, the cube and the bar have become one group, so the edit
  // really took place.
  EXPECT_EQ(root->GetEntities().GetGroups().size(), 1u);
  EXPECT_TRUE(edit_context->selection.GetElements().empty());
  const std::vector<std::string> logged = sink->last_formatted();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged.front().find("Union could not select all it made"), std::string::npos);
}

}  // namespace
}  // namespace tools::test
