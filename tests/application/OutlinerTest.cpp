/*
 * Checks the three outliner functions that work on single containers: the label shown for one,
 * whether it counts as selected, and the selection that results from a click on it. The fixture
 * builds a small model and keeps handles to its entities, from which the tests form instance
 * paths. A path's parent is the context in which its container can be selected, and that rule
 * links the tests: a click in the current context combines with the selection, while one in
 * another context starts a new selection there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelWithPaths.h"
#include "application/selection/Outliner.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Edge.h"
#include "model/Group.h"
#include "model/ModelBuilder.h"
#include "model/ModelOperation.h"

namespace application::outliner_test {
namespace {

// Root: an unnamed group holding a nested group, a group named "Shelf", an unnamed instance of "Book", an unnamed
// instance of an unnamed definition, and a loose edge.
struct OutlinerModel : ModelWithPaths {
  // Placeholders until the constructor assigns them. Each line's first handle is copied by the
  // ones after it.
  model::Group unnamed{{}, model::EntityId()}, nested = unnamed, shelf = unnamed;
  model::ComponentInstance book{{}, model::EntityId()}, anonymous = book;
  model::Edge edge{{}, model::EntityId()};

  OutlinerModel() {
    model::ModelBuilder builder;
    const model::Entities root = builder.RootEntities();
    // The group and its definition get the same name, so the group made with an empty name has no
    // definition name to fall back on either.
    const auto group = [&](model::Entities context, const std::string& name) {
      return builder.AddGroup(context, name, builder.AddComponentDefinition(name), {}, std::nullopt, false);
    };
    unnamed = group(root, "");
    nested = group(unnamed.GetDefinition().GetEntities(), "Nested");
    shelf = group(root, "Shelf");
    book = builder.AddComponentInstance(root, "", builder.AddComponentDefinition("Book"), {}, std::nullopt, false);
    anonymous = builder.AddComponentInstance(root, "", builder.AddComponentDefinition(""), {}, std::nullopt, false);
    edge = builder.AddEdge(root, builder.AddVertex(root, {0, 0, 0}), builder.AddVertex(root, {1, 0, 0}), std::nullopt,
                           false, false, false);
    auto built = builder.Build();
    EXPECT_TRUE(built.has_value());
    model = std::move(*built);
  }

  // Starts from an empty selection in the given context and replaces its contents, so the result
  // holds just these elements.
  tools::Selection Selecting(const model::InstancePath& context, std::vector<model::DrawingElement> elements) {
    tools::Selection selection(context);
    EXPECT_TRUE(selection.Apply(elements, tools::SelectionMode::kReplace).has_value());
    return selection;
  }
};

TEST(OutlinerTest, ContainersAreLabelledByTheirOwnNameThenTheirDefinitionsThenTheirKind) {
  const OutlinerModel m;
  // Each case stops at a different stage: "Shelf" is the group's own name, "Book" comes from the
  // definition, and "Group" and "Component" remain when both names are empty. An edge and a null
  // entity are no containers and get an empty label.
  const struct {
    model::Entity element;
    const char* label;
  } cases[] = {{m.unnamed, "Group"},       {m.shelf, "Shelf"}, {m.book, "Book"},
               {m.anonymous, "Component"}, {m.edge, ""},       {model::Entity(), ""}};
  for (const auto& c : cases) EXPECT_EQ(GetContainerLabel(c.element), c.label) << c.label;
}

TEST(OutlinerTest, AContainerIsSelectedOnlyInTheSelectionOfItsParentContext) {
  OutlinerModel m;
  const tools::Selection at_root = m.Selecting(m.Root(), {m.shelf, m.unnamed});
  EXPECT_TRUE(IsContainerSelected(at_root, m.To({m.shelf})));
  EXPECT_FALSE(IsContainerSelected(at_root, m.To({m.book})));
  // The root path has no parent context, so it cannot be a selected container.
  EXPECT_FALSE(IsContainerSelected(at_root, m.Root()));
  // This path reaches the selected shelf as a leaf of the root and not as a container step, which
  // does not count as a selected container even though the element is the same.
  EXPECT_FALSE(IsContainerSelected(at_root, *m.To({m.shelf}).GetParent()->AttachLeaf(m.shelf)));
  const tools::Selection inside = m.Selecting(m.To({m.unnamed}), {m.nested});
  EXPECT_TRUE(IsContainerSelected(inside, m.To({m.unnamed, m.nested})));
  // The shelf's parent is the root while this selection lives inside the unnamed group, so the
  // contexts differ.
  EXPECT_FALSE(IsContainerSelected(inside, m.To({m.shelf})));
}

TEST(OutlinerTest, AClickAppliesItsModeInTheSameContextAndReplacesInAnother) {
  OutlinerModel m;
  using Mode = OutlinerSelectionMode;
  // Every case starts with the shelf selected at the root. Adding the book there gives both, and
  // toggling the shelf leaves nothing. A target inside the unnamed group moves the context there
  // and selects the target whatever the mode, even for removal. A mode value outside the
  // enumerators leaves the selection as it was.
  const struct {
    const char* name;
    std::vector<model::DrawingElement> steps;
    Mode mode;
    model::InstancePath context;
    std::vector<model::DrawingElement> selected;
  } cases[] = {
      {"replace", {m.book}, Mode::kReplace, m.Root(), {m.book}},
      {"add", {m.book}, Mode::kAdd, m.Root(), {m.shelf, m.book}},
      {"toggle off", {m.shelf}, Mode::kToggle, m.Root(), {}},
      {"remove unselected", {m.book}, Mode::kRemove, m.Root(), {m.shelf}},
      {"unknown mode", {m.book}, Mode{7}, m.Root(), {m.shelf}},
      {"add elsewhere replaces", {m.unnamed, m.nested}, Mode::kAdd, m.To({m.unnamed}), {m.nested}},
      {"remove elsewhere replaces too", {m.unnamed, m.nested}, Mode::kRemove, m.To({m.unnamed}), {m.nested}},
  };
  for (const auto& c : cases) {
    const tools::Selection before = m.Selecting(m.Root(), {m.shelf});
    const auto after = SelectOutlinerTarget(m.model, before, m.To(c.steps), c.mode);
    ASSERT_TRUE(after.has_value()) << c.name << ": " << after.error().message;
    EXPECT_EQ(after->GetContext(), c.context) << c.name;
    EXPECT_EQ(after->GetElements(), c.selected) << c.name;
    // The click yields a new selection; the one passed in must stay unchanged.
    EXPECT_EQ(before.GetElements(), std::vector<model::DrawingElement>{m.shelf}) << c.name;
  }
}

TEST(OutlinerTest, TargetsThatAreNoContainerOccurrenceAreRefused) {
  OutlinerModel m;
  const tools::Selection selection = m.Selecting(m.Root(), {m.shelf});
  // This path is formed while the nested group still exists, so that after the erase below it is a
  // stale path to a container that has gone.
  const model::InstancePath nested = m.To({m.unnamed, m.nested});
  const model::InstancePath with_leaf = *m.To({m.shelf}).GetParent()->AttachLeaf(m.edge);
  auto operation = m.model.BeginOperation("Erase");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(m.unnamed.GetDefinition().GetEntities().EraseEntity(*operation, m.nested).has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  // Three ways to be refused: the root has no container step, the second path ends in an edge as
  // its leaf, and the third leads to the erased group.
  for (const model::InstancePath& target : {m.Root(), with_leaf, nested}) {
    const auto refused = SelectOutlinerTarget(m.model, selection, target, OutlinerSelectionMode::kReplace);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code, model::ModelError::kInvalidEntity);
    EXPECT_EQ(refused.error().message, "Outliner target is not a valid container occurrence");
  }
}

}  // namespace
}  // namespace application::outliner_test
