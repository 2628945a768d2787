// Tests of the creators of guides, texts, linear dimensions and section planes.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "AnnotationTestSupport.h"
#include "HandleExpectations.h"

namespace model {
namespace {

using test::LabelStyle;
using test::P3;
using test::V3;

// Calls the annotation creators of Entities on the model from MakeAnnotatedModel, inside one
// operation that SetUp opens for each test. Successful calls pass through Created, which checks
// what new annotations have in common, and the test then reads back the values. Refused calls go
// through ExpectRefusedWithoutChange, which compares code, message and a snapshot of the state.
// The strings here are compared whole, so a change of wording in a creator must be repeated here.
constexpr const char* kGuideArgument = "guide requires finite position and valid direction";
constexpr const char* kTextArgument = "text requires a label, a finite point and leader and a valid style";
constexpr const char* kScreenTextArgument = "screen text requires a label, a finite position and a valid style";
constexpr const char* kDimensionArgument = "dimension requires two distinct finite points and a finite offset";
constexpr const char* kSectionArgument = "section plane requires a finite point and a nonzero normal";

// Size and alpha are the two style values that the refusal table pushes out of range; font and
// colour stay fixed.
TextStyle StyleOf(double size, float alpha = 1.0f) {
  return {"Sans", size, {0, 0, 0, alpha}};
}

class AnnotationCreatorsTest : public testing::Test {
 protected:
  void SetUp() override {
    auto operation = f_.model.BeginOperation("Annotate");
    // A fatal failure in SetUp makes the framework skip the test body, so the tests can
    // dereference operation_ without a check.
    ASSERT_TRUE(operation.has_value());
    operation_.emplace(std::move(*operation));
  }

  // The creation succeeded, left a sound model and put the new entity last in its context's list.
  template <typename Handle>
  Handle Created(std::expected<Handle, ModelError> result, const Entities& context) {
    EXPECT_TRUE(result.has_value()) << result.error().message;
    test::ExpectValidModel(f_.model);
    // This checks membership; the last place in the list is checked by the tests that compare with
    // back().
    EXPECT_TRUE(context.Contains(*result));
    // The creators take neither a hidden flag nor a layer, so a new annotation has to start
    // visible and without a layer.
    EXPECT_FALSE(result->IsHidden());
    EXPECT_FALSE(result->GetLayer().has_value());
    return *result;
  }

  // Declared before operation_, so that the operation is destroyed first, while its model still
  // exists.
  test::AnnotatedModel f_ = test::MakeAnnotatedModel();
  std::optional<ModelOperation> operation_;
};

TEST_F(AnnotationCreatorsTest, GuidesKeepTheirDirection) {
  // A zero direction is a valid argument: it makes a point guide instead of a line.
  const Guide point = Created(f_.root.AddGuide(*operation_, {1, 2, 3}, {0, 0, 0}), f_.root);
  EXPECT_TRUE(point.IsPoint());
  EXPECT_EQ(point.GetPosition(), (P3{1, 2, 3}));
  // The direction keeps its length of 5; it is not made unit as a section plane's normal is.
  const Guide line = Created(f_.inner.AddGuide(*operation_, {0, 0, 0}, {0, 0, 5}), f_.inner);
  EXPECT_FALSE(line.IsPoint());
  EXPECT_EQ(line.GetDirection(), (V3{0, 0, 5}));
  EXPECT_EQ(f_.inner.GetGuides().back(), line);
}

TEST_F(AnnotationCreatorsTest, TextsOfBothKinds) {
  const Text leader = Created(f_.root.AddText(*operation_, "Door", {1, 0, 0}, {0, 1, 1}, LabelStyle()), f_.root);
  EXPECT_EQ(leader.GetText(), "Door");
  EXPECT_EQ(leader.GetPoint(), (P3{1, 0, 0}));
  EXPECT_EQ(leader.GetLeader(), (V3{0, 1, 1}));
  EXPECT_FALSE(leader.IsScreenText());
  EXPECT_FALSE(leader.GetScreenPosition().has_value());
  EXPECT_EQ(leader.GetStyle(), LabelStyle());

  const Text screen = Created(f_.root.AddScreenText(*operation_, "Plan", {0.1, 0.9}, StyleOf(400)), f_.root);
  EXPECT_TRUE(screen.IsScreenText());
  EXPECT_EQ(screen.GetScreenPosition(), (cgmath::Point2<double>{0.1, 0.9}));
  // A screen text has no place in the model, so its point and leader read as zero.
  EXPECT_EQ(screen.GetPoint(), (P3{0, 0, 0}));
  EXPECT_EQ(screen.GetLeader(), (V3{0, 0, 0}));
  EXPECT_EQ(f_.root.GetTexts().back(), screen);
}

TEST_F(AnnotationCreatorsTest, DimensionOffsetIsMadePerpendicular) {
  struct Row {
    V3 offset;
    V3 stored;
  };
  // The part of the offset along the measured line is dropped. The line runs along x, so {2, 0, 3}
  // loses its 2 and becomes {0, 0, 3}. {2, 0, 0} lies wholly along the line and becomes zero,
  // which is still accepted.
  for (const Row& row : {Row{{2, 0, 3}, {0, 0, 3}}, Row{{2, 0, 0}, {0, 0, 0}}}) {
    const LinearDimension dimension =
        Created(f_.root.AddLinearDimension(*operation_, {0, 0, 0}, {1, 0, 0}, row.offset, "<> wide"), f_.root);
    EXPECT_EQ(dimension.GetOffset(), row.stored);
    EXPECT_EQ(dimension.GetEnd(), (P3{1, 0, 0}));
    EXPECT_EQ(dimension.GetText(), "<> wide");
  }
}

TEST_F(AnnotationCreatorsTest, SectionPlaneNormalIsMadeUnitAndInactive) {
  const SectionPlane plane =
      Created(f_.root.AddSectionPlane(*operation_, {{0, 0, 4}, {0, 0, 2}}, "Level 2", "2"), f_.root);
  // The normal {0, 0, 2} is divided by its length 2, while the point stays as given.
  EXPECT_EQ(plane.GetPlane(), (cgmath::Plane3<double>{{0, 0, 4}, {0, 0, 1}}));
  EXPECT_EQ(plane.GetName(), "Level 2");
  EXPECT_EQ(plane.GetSymbol(), "2");
  EXPECT_FALSE(plane.IsActive());
  // The plane that was active before the call stays the active one of its context.
  EXPECT_EQ(f_.root.GetActiveSectionPlane(), f_.active_plane);
}

TEST_F(AnnotationCreatorsTest, CommitNotesEachKindsCategoryAndUndoRemovesThem) {
  ASSERT_TRUE(f_.root.AddGuide(*operation_, {0, 0, 0}, {1, 0, 0}).has_value());
  ASSERT_TRUE(f_.inner.AddSectionPlane(*operation_, {{0, 0, 0}, {1, 0, 0}}, "", "").has_value());
  const auto changes = operation_->Commit();
  ASSERT_TRUE(changes.has_value());
  // Equality, so a guide must note geometry and nothing else; the next check lets the inner
  // context note further categories besides contents.
  EXPECT_EQ(changes->GetContextChangeKinds(f_.root), ChangeCategory::kGeometry);
  EXPECT_TRUE(HasAny(changes->GetContextChangeKinds(f_.inner), ChangeCategory::kContents));
  // Counted after the commit, so the new guide is included and undo must leave one fewer.
  const size_t guides = f_.root.GetGuides().size();
  ASSERT_TRUE(f_.model.Undo().has_value());
  EXPECT_EQ(f_.root.GetGuides().size(), guides - 1);
  // The same undo step also empties the other context of its new plane, leaving the one the
  // builder made.
  EXPECT_EQ(f_.inner.GetSectionPlanes(), std::vector<SectionPlane>{f_.inner_plane});
  test::ExpectValidModel(f_.model);
}

TEST_F(AnnotationCreatorsTest, RefusedArgumentsCreateNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The lambdas in the table capture these locals by reference, which holds because they are
  // called before this function returns.
  const ModelOperation& op = *operation_;
  const Entities root = f_.root;
  struct Row {
    const char* name;
    std::function<std::expected<void, ModelError>()> call;
    const char* message;
  };
  // Each creator's result, with the handle dropped.
  const auto drop = [](auto result) -> std::expected<void, ModelError> {
    // The creators return different handle types; keeping just the error lets one row type hold
    // all the calls.
    if (!result) return std::unexpected(result.error());
    return {};
  };
  const std::vector<Row> rows = {
      {"guide direction too short",
       [&] {
         // Nearly zero is not zero: 1e-13 is refused as a line and is not taken for a point guide
         // either.
         return drop(root.AddGuide(op, {0, 0, 0}, {1e-13, 0, 0}));
       },
       kGuideArgument},
      {"guide direction overflows",
       [&] {
         // 1e200 is finite, but its square, 1e400, is past the range of a double, so a length
         // computed from squares becomes infinite.
         return drop(root.AddGuide(op, {0, 0, 0}, {1e200, 0, 0}));
       },
       kGuideArgument},
      {"guide position NaN",
       [&] {
         return drop(root.AddGuide(op, {nan, 0, 0}, {1, 0, 0}));
       },
       kGuideArgument},
      {"text label empty", [&] { return drop(root.AddText(op, "", {}, {}, LabelStyle())); }, kTextArgument},
      {"text size 3.9", [&] { return drop(root.AddText(op, "a", {}, {}, StyleOf(3.9))); }, kTextArgument},
      {"text size 400.5", [&] { return drop(root.AddText(op, "a", {}, {}, StyleOf(400.5))); }, kTextArgument},
      {"text alpha 0.5", [&] { return drop(root.AddText(op, "a", {}, {}, StyleOf(12, 0.5f))); }, kTextArgument},
      {"text leader infinite",
       [&] {
         return drop(root.AddText(op, "a", {}, {0, inf, 0}, LabelStyle()));
       },
       kTextArgument},
      {"screen text position NaN",
       [&] {
         return drop(root.AddScreenText(op, "a", {nan, 0}, LabelStyle()));
       },
       kScreenTextArgument},
      {"screen text label empty",
       [&] {
         return drop(root.AddScreenText(op, "", {0, 0}, LabelStyle()));
       },
       kScreenTextArgument},
      {"dimension ends 1e-10 apart",
       [&] {
         // The two points differ as doubles, yet 1e-10 apart does not count as distinct.
         return drop(root.AddLinearDimension(op, {0, 0, 0}, {1e-10, 0, 0}, {0, 1, 0}, ""));
       },
       kDimensionArgument},
      {"dimension offset NaN",
       [&] {
         return drop(root.AddLinearDimension(op, {0, 0, 0}, {1, 0, 0}, {0, nan, 0}, ""));
       },
       kDimensionArgument},
      {"section plane zero normal",
       [&] {
         return drop(root.AddSectionPlane(op, {{0, 0, 0}, {0, 0, 0}}, "", ""));
       },
       kSectionArgument},
      {"section plane normal overflows",
       [&] {
         return drop(root.AddSectionPlane(op, {{0, 0, 0}, {0, 0, 1e300}}, "", ""));
       },
       kSectionArgument},
      {"section plane point infinite",
       [&] {
         return drop(root.AddSectionPlane(op, {{inf, 0, 0}, {0, 0, 1}}, "", ""));
       },
       kSectionArgument},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one model and one operation. They do not disturb each other because each call
    // must leave the snapshot unchanged.
    test::ExpectRefusedWithoutChange<std::expected<void, ModelError>>(f_.model, row.call, 4, row.message);
  }
}

TEST_F(AnnotationCreatorsTest, EdgeSizesOfTheStyleAreAccepted) {
  // Both ends of the size range are included: 4 and 400 pass here, while 3.9 and 400.5 are refused
  // in the table above.
  Created(f_.root.AddText(*operation_, "small", {}, {}, StyleOf(4)), f_.root);
  Created(f_.root.AddText(*operation_, "large", {}, {}, StyleOf(400)), f_.root);
}

TEST_F(AnnotationCreatorsTest, RetiredContextGetsTheArgumentMessage) {
  {
    // The inner block finishes and destroys the writer before the first snapshot is taken, so
    // retiring the context is not counted as a change made by the call.
    detail::MutationWriter writer(f_.State());
    writer.RetireContext(f_.inner.GetContext());
    writer.Finish();
  }
  test::ExpectRefusedWithoutChange<std::expected<Guide, ModelError>>(
      f_.model,
      [&] {
        // A zero direction is accepted in a live context, so the refusal comes from the retired
        // context alone, although the message speaks of the arguments.
        return f_.inner.AddGuide(*operation_, {0, 0, 0}, {0, 0, 0});
      },
      4, kGuideArgument);
  test::ExpectRefusedWithoutChange<std::expected<Text, ModelError>>(
      f_.model,
      [&] {
        return f_.inner.AddScreenText(*operation_, "a", {0, 0}, LabelStyle());
      },
      4, kScreenTextArgument);
}

TEST_F(AnnotationCreatorsTest, LockFailsBeforeArguments) {
  ModelBuilder other_builder;
  auto other = other_builder.Build();
  ASSERT_TRUE(other.has_value());
  auto foreign = other->BeginOperation("Elsewhere");
  ASSERT_TRUE(foreign.has_value());
  // An operation made from an empty state and zero belongs to no model; the other candidate is
  // truly active, but on a different model.
  const ModelOperation inactive({}, 0);
  for (const ModelOperation* op : std::vector<const ModelOperation*>{&inactive, &*foreign}) {
    test::ExpectRefusedWithoutChange<std::expected<Guide, ModelError>>(
        f_.model,
        [&] {
          // The direction is too short as well, so getting the operation's message shows that the
          // operation is checked before the arguments.
          return f_.root.AddGuide(*op, {0, 0, 0}, {1e-13, 0, 0});
        },
        4, "guide creation requires the active operation for this model");
    // The empty label would be refused too, and again the operation's message wins.
    test::ExpectRefusedWithoutChange<std::expected<Text, ModelError>>(
        f_.model, [&] { return f_.root.AddText(*op, "", {}, {}, LabelStyle()); }, 4,
        "text creation requires the active operation for this model");
    test::ExpectRefusedWithoutChange<std::expected<Text, ModelError>>(
        f_.model,
        [&] {
          return f_.root.AddScreenText(*op, "a", {0, 0}, LabelStyle());
        },
        4, "text creation requires the active operation for this model");
    test::ExpectRefusedWithoutChange<std::expected<LinearDimension, ModelError>>(
        f_.model,
        [&] {
          // Equal end points would bring the dimension's argument message if the operation were
          // not checked first.
          return f_.root.AddLinearDimension(*op, {0, 0, 0}, {0, 0, 0}, {}, "");
        },
        4, "dimension creation requires the active operation for this model");
    test::ExpectRefusedWithoutChange<std::expected<SectionPlane, ModelError>>(
        f_.model,
        [&] {
          return f_.root.AddSectionPlane(*op, {{0, 0, 0}, {0, 0, 1}}, "", "");
        },
        4, "section plane creation requires the active operation for this model");
  }
}

}  // namespace
}  // namespace model
