// The solid operations on the selection: the counts they need, the tool they fall back to, and one undo step each.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "HandlerFixture.h"
#include "SolidGroups.h"
#include "application/edits/SolidCombination.h"
#include "application/selection/SelectionFacts.h"
#include "model/Solids.h"

namespace application::test {
namespace {

using model::test::AddBoxGroup;

// The element must be a group, since its state and id are wrapped as one without a check. The
// group's transformation goes into the volume. A group that is not solid gives -1, which cannot
// pass for one of the expected volumes.
double VolumeOf(const model::DrawingElement& element) {
  const model::Group group(element.GetState(), element.GetId());
  return model::SolidVolume(group.GetDefinition().GetEntities(), group.GetTransformation()).value_or(-1);
}

// Three unit cubes, each overlapping the one before by half its width, and a box left open.
struct SolidScene {
  // These start as placeholders and must stay declared before `model`: members are initialised in
  // declaration order, and Build(), which runs to initialise `model`, assigns the real groups to
  // them.
  model::Group first{{}, model::EntityId()}, second = first, third = first, open = first;
  model::Model model;
  // Declared after `model` because it is made from it.
  model::InstancePath root;

  SolidScene() : model(Build()), root(*model::InstancePath::Root(model)) {}

 private:
  model::Model Build() {
    model::ModelBuilder builder;
    const model::Entities root = builder.RootEntities();
    // Along x the cubes span 0 to 1, 0.5 to 1.5 and 0.75 to 1.75, with the same unit extent in y
    // and z. All three share 0.75 to 1, a volume of 0.25, and the second without the first is 1 to
    // 1.5, a volume of 0.5.
    first = AddBoxGroup(builder, root, {0, 0, 0}, {1, 1, 1});
    second = AddBoxGroup(builder, root, {0.5, 0, 0}, {1.5, 1, 1});
    third = AddBoxGroup(builder, root, {0.75, 0, 0}, {1.75, 1, 1});
    // This box lies apart from the cubes, and the tests count on CheckSolidOperand giving a reason
    // against it.
    open = AddBoxGroup(builder, root, {5, 0, 0}, {6, 1, 1}, {}, 1);
    return *builder.Build();
  }
};

class SolidCombinationTest : public ::testing::Test {
 protected:
  // The model is moved out of `scene`, so tests reach it through Model() from here on, while the
  // scene's groups still name its elements. `scene` has to be declared before `document` for this
  // to work.
  SolidCombinationTest() : document(std::move(scene.model), scene.root, {}) {}

  // The context is new for each run, but the outcome, host and action state are shared, so what
  // the host records adds up over several runs in one test.
  document::TaskResult Run(const CombineSolidsAction& action) {
    ActionContext context{document, outcome, tools::ToolKind::kSelect};
    return state.Apply(action, context, host);
  }
  // The order of the elements is kept on purpose, as Subtract depends on it. A failed ASSERT
  // leaves only this helper, and the calling test goes on.
  void Select(const std::vector<model::DrawingElement>& elements) {
    ASSERT_TRUE(document.context.selection.Apply(elements, tools::SelectionMode::kReplace).has_value());
  }
  model::Model& Model() { return document.GetModel(); }
  const std::vector<model::DrawingElement>& Selected() { return document.context.selection.GetElements(); }

  SolidScene scene;
  OpenDocumentState document;
  RecordingEditHost host;
  InputOutcome outcome;
  ActionState state;
};

TEST_F(SolidCombinationTest, ASelectionOfTheWrongCountIsRefusedByNameAndChangesNothing) {
  struct Row {
    SolidOperation operation;
    std::vector<model::DrawingElement> selected;
    std::string message;
  };
  // Union refuses one operand, Subtract three and Split none. The unknown code 9 is refused even
  // with two solids and goes by the general name "Combine Solids".
  const std::vector<Row> rows = {
      {SolidOperation::kUnion, {scene.first}, "Union needs a different number of solid groups or components."},
      {SolidOperation::kSubtract,
       {scene.first, scene.second, scene.third},
       "Subtract needs a different number of solid groups or components."},
      {SolidOperation::kSplit, {}, "Split needs a different number of solid groups or components."},
      {static_cast<SolidOperation>(9),
       {scene.first, scene.second},
       "Combine Solids needs a different number of solid groups or components."},
  };
  const uint64_t revision = Model().GetRevision();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    // The operation is called directly with the row's elements, so neither the document's
    // selection nor the tool fallback plays a part.
    EXPECT_EQ(CombineSolids(Model(), document.context, row.selected, row.operation),
              std::unexpected(Error(5, row.message)));
  }
  EXPECT_EQ(Model().GetRevision(), revision);
}

TEST_F(SolidCombinationTest, IntersectFoldsThreeSolidsInOneUndoStep) {
  Select({scene.first, scene.second, scene.third});
  // Folding goes pair by pair: the first two cubes share x 0.5 to 1, and the third cuts that to
  // 0.75 to 1, hence the 0.25 below.
  ASSERT_TRUE(Run(CombineSolidsAction{.operation = 2}).has_value());
  EXPECT_EQ(host.cancels, std::vector{tools::CancelReason::kHistory});
  EXPECT_TRUE(outcome.model_changed);
  ASSERT_EQ(Selected().size(), 1u);
  EXPECT_NEAR(VolumeOf(Selected().front()), 0.25, 1e-9);
  EXPECT_EQ(Model().GetUndoName(), "Intersect");

  // One undo has to bring back all three operands. With a step for each pair, a single undo would
  // stop at the result of the first pair. The four root groups are the three cubes and the open
  // box.
  ASSERT_TRUE(Model().Undo().has_value());
  EXPECT_TRUE(scene.first.IsValid() && scene.second.IsValid() && scene.third.IsValid());
  EXPECT_EQ(Model().GetRootEntities().GetGroups().size(), 4u);
}

TEST_F(SolidCombinationTest, AKernelRefusalIsPrefixedAndLeavesModelAndSelection) {
  // Two operands are the right count for a union, so the refusal comes from the open box and not
  // from the count check.
  const std::vector<model::DrawingElement> apart{scene.first, scene.open};
  Select(apart);
  const uint64_t revision = Model().GetRevision();
  // The reason is asked from the model, which keeps this test independent of its wording.
  const std::optional<std::string> reason = model::CheckSolidOperand(scene.open);
  ASSERT_TRUE(reason.has_value());
  EXPECT_EQ(CombineSolids(Model(), document.context, apart, SolidOperation::kUnion),
            std::unexpected(Error(5, "Could not Union: " + *reason)));
  EXPECT_EQ(Model().GetRevision(), revision);
  EXPECT_EQ(Selected(), apart);
}

TEST_F(SolidCombinationTest, TheFallbackPicksTheToolWhenTheSelectionDoesNotSuit) {
  struct Row {
    std::string name;
    uint32_t operation;
    std::vector<model::DrawingElement> selected;
    tools::ToolKind tool;
  };
  // The rows cover a wrong count, a right count with an open box, an empty selection and an
  // unknown code. Code 12 ends at the Union tool because unknown codes normalise to 0.
  const std::vector<Row> rows = {
      {"three for subtract", 1, {scene.first, scene.second, scene.third}, tools::ToolKind::kSubtract},
      {"an open second operand", 1, {scene.first, scene.open}, tools::ToolKind::kSubtract},
      {"nothing for outer shell", 5, {}, tools::ToolKind::kOuterShell},
      {"an unknown operation", 12, {scene.first}, tools::ToolKind::kUnion},
  };
  host.tool_result = {};
  const uint64_t revision = Model().GetRevision();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The host keeps adding to this list, and each row expects exactly one tool.
    host.selected_tools.clear();
    Select(row.selected);
    ASSERT_TRUE(Run(CombineSolidsAction{.operation = row.operation, .tool_fallback = true}).has_value());
    EXPECT_EQ(host.selected_tools, std::vector{row.tool});
  }
  // Switching to a tool neither edits the model nor cancels anything.
  EXPECT_EQ(Model().GetRevision(), revision);
  EXPECT_TRUE(host.cancels.empty());

  // Without the fallback an unsuitable selection is left alone.
  host.selected_tools.clear();
  Select({scene.first, scene.second, scene.third});
  // The run still reports success, so only the untouched tool list and revision show that nothing
  // was done.
  ASSERT_TRUE(Run(CombineSolidsAction{.operation = 1}).has_value());
  EXPECT_TRUE(host.selected_tools.empty());
  EXPECT_EQ(Model().GetRevision(), revision);

  // A suitable all-solid selection runs even with the fallback.
  Select({scene.first, scene.second});
  ASSERT_TRUE(Run(CombineSolidsAction{.operation = 1, .tool_fallback = true}).has_value());
  EXPECT_TRUE(host.selected_tools.empty());
  EXPECT_EQ(Model().GetUndoName(), "Subtract");
  ASSERT_EQ(Selected().size(), 1u);
  // The element selected first is the one taken away: 0.5 to 1.5 without 0 to 1 leaves 1 to 1.5.
  EXPECT_NEAR(VolumeOf(Selected().front()), 0.5, 1e-9) << "the second minus the first";
}

TEST_F(SolidCombinationTest, TheSolidProblemIsTheFirstNonSolidAsASentence) {
  Select({scene.first, scene.open});
  const std::optional<std::string> reason = model::CheckSolidOperand(scene.open);
  ASSERT_TRUE(reason.has_value());
  const std::optional<std::string> problem = FirstNonSolidReason(Model(), document.context);
  ASSERT_TRUE(problem.has_value());
  // The sentence is the model's reason with a capital first letter and a full stop. The cast is
  // needed because toupper is undefined for negative char values.
  EXPECT_EQ(problem->front(), std::toupper(static_cast<unsigned char>(reason->front())));
  EXPECT_EQ(problem->substr(1), reason->substr(1) + ".");
  EXPECT_EQ(DescribeSelectionFacts(Model(), document.context).solid_problem, *problem);

  Select({scene.first, scene.second});
  EXPECT_FALSE(FirstNonSolidReason(Model(), document.context).has_value());
  // With nothing to report, the facts hold an empty text where FirstNonSolidReason returns no
  // value.
  EXPECT_TRUE(DescribeSelectionFacts(Model(), document.context).solid_problem.empty());
}

TEST(SolidOperationCodesTest, NormalisingAndToolKinds) {
  EXPECT_EQ(NormalizeSolidOperation(0), 0u);
  EXPECT_EQ(NormalizeSolidOperation(5), 5u);
  // 5 is the last code kept as it is; 6 becomes 0, the code for Union.
  EXPECT_EQ(NormalizeSolidOperation(6), 0u);
  EXPECT_EQ(ToolKindForSolidOperation(0), tools::ToolKind::kUnion);
  EXPECT_EQ(ToolKindForSolidOperation(5), tools::ToolKind::kOuterShell);
  // This lookup does not normalise, so a caller that wants the Union tool for an unknown code has
  // to normalise it first.
  EXPECT_EQ(ToolKindForSolidOperation(6), tools::ToolKind::kNone);
}

}  // namespace
}  // namespace application::test
