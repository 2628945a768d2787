/*
 * Asks the edit checks which edits a selection allows, over a scene that each test builds afresh.
 * A check answers with a bool when the selection belongs to the active context, or when nothing is
 * selected, and with an error when it lies outside, so the tests keep the two outcomes apart. The
 * first test gathers the answers for a selection into one value and compares it whole; the others
 * cover the error path and further solid operations.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RelatedScene.h"
#include "application/edits/EditChecks.h"

namespace application::test {
namespace {

using Elements = std::vector<model::DrawingElement>;

// One bool per question put by AskAll. All start false, so a case names only the answers it wants
// true, and the defaulted comparison covers each field.
struct Answers {
  bool in_context = false;
  bool explode = false;
  bool intersect = false;
  bool make_faces = false;
  bool unsoften = false;
  bool outer_shell = false;
  bool union_ = false;
  bool subtract = false;
  friend bool operator==(const Answers&, const Answers&) = default;
};

// GoogleTest prints a failed comparison through this operator; without it the message would show
// raw bytes instead of named answers.
std::ostream& operator<<(std::ostream& out, const Answers& a) {
  return out << "in context " << a.in_context << ", explode " << a.explode << ", intersect " << a.intersect
             << ", make faces " << a.make_faces << ", unsoften " << a.unsoften << ", outer shell " << a.outer_shell
             << ", union " << a.union_ << ", subtract " << a.subtract;
}

// Every check, each required to answer without an error.
Answers AskAll(const tools::EditContext& context) {
  const auto answer = [](const EditCheck& check) {
    // The message is streamed only when the expectation fails, so error() is read only when there
    // is one. value_or(false) then lets the remaining checks still be asked.
    EXPECT_TRUE(check.has_value()) << check.error().message;
    return check.value_or(false);
  };
  return {.in_context = answer(CheckSelectionInContext(context)),
          .explode = answer(CanExplode(context)),
          .intersect = answer(CanIntersect(context)),
          .make_faces = answer(CanMakeFaces(context)),
          .unsoften = answer(CanUnsoften(context)),
          .outer_shell = answer(CanCombineSolids(context, SolidOperation::kOuterShell)),
          .union_ = answer(CanCombineSolids(context, SolidOperation::kUnion)),
          .subtract = answer(CanCombineSolids(context, SolidOperation::kSubtract))};
}

TEST(EditChecksTest, EachCheckLooksForItsKindsAndCounts) {
  const RelatedScene scene = BuildRelatedScene();
  struct Case {
    std::string name;
    Elements selected;
    Answers expected;
  };
  // The rows fix the counts: outer shell takes one or more groups, union two or more, subtract
  // exactly two. With three groups union stays true and subtract turns false; a face beside a
  // group turns all three off. An empty selection gives false throughout, not an error.
  const std::vector<Case> cases{
      {"nothing", {}, {}},
      {"a hard edge", {scene.verticals[0]}, {.in_context = true, .make_faces = true}},
      {"a soft edge", {scene.verticals[1]}, {.in_context = true, .make_faces = true, .unsoften = true}},
      {"a face and a guide", {scene.strip[0], scene.guide}, {.in_context = true, .intersect = true}},
      {"one group", {scene.plain_group}, {.in_context = true, .explode = true, .intersect = true, .outer_shell = true}},
      {"two groups",
       {scene.plain_group, scene.moved},
       {.in_context = true, .explode = true, .intersect = true, .outer_shell = true, .union_ = true, .subtract = true}},
      {"three groups",
       {scene.plain_group, scene.moved, scene.empty_group},
       {.in_context = true, .explode = true, .intersect = true, .outer_shell = true, .union_ = true}},
      {"a group and a face",
       {scene.plain_group, scene.strip[1]},
       {.in_context = true, .explode = true, .intersect = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AskAll(Selecting(scene.Root(), c.selected)), c.expected);
  }
}

TEST(EditChecksTest, ASelectionOutsideTheActiveContextFailsEveryCheck) {
  const RelatedScene scene = BuildRelatedScene();
  // Selected inside the group while the context has moved back to the root.
  tools::EditContext moved_away = Selecting(scene.Into(scene.moved), {scene.moved_face});
  // Only the path changes here; the selection still belongs to the group, so the two no longer
  // match.
  moved_away.path = scene.Root();
  // A path ending in a leaf is no context to edit in.
  tools::EditContext leafed = Selecting(scene.Root(), {scene.strip[0]});
  leafed.path = *scene.Root().AttachLeaf(scene.strip[0]);

  const tools::EditContext* contexts[] = {&moved_away, &leafed};
  for (const tools::EditContext* context : contexts) {
    for (const EditCheck& check :
         {CheckSelectionInContext(*context), CanExplode(*context), CanIntersect(*context), CanMakeFaces(*context),
          CanUnsoften(*context), CanMakeUnique(*context), CanCombineSolids(*context, SolidOperation::kOuterShell)}) {
      // Stops the test when a check has a value, because the next lines read error(), which must
      // be there to be read.
      ASSERT_FALSE(check.has_value());
      EXPECT_EQ(check.error().code, document::DocumentError::kFailed);
      EXPECT_EQ(check.error().message, "Selection is outside the active drawing context");
    }
  }
}

TEST(EditChecksTest, SolidOperationsNeedTheirOwnCounts) {
  const RelatedScene scene = BuildRelatedScene();
  const tools::EditContext two = Selecting(scene.Root(), {scene.plain_group, scene.moved});
  const tools::EditContext three = Selecting(scene.Root(), {scene.plain_group, scene.moved, scene.empty_group});
  // These three need exactly two groups: two pass, three do not.
  for (const SolidOperation operation : {SolidOperation::kSubtract, SolidOperation::kTrim, SolidOperation::kSplit}) {
    EXPECT_TRUE(*CanCombineSolids(two, operation));
    EXPECT_FALSE(*CanCombineSolids(three, operation));
  }
  EXPECT_TRUE(*CanCombineSolids(three, SolidOperation::kIntersect));
  // A number cast to the enum gets a plain false, even for two groups that the operations above
  // accept.
  EXPECT_FALSE(*CanCombineSolids(two, static_cast<SolidOperation>(6)));
}

}  // namespace
}  // namespace application::test
