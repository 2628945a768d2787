// Tests of the linear dimension's text override and of the label it expands to.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "AnnotationTestSupport.h"

namespace model {
namespace {

using Refusal = std::expected<void, ModelError>;

// The match is on the adjacent pair, so "<<>>" keeps its outer signs: at index 0 the scan sees
// "<<", at index 1 it finds "<>", and the result is "<2.5 m>". An empty text gives the bare
// length, as "<>" would.
TEST(ExpandDimensionTextTest, EveryPlaceholderTakesTheLength) {
  struct Row {
    const char* text;
    const char* label;
  };
  const std::vector<Row> rows = {
      {"", "2.5 m"}, {"Width <>", "Width 2.5 m"}, {"<><>", "2.5 m2.5 m"},       {"<<>>", "<2.5 m>"},
      {"<", "<"},    {"fixed", "fixed"},          {"<> (<>)", "2.5 m (2.5 m)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ExpandDimensionText(row.text, "2.5 m"), row.label);
  }
  // The inserted length is never searched again.
  EXPECT_EQ(ExpandDimensionText("a<>b", "<>"), "a<>b");
}

TEST(LinearDimensionTest, TextOverrideEdits) {
  test::AnnotatedModel f = test::MakeAnnotatedModel();
  EXPECT_EQ(f.dimension.GetStart(), (test::P3{0, 0, 0}));
  EXPECT_EQ(f.dimension.GetEnd(), (test::P3{2, 0, 0}));
  EXPECT_EQ(f.dimension.GetOffset(), (test::V3{0, 1, 0}));
  auto operation = f.model.BeginOperation("Dimension text");
  ASSERT_TRUE(operation.has_value());
  // The fixture's dimension already holds an empty text (the undo below returns to it), so storing
  // "" again must leave the operation without changes.
  ASSERT_TRUE(f.dimension.SetText(*operation, "").has_value());
  EXPECT_FALSE(operation->HasChanges());
  ASSERT_TRUE(f.dimension.SetText(*operation, "<> clear").has_value());
  EXPECT_EQ(f.dimension.GetText(), "<> clear");
  test::ExpectValidModel(f.model);
  const auto changes = operation->Commit();
  ASSERT_TRUE(changes.has_value());
  // A text edit is reported as a geometry change of the root context.
  EXPECT_EQ(changes->GetContextChangeKinds(f.root), ChangeCategory::kGeometry);
  ASSERT_TRUE(f.model.Undo().has_value());
  EXPECT_EQ(f.dimension.GetText(), "");
}

TEST(LinearDimensionTest, OperationIsCheckedBeforeTheRecord) {
  test::AnnotatedModel f = test::MakeAnnotatedModel();
  auto operation = f.model.BeginOperation("Erase");
  ASSERT_TRUE(operation.has_value());
  {
    // The record is deleted beneath the handle, which keeps its now dead id.
    detail::MutationWriter writer(f.State());
    writer.Delete(f.dimension.GetId());
    writer.Finish();
  }
  // Both the operation and the dimension are bad here, so code 4 shows that the operation is
  // looked at first. With the live operation in the next call, the missing record gives code 0.
  test::ExpectRefusedWithoutChange<Refusal>(
      f.model, [&] { return f.dimension.SetText(ModelOperation({}, 0), "x"); }, 4, "invalid dimension operation");
  test::ExpectRefusedWithoutChange<Refusal>(
      f.model, [&] { return f.dimension.SetText(*operation, "x"); }, 0, "invalid dimension");
}

}  // namespace
}  // namespace model
