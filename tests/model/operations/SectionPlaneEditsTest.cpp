// Tests of the section plane handle's edits: name, symbol, reversal and activation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "AnnotationTestSupport.h"

namespace model {
namespace {

using Refusal = std::expected<void, ModelError>;

// Runs the edits of section plane handles inside one operation that SetUp opens on a freshly made
// annotated model. The model starts with two planes in the root, the second of them active, and an
// active plane in a nested context. The tests read values back through the handles, count
// journaled records to prove that an edit without effect writes nothing, and in the activation
// test commit and undo. Refused edits are checked for their code and message and for leaving the
// model as it was.
class SectionPlaneEditsTest : public testing::Test {
 protected:
  void SetUp() override {
    auto operation = f_.model.BeginOperation("Section");
    // A fatal failure in SetUp keeps the test body from running, so the bodies can dereference
    // operation_ without checking it.
    ASSERT_TRUE(operation.has_value());
    operation_.emplace(std::move(*operation));
  }

  // The active flags of the root's two planes and the nested one.
  std::vector<bool> ActiveFlags() const {
    return {f_.plane.IsActive(), f_.active_plane.IsActive(), f_.inner_plane.IsActive()};
  }

  test::AnnotatedModel f_ = test::MakeAnnotatedModel();
  // Empty until SetUp fills it. It is declared after f_ and therefore destroyed first, while the
  // model it belongs to still exists.
  std::optional<ModelOperation> operation_;
};

// The flags start as {false, true, true}. Activating the first root plane switches off the second,
// while the nested plane keeps its flag because it belongs to another context.
TEST_F(SectionPlaneEditsTest, ActivationKeepsOnePlanePerContext) {
  ASSERT_TRUE(f_.plane.SetActive(*operation_, true).has_value());
  EXPECT_EQ(ActiveFlags(), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(f_.root.GetActiveSectionPlane(), f_.plane);
  test::ExpectValidModel(f_.model);

  // Activating the active plane, or deactivating one that is not active, records nothing.
  const size_t journaled = test::JournaledRecordCount(f_.model);
  ASSERT_TRUE(f_.plane.SetActive(*operation_, true).has_value());
  ASSERT_TRUE(f_.active_plane.SetActive(*operation_, false).has_value());
  EXPECT_EQ(test::JournaledRecordCount(f_.model), journaled);
  EXPECT_EQ(ActiveFlags(), (std::vector<bool>{true, false, true}));

  // Deactivation leaves the root with no active plane; the plane that was active earlier does not
  // come back.
  ASSERT_TRUE(f_.plane.SetActive(*operation_, false).has_value());
  EXPECT_EQ(ActiveFlags(), (std::vector<bool>{false, false, true}));
  EXPECT_FALSE(f_.root.GetActiveSectionPlane().has_value());
  const auto changes = operation_->Commit();
  ASSERT_TRUE(changes.has_value());
  // Switching planes is reported as a change of the contents of the root, and the nested context
  // reports nothing.
  EXPECT_EQ(changes->GetContextChangeKinds(f_.root), ChangeCategory::kContents);
  EXPECT_EQ(changes->GetContextChangeKinds(f_.inner), ChangeCategory::kNone);
  ASSERT_TRUE(f_.model.Undo().has_value());
  // One undo takes back the whole operation, the activation and the deactivation together.
  EXPECT_EQ(ActiveFlags(), (std::vector<bool>{false, true, true}));
}

TEST_F(SectionPlaneEditsTest, ReversingTwiceRestoresEveryBit) {
  ASSERT_TRUE(f_.plane.Reverse(*operation_).has_value());
  const cgmath::Plane3<double> reversed = f_.plane.GetPlane();
  // The plane's point stays where it was; just the normal turns.
  EXPECT_EQ(reversed.point, (test::P3{0, 0, 1}));
  EXPECT_EQ(reversed.normal, (test::V3{0, 0, -1}));
  EXPECT_TRUE(std::signbit(reversed.normal.x));
  EXPECT_TRUE(std::signbit(reversed.normal.y));
  test::ExpectValidModel(f_.model);
  ASSERT_TRUE(f_.plane.Reverse(*operation_).has_value());
  EXPECT_FALSE(std::signbit(f_.plane.GetPlane().normal.x));
  EXPECT_EQ(f_.plane.GetPlane().normal, (test::V3{0, 0, 1}));
}

TEST_F(SectionPlaneEditsTest, NamesAndSymbols) {
  ASSERT_TRUE(f_.plane.SetName(*operation_, "Cut A").has_value());
  ASSERT_TRUE(f_.plane.SetSymbol(*operation_, "A").has_value());
  // The plane already holds this name and symbol, so neither call journals a record.
  EXPECT_EQ(test::JournaledRecordCount(f_.model), 0u);
  // Clearing a name or symbol is allowed, unlike the label of a text, which must not be empty.
  ASSERT_TRUE(f_.plane.SetName(*operation_, "").has_value());
  ASSERT_TRUE(f_.plane.SetSymbol(*operation_, "").has_value());
  EXPECT_EQ(f_.plane.GetName(), "");
  EXPECT_EQ(f_.plane.GetSymbol(), "");
  EXPECT_EQ(f_.active_plane.GetName(), "Cut B");
  test::ExpectValidModel(f_.model);
}

// Each edit in the table goes through the same refusals, so the four setters must agree on codes,
// messages and the order of their checks.
TEST_F(SectionPlaneEditsTest, RefusedEdits) {
  struct Row {
    const char* name;
    std::function<Refusal(const SectionPlane&, const ModelOperation&)> edit;
  };
  const std::vector<Row> rows = {
      {"name", [](const SectionPlane& p, const ModelOperation& op) { return p.SetName(op, "x"); }},
      {"symbol", [](const SectionPlane& p, const ModelOperation& op) { return p.SetSymbol(op, "x"); }},
      {"reverse", [](const SectionPlane& p, const ModelOperation& op) { return p.Reverse(op); }},
      {"activate", [](const SectionPlane& p, const ModelOperation& op) { return p.SetActive(op, true); }},
  };
  test::AnnotatedModel other = test::MakeAnnotatedModel();
  // The handle is copied before the record is deleted, so it goes on naming an id whose record is
  // gone.
  const SectionPlane deleted = f_.plane;
  {
    detail::MutationWriter writer(f_.State());
    writer.Delete(deleted.GetId());
    writer.Finish();
  }
  const ModelOperation inactive({}, 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A live and a deleted plane give the same answer here, which shows that the operation is
    // checked before the plane.
    for (const SectionPlane& plane : {f_.active_plane, deleted}) {
      test::ExpectRefusedWithoutChange<Refusal>(
          f_.model, [&] { return row.edit(plane, inactive); }, 4, "invalid section plane operation");
    }
    // With a valid operation the deleted record itself is the reason, and both the code and the
    // message differ from those above.
    test::ExpectRefusedWithoutChange<Refusal>(
        f_.model, [&] { return row.edit(deleted, *operation_); }, 0, "invalid section plane");
    // A plane of another model whose id resolves there, with this model's operation.
    test::ExpectRefusedWithoutChange<Refusal>(
        other.model, [&] { return row.edit(other.plane, *operation_); }, 4, "invalid section plane operation");
  }
}

}  // namespace
}  // namespace model
