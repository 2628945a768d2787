// Tests of the text handle's edits: label, screen position and style.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "AnnotationTestSupport.h"
#include "model/ValueChecks.h"

namespace model {
namespace {

using test::ExpectRefusedWithoutChange;
using Refusal = std::expected<void, ModelError>;
using Point2 = cgmath::Point2<double>;

// Edits two texts of an annotated model, a leader text and a screen text, inside one operation
// that the fixture opens. The tests cover edits that are stored and undone together, edits that
// repeat the stored value and must journal nothing, and values that are refused. The last test
// fixes the order of the checks: the operation first, then the text's own record.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// The model member is built first and SetUp then opens the operation on it; on destruction the
// operation goes before the model.
class TextEditsTest : public testing::Test {
 protected:
  void SetUp() override {
    auto operation = f_.model.BeginOperation("Edit text");
    ASSERT_TRUE(operation.has_value());
    operation_.emplace(std::move(*operation));
  }

  // Passed to the refusal checks where the leader is valid and just the value or the kind of text
  // is wrong; the checks for a bad operation or a deleted text pass no ids.
  std::vector<uint64_t> LeaderId() const { return {f_.leader.GetId().GetValue()}; }

  test::AnnotatedModel f_ = test::MakeAnnotatedModel();
  std::optional<ModelOperation> operation_;
};

TEST_F(TextEditsTest, EditsStoreAndUndo) {
  TextStyle style = test::LabelStyle();
  // The style starts equal to the stored one, so the font is the single difference the edit has to
  // notice.
  style.font = "Serif";
  ASSERT_TRUE(f_.leader.SetText(*operation_, "Window").has_value());
  ASSERT_TRUE(f_.leader.SetStyle(*operation_, style).has_value());
  // The position lies outside the range 0 to 1 and is still accepted; finiteness and the
  // coordinate limit are what restrict it.
  ASSERT_TRUE(f_.screen.SetScreenPosition(*operation_, {2.5, -1}).has_value());
  test::ExpectValidModel(f_.model);
  EXPECT_EQ(f_.leader.GetText(), "Window");
  EXPECT_EQ(f_.leader.GetStyle().font, "Serif");
  EXPECT_EQ(f_.screen.GetScreenPosition(), (Point2{2.5, -1}));
  EXPECT_TRUE(f_.screen.IsScreenText());
  const auto changes = operation_->Commit();
  ASSERT_TRUE(changes.has_value());
  // Label, style and position edits are all reported as a geometry change of the context that
  // holds the texts.
  EXPECT_EQ(changes->GetContextChangeKinds(f_.root), ChangeCategory::kGeometry);
  ASSERT_TRUE(f_.model.Undo().has_value());
  EXPECT_EQ(f_.leader.GetText(), "note");
  EXPECT_EQ(f_.leader.GetStyle(), test::LabelStyle());
  EXPECT_EQ(f_.screen.GetScreenPosition(), (Point2{0.25, 0.75}));
}

// A setter has to compare with the stored value before it writes, or these calls would leave
// records behind and make the operation count as a change.
TEST_F(TextEditsTest, StoredValuesRecordNothing) {
  ASSERT_TRUE(f_.leader.SetText(*operation_, "note").has_value());
  ASSERT_TRUE(f_.leader.SetStyle(*operation_, test::LabelStyle()).has_value());
  ASSERT_TRUE(f_.screen.SetScreenPosition(*operation_, {0.25, 0.75}).has_value());
  EXPECT_EQ(test::JournaledRecordCount(f_.model), 0u);
  EXPECT_FALSE(operation_->HasChanges());
}

// Values are tried on an operation that stays open throughout, so a refusal must also leave that
// operation usable for the next call.
TEST_F(TextEditsTest, RefusedValues) {
  const ModelOperation& op = *operation_;
  ExpectRefusedWithoutChange<Refusal>(
      f_.model, [&] { return f_.leader.SetText(op, ""); }, 4, "text must not be empty", LeaderId());
  // The kind is tested before finiteness.
  ExpectRefusedWithoutChange<Refusal>(
      f_.model,
      [&] {
        return f_.leader.SetScreenPosition(op, {kNan, 0});
      },
      4, "only screen text has a screen position", LeaderId());
  ExpectRefusedWithoutChange<Refusal>(f_.model,
                                      [&] {
                                        return f_.screen.SetScreenPosition(op, {0, kNan});
                                      },
                                      4, "screen position must be finite", {f_.screen.GetId().GetValue()});
  // The rule of AddScreenText: a screen position the model would refuse to keep is refused here too.
  ExpectRefusedWithoutChange<Refusal>(f_.model,
                                      [&] {
                                        // The factor puts y just above the limit, far enough to be
                                        // a different double. The code is 2 here, where the
                                        // refusals above have 4.
                                        return f_.screen.SetScreenPosition(op, {0.5, kMaxCoordinate * (1 + 1e-9)});
                                      },
                                      2, CoordinateRangeMessage("screen text position"),
                                      {f_.screen.GetId().GetValue()});
  // The limit itself is accepted, so the range includes its end.
  EXPECT_TRUE(f_.screen.SetScreenPosition(op, {0.5, kMaxCoordinate}).has_value());
  // Each style breaks one half of the rule: a size of 3.5 is under 4, and a size of 12 is fine but
  // comes with an alpha of 0.5.
  for (const TextStyle& style : {TextStyle{"Sans", 3.5, {}}, TextStyle{"Sans", 12, {0, 0, 0, 0.5f}}}) {
    ExpectRefusedWithoutChange<Refusal>(
        f_.model, [&] { return f_.leader.SetStyle(op, style); }, 4,
        "text needs a size from 4 to 400 pixels and an opaque color", LeaderId());
  }
}

TEST_F(TextEditsTest, OperationIsCheckedBeforeTheRecord) {
  {
    // The record is deleted directly in the state, and the leader handle keeps its id. Both
    // refusal causes can then be present at once in the first check below.
    detail::MutationWriter writer(f_.State());
    writer.Delete(f_.leader.GetId());
    writer.Finish();
  }
  ExpectRefusedWithoutChange<Refusal>(
      f_.model, [&] { return f_.leader.SetText(ModelOperation({}, 0), "x"); }, 4, "invalid text operation");
  ExpectRefusedWithoutChange<Refusal>(
      f_.model, [&] { return f_.leader.SetText(*operation_, "x"); }, 0, "invalid text");
  // A handle of another model with this model's operation.
  test::AnnotatedModel other = test::MakeAnnotatedModel();
  // This leader is alive in its own model, so the refusal can come only from the operation
  // belonging to a different one.
  ExpectRefusedWithoutChange<Refusal>(
      other.model, [&] { return other.leader.SetText(*operation_, "x"); }, 4, "invalid text operation");
}

}  // namespace
}  // namespace model
