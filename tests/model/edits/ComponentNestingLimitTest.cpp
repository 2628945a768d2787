// Edits that nest definitions deeper than a project file holds are refused, so that every model saves and reopens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ValidModel.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/EntitySnapshot.h"
#include "model/Group.h"
#include "model/Model.h"
#include "model/ValueChecks.h"
#include "model/project/DecodeProject.h"
#include "model/project/EncodeProject.h"

namespace model::component_nesting_limit_test {

using Affine = cgmath::Affine3<double>;
// Converted once to a signed int, the type of NestGroups' depth and of its loop counter.
constexpr auto kDeepest = static_cast<int>(kMaxComponentNesting);
constexpr const char* kTooDeep = "Project component nesting exceeds the supported depth of 256";

// Groups placed one inside another from the root down, `depth` of them; the innermost last.
std::vector<Group> NestGroups(Model& model, int depth) {
  // Adds each group to the definition of the one before, so the chain has as many definitions as
  // groups. The front of the result lies in the root and its back is the deepest. All groups are
  // added in one operation, which is committed before the chain is returned, so a test can begin
  // its own.
  std::vector<Group> chain;
  auto operation = model.BeginOperation("Nest");
  EXPECT_TRUE(operation.has_value());
  Entities into = model.GetRootEntities();
  for (int i = 0; i < depth; ++i) {
    auto group = into.AddGroup(*operation);
    EXPECT_TRUE(group.has_value()) << group.error().message;
    chain.push_back(*group);
    // Going down through the new group's definition is what makes the next group nested and not a
    // sibling.
    into = group->GetDefinition().GetEntities();
  }
  EXPECT_TRUE(operation->Commit().has_value());
  return chain;
}

// Takes any result type, because adding a group, placing an instance and pasting return different
// ones. A failed ASSERT leaves only this helper, so the calling test continues.
void ExpectTooDeep(const auto& refused) {
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, ModelError::kInvalidArgument);
  EXPECT_EQ(refused.error().message, kTooDeep);
}

TEST(ComponentNestingLimitTest, GroupsNestToTheDepthAFileHoldsAndNoDeeper) {
  Model model;
  const std::vector<Group> chain = NestGroups(model, kDeepest);
  // A chain of exactly the limit must survive encoding and decoding. This ties the limit for edits
  // to what the file format accepts, so neither can be changed alone.
  const auto bytes = project::EncodeProject(model, std::nullopt);
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  EXPECT_TRUE(project::DecodeProject(*bytes).has_value());

  auto operation = model.BeginOperation("Deeper");
  ASSERT_TRUE(operation.has_value());
  // Grows the chain at its lower end: a group inside the innermost one would be level 257.
  ExpectTooDeep(chain.back().GetDefinition().GetEntities().AddGroup(*operation));
  const std::vector<DrawingElement> top{chain.front()};
  // Grows the chain at its upper end: wrapping the topmost group pushes every level below it down
  // by one. Checking only the depth of the place where the new group goes would miss this, since
  // that place is the root.
  ExpectTooDeep(model.GetRootEntities().MakeGroup(*operation, top));
  // The refused edits must leave the operation usable, so it still commits.
  ASSERT_TRUE(operation->Commit().has_value());

  // Each group of the chain brought one definition, so an equal count shows that the refused calls
  // left no unused definition behind.
  EXPECT_EQ(model.GetDefinitions().size(), chain.size());
  EXPECT_EQ(model.GetRootEntities().GetGroups().size(), 1u);
  EXPECT_TRUE(chain.back().GetDefinition().GetEntities().GetGroups().empty());
  test::ExpectValidModel(model);
  EXPECT_TRUE(project::EncodeProject(model, std::nullopt).has_value());
}

TEST(ComponentNestingLimitTest, PlacingADefinitionCountsTheChainItBrings) {
  Model model;
  // Leaves exactly two levels free below the innermost group. The leaf brings two and fits, 254 +
  // 2 = 256, while the pair brings three and would reach 257.
  const std::vector<Group> chain = NestGroups(model, kDeepest - 2);
  const Entities root = model.GetRootEntities();
  const Entities innermost = chain.back().GetDefinition().GetEntities();
  auto operation = model.BeginOperation("Place");
  ASSERT_TRUE(operation.has_value());
  // The leaf brings a chain of two (its own definition and the group inside it), the pair, placing the leaf, three.
  const auto lone = root.AddGroup(*operation);
  ASSERT_TRUE(lone.has_value());
  const std::vector<DrawingElement> lone_elements{*lone};
  // Wrapping the lone group in a component gives the leaf its second level. Wrapping the leaf's
  // instance once more below gives the pair its third.
  const auto leaf = root.MakeComponent(*operation, lone_elements, "Leaf");
  ASSERT_TRUE(leaf.has_value()) << leaf.error().message;
  const std::vector<DrawingElement> leaf_elements{*leaf};
  const auto pair = root.MakeComponent(*operation, leaf_elements, "Pair");
  ASSERT_TRUE(pair.has_value()) << pair.error().message;

  const auto placed = innermost.AddInstance(*operation, leaf->GetDefinition(), Affine{});
  EXPECT_TRUE(placed.has_value()) << placed.error().message;
  ExpectTooDeep(innermost.AddInstance(*operation, pair->GetDefinition(), Affine{}));
  ASSERT_TRUE(operation->Commit().has_value());
  // Only the leaf's instance is there; the refused pair added nothing next to it.
  EXPECT_EQ(innermost.GetInstances().size(), 1u);
  test::ExpectValidModel(model);
}

TEST(ComponentNestingLimitTest, APasteNestsNoDeeperThanTheLimit) {
  Model model;
  const std::vector<Group> chain = NestGroups(model, kDeepest);
  const std::vector<DrawingElement> top{chain.front()};
  // The snapshot of the topmost group carries the whole chain below it, so pasting it needs as
  // many free levels as the chain is deep.
  auto snapshot = EntitySnapshot::Capture(model.GetRootEntities(), top);
  ASSERT_TRUE(snapshot.has_value()) << snapshot.error().message;

  auto operation = model.BeginOperation("Paste");
  ASSERT_TRUE(operation.has_value());
  // Pasting into the root puts a second chain next to the first. Depth counts along one path and
  // not over the whole model, so two chains of 256 side by side are allowed.
  const auto beside = model.GetRootEntities().PasteEntities(*operation, *snapshot, Affine::Translation({5, 0, 0}));
  ASSERT_TRUE(beside.has_value()) << beside.error().message;
  const auto holder = model.GetRootEntities().AddGroup(*operation);
  ASSERT_TRUE(holder.has_value());
  // The holder takes one level itself, so the pasted chain would reach 1 + 256 = 257.
  ExpectTooDeep(holder->GetDefinition().GetEntities().PasteEntities(*operation, *snapshot, Affine{}));
  ASSERT_TRUE(operation->Commit().has_value());

  EXPECT_TRUE(holder->GetDefinition().GetEntities().GetGroups().empty());
  test::ExpectValidModel(model);
  EXPECT_TRUE(project::EncodeProject(model, std::nullopt).has_value());
}

}  // namespace model::component_nesting_limit_test
