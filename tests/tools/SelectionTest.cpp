/*
 * Checks the ordered selection list against one small model: what it accepts, how it combines
 * elements, when it drops erased ones and when its stamp changes. SelectionModel builds and
 * commits the scene in its constructor and supplies the root and group contexts. Selecting fills a
 * selection in one of them, and Erase then commits a removal that leaves the held handles stale.
 * Paths into the group and selections of an element have to be made before that element is erased,
 * since both are refused afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "model/ComponentDefinition.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/FaceFill.h"
#include "model/Group.h"
#include "model/Model.h"
#include "model/ModelOperation.h"
#include "tools/EditContext.h"
#include "tools/Selection.h"

namespace tools {
namespace {

using Elements = std::vector<model::DrawingElement>;
using P3 = cgmath::Point3<double>;

constexpr const char* kNotInContext = "selected element does not belong to the active context";

// Root: three loose edges a, b, c, a filled circle (its edges and the face), a two-edge polyline curve and a group
// holding one edge.
struct SelectionModel {
  model::Model model;
  // Placeholder handles until the constructor assigns real ones. The copies are valid because a is
  // initialised first, so it has to stay ahead of b, c and inner.
  model::Edge a{{}, model::EntityId()}, b = a, c = a, inner = a;
  std::vector<model::Edge> circle, polyline;
  model::Face circle_face{{}, model::EntityId()};
  model::Group group{{}, model::EntityId()};

  SelectionModel() {
    auto operation = model.BeginOperation("Draw");
    EXPECT_TRUE(operation.has_value());
    const model::Entities root = model.GetRootEntities();
    // Adds an edge of length 1 at the given x. The loose edges lie at 20, 21 and 22, clear of the
    // circle and the polyline, so none is split and the first resulting edge is the whole one.
    const auto loose_edge = [&](const model::Entities& context, double x) {
      return context.AddEdge(*operation, {x, 0, 0}, {x, 1, 0}, std::nullopt, {}).value().edges.front();
    };
    a = loose_edge(root, 20);
    b = loose_edge(root, 21);
    c = loose_edge(root, 22);
    std::vector<P3> around;
    // Thirteen points make twelve edges. Taking i modulo 12 gives the last point exactly the
    // coordinates of the first, where the sine of a full turn would be off by a rounding error and
    // might leave the circle open.
    for (int i = 0; i <= 12; ++i) {
      const double angle = 2 * std::numbers::pi * (i % 12) / 12;
      around.push_back({5 + std::cos(angle), 5 + std::sin(angle), 0});
    }
    circle = root.AddCurve(*operation, around, true, {.fill = true}).value().edges;
    // The filled circle is the only face in the root at this stage, so the first one is the right
    // one.
    circle_face = root.GetFaces().front();
    const std::vector<P3> bend{{10, 0, 0}, {11, 0, 0}, {12, 1, 0}};
    polyline = root.AddCurve(*operation, bend, false, {}).value().edges;
    group = root.AddGroup(*operation).value();
    inner = loose_edge(group.GetDefinition().GetEntities(), 0);
    EXPECT_TRUE(operation->Commit().has_value());
  }

  model::InstancePath Root() const { return *model::InstancePath::Root(model); }
  // Dereferences the appended path, so the group must still exist. Tests that erase the group call
  // this beforehand.
  model::InstancePath InGroup() const { return *Root().Append(group); }

  // Commits the removal of an element that lies directly in the root. The caller's handle keeps
  // its id but no longer refers to a live element.
  void Erase(const model::Entity& element) {
    auto operation = model.BeginOperation("Erase");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(model.GetRootEntities().EraseEntity(*operation, element).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
  }
};

Elements ElementsOf(const std::vector<model::Edge>& edges) {
  return {edges.begin(), edges.end()};
}

// Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a function
// that returns one.
Selection Selecting(const model::InstancePath& context, const Elements& elements) {
  Selection selection(context);
  EXPECT_TRUE(selection.Apply(elements, SelectionMode::kReplace).has_value());
  return selection;
}

TEST(SelectionTest, AddKeepsSelectionOrderAndListsEachElementOnce) {
  const SelectionModel scene;
  Selection selection(scene.Root());
  EXPECT_EQ(selection.Add(scene.b), true);
  EXPECT_EQ(selection.Add(scene.a), true);
  // Adding a listed element succeeds with false and does not move it: b stays ahead of a.
  EXPECT_EQ(selection.Add(scene.b), false);
  EXPECT_EQ(selection.GetElements(), (Elements{scene.b, scene.a}));
  EXPECT_TRUE(selection.Contains(scene.a));
  EXPECT_FALSE(selection.Contains(scene.c));

  EXPECT_TRUE(selection.Remove(scene.b));
  EXPECT_FALSE(selection.Remove(scene.b));
  EXPECT_EQ(selection.GetElements(), (Elements{scene.a}));

  // Toggle reports whether the element is selected afterwards, so c gives true and the already
  // listed a gives false.
  EXPECT_EQ(selection.Toggle(scene.c), true);
  EXPECT_EQ(selection.Toggle(scene.a), false);
  EXPECT_EQ(selection.GetElements(), (Elements{scene.c}));

  ASSERT_TRUE(selection.SelectOnly(scene.b).has_value());
  EXPECT_EQ(selection.GetElements(), (Elements{scene.b}));
  selection.Clear();
  EXPECT_TRUE(selection.GetElements().empty());
  // Clearing drops the elements but keeps the context.
  EXPECT_EQ(selection.GetContext(), scene.Root());
}

// Every way of selecting refuses an element that does not lie directly in the context, naming it, and leaves the
// list as it was.
TEST(SelectionTest, ElementsOutsideTheContextAreRefused) {
  SelectionModel scene;
  // The copied handle still carries its id after the erasure, which lets the error name the
  // element.
  const model::Edge erased = scene.c;
  scene.Erase(erased);
  const struct {
    const char* name;
    model::InstancePath context;
    model::DrawingElement selected;
    model::DrawingElement refused;
    std::vector<uint64_t> ids;
  } cases[] = {
      {"an edge inside a closed group", scene.Root(), scene.a, scene.inner, {scene.inner.GetId().GetValue()}},
      {"a root edge while the group is open", scene.InGroup(), scene.inner, scene.a, {scene.a.GetId().GetValue()}},
      {"an erased edge", scene.Root(), scene.a, erased, {erased.GetId().GetValue()}},
      {"a handle without an id", scene.Root(), scene.a, model::DrawingElement(), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The error lists the id of the refused element. A handle without an id has none to give, so
    // its list is empty.
    const model::ModelError expected(model::ModelError::kInvalidEntity, kNotInContext, c.ids);
    Selection selection = Selecting(c.context, {c.selected});
    EXPECT_EQ(selection.Add(c.refused), std::unexpected(expected));
    EXPECT_EQ(selection.Toggle(c.refused), std::unexpected(expected));
    EXPECT_EQ(selection.SelectOnly(c.refused), std::unexpected(expected));
    for (const SelectionMode mode : {SelectionMode::kReplace, SelectionMode::kAdd, SelectionMode::kSubtract}) {
      // The list of two is taken whole or not at all: the first element is valid, yet neither a
      // replace nor a subtract acts on it once the second is refused.
      EXPECT_EQ(selection.Apply(Elements{c.selected, c.refused}, mode), std::unexpected(expected));
    }
    EXPECT_EQ(selection.GetElements(), (Elements{c.selected}));
  }
}

TEST(SelectionTest, ErasedElementsArePrunedBeforeAnAddAndOnPrune) {
  SelectionModel scene;
  Selection selection = Selecting(scene.Root(), {scene.a, scene.b});
  scene.Erase(scene.a);
  EXPECT_EQ(selection.GetElements().size(), 2u) << "pruning is lazy";
  // The add prunes before it appends, so the erased a goes and c follows b.
  EXPECT_EQ(selection.Add(scene.c), true);
  EXPECT_EQ(selection.GetElements(), (Elements{scene.b, scene.c}));

  scene.Erase(scene.b);
  // The refusal comes after the pruning: b, erased just above, is dropped although nothing is
  // added.
  EXPECT_FALSE(selection.Add(scene.a).has_value());
  EXPECT_EQ(selection.GetElements(), (Elements{scene.c})) << "a refused add leaves the list pruned";

  Selection in_group = Selecting(scene.InGroup(), {scene.inner});
  // The edge is not erased by itself, but its context path runs through the group and breaks with
  // it.
  scene.Erase(scene.group);
  in_group.Prune();
  EXPECT_TRUE(in_group.GetElements().empty()) << "a broken context holds nothing";
}

TEST(SelectionTest, EveryChangeAndEveryCopyTakesANewStamp) {
  SelectionModel scene;
  Selection selection(scene.Root());
  std::vector<uint64_t> seen{selection.GetStamp()};
  // Tells whether the current stamp differs from all earlier ones, not just from the last, so a
  // reused value would be caught. Each call also records the stamp, so call it once after each
  // step.
  const auto changed = [&] {
    const uint64_t stamp = selection.GetStamp();
    const bool fresh = std::ranges::find(seen, stamp) == seen.end();
    seen.push_back(stamp);
    return fresh;
  };
  EXPECT_TRUE(selection.Add(scene.a).value_or(false));
  EXPECT_TRUE(changed()) << "add";
  // The default of true makes an error fail here too, since only a successful false passes.
  EXPECT_FALSE(selection.Add(scene.a).value_or(true));
  EXPECT_FALSE(changed()) << "adding a listed element changes nothing";
  ASSERT_TRUE(selection.Apply(Elements{scene.b, scene.a}, SelectionMode::kReplace).has_value());
  EXPECT_TRUE(changed()) << "apply";
  EXPECT_TRUE(selection.Toggle(scene.b).has_value());
  EXPECT_TRUE(changed()) << "toggle";
  EXPECT_TRUE(selection.Remove(scene.a));
  EXPECT_TRUE(changed()) << "remove";
  ASSERT_TRUE(selection.SelectOnly(scene.c).has_value());
  EXPECT_TRUE(changed()) << "select only";
  scene.Erase(scene.c);
  selection.Prune();
  EXPECT_TRUE(changed()) << "a prune that drops an element";
  selection.Prune();
  EXPECT_FALSE(changed()) << "a prune that drops nothing";
  ASSERT_TRUE(selection.SelectOnly(scene.b).has_value());
  EXPECT_TRUE(changed());
  selection.Clear();
  EXPECT_TRUE(changed()) << "clear";
  ASSERT_TRUE(selection.SetContext(scene.InGroup()).has_value());
  EXPECT_TRUE(changed()) << "another context";

  const Selection copy = selection;
  // A copy has the same elements but a stamp of its own, so a stamp remembered from one selection
  // does not match another. Assignment behaves the same way and does not carry the source's stamp
  // over.
  EXPECT_NE(copy.GetStamp(), selection.GetStamp());
  Selection assigned(scene.Root());
  assigned = selection;
  EXPECT_NE(assigned.GetStamp(), selection.GetStamp());
}

TEST(SelectionTest, ApplyCombinesTheGivenElementsWithTheList) {
  const SelectionModel scene;
  const model::Edge &a = scene.a, &b = scene.b, &c = scene.c;
  // Every row starts from {a, b}. Toggling {b, c} takes b out and appends c, which gives {a, c}. A
  // repeated element keeps its first position, so replacing with {c, a, c} gives {c, a}.
  const struct {
    const char* name;
    SelectionMode mode;
    Elements given;
    Elements expected;
  } cases[] = {
      {"replace", SelectionMode::kReplace, {b, c}, {b, c}},
      {"add", SelectionMode::kAdd, {b, c}, {a, b, c}},
      {"subtract", SelectionMode::kSubtract, {b, c}, {a}},
      {"toggle", SelectionMode::kToggle, {b, c}, {a, c}},
      {"an unknown mode toggles", static_cast<SelectionMode>(7), {b, c}, {a, c}},
      {"replace drops repeats", SelectionMode::kReplace, {c, a, c}, {c, a}},
      {"add drops repeats", SelectionMode::kAdd, {c, c}, {a, b, c}},
      {"replace with nothing", SelectionMode::kReplace, {}, {}},
      {"add nothing", SelectionMode::kAdd, {}, {a, b}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Selection selection = Selecting(scene.Root(), {a, b});
    ASSERT_TRUE(selection.Apply(row.given, row.mode).has_value());
    EXPECT_EQ(selection.GetElements(), row.expected);
  }
}

// Apply prunes the list in every mode but replace; an erased element given again is refused.
TEST(SelectionTest, ApplyPrunesErasedElements) {
  SelectionModel scene;
  const struct {
    SelectionMode mode;
    Elements expected;
  } cases[] = {
      {SelectionMode::kAdd, {scene.b}},
      {SelectionMode::kSubtract, {scene.b}},
      {SelectionMode::kToggle, {scene.b}},
      {SelectionMode::kReplace, {}},
  };
  std::vector<Selection> selections;
  // The selections have to exist before the erasure, because an erased element could no longer be
  // selected.
  for (std::size_t i = 0; i < std::size(cases); ++i) selections.push_back(Selecting(scene.Root(), {scene.a, scene.b}));
  scene.Erase(scene.a);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(static_cast<int>(cases[i].mode));
    // Nothing is given, so in the add, subtract and toggle modes the only possible change is the
    // pruning of a. Replace ends up empty because nothing takes the place of the old list.
    ASSERT_TRUE(selections[i].Apply({}, cases[i].mode).has_value());
    EXPECT_EQ(selections[i].GetElements(), cases[i].expected);
  }
}

TEST(SelectionTest, AContextWithALeafIsCutBackToItsParent) {
  const SelectionModel scene;
  EXPECT_EQ(Selection(*scene.Root().AttachLeaf(scene.a)).GetContext(), scene.Root());
  // Attaching a group as a leaf points at it without entering it, so the context is the root.
  // Append is what leads inside.
  EXPECT_EQ(Selection(*scene.Root().AttachLeaf(scene.group)).GetContext(), scene.Root());
  const model::InstancePath inner_leaf = *scene.InGroup().AttachLeaf(scene.inner);
  const EditContext context(inner_leaf);
  // The edit context keeps the full path with its leaf, and only its selection works with the
  // shortened one.
  EXPECT_EQ(context.path, inner_leaf);
  EXPECT_EQ(context.selection.GetContext(), scene.InGroup());
  EXPECT_TRUE(context.selection.GetElements().empty());
}

TEST(SelectionTest, SetContextEmptiesTheListOnlyWhenTheContextChanges) {
  SelectionModel scene;
  const model::InstancePath in_group = scene.InGroup();
  Selection selection = Selecting(scene.Root(), {scene.a});
  // Setting the same context again is accepted and keeps the elements.
  ASSERT_TRUE(selection.SetContext(scene.Root()).has_value());
  EXPECT_EQ(selection.GetElements(), (Elements{scene.a}));

  const model::ModelError refused(model::ModelError::kInvalidEntity, "selection context must be a valid leafless path");
  // The constructor cuts a leaf off, but SetContext refuses such a path and leaves both context
  // and list as they were.
  EXPECT_EQ(selection.SetContext(*scene.Root().AttachLeaf(scene.b)), std::unexpected(refused));
  EXPECT_EQ(selection.GetContext(), scene.Root());
  EXPECT_EQ(selection.GetElements(), (Elements{scene.a}));

  ASSERT_TRUE(selection.SetContext(in_group).has_value());
  EXPECT_EQ(selection.GetContext(), in_group);
  EXPECT_TRUE(selection.GetElements().empty());

  scene.Erase(scene.group);
  // The path equals the current context, yet it is refused: being equal does not spare it the
  // validity check.
  EXPECT_EQ(selection.SetContext(in_group), std::unexpected(refused)) << "the group is gone";
}

TEST(SelectionTest, ACurveIsPresentedOnlyWhenExactlyItsEdgesAreSelected) {
  const SelectionModel scene;
  const model::Curve circle = *scene.circle.front().GetCurve();
  // With more than two edges, leaving one out still leaves several edges of the same curve, so
  // that case tests completeness and not an empty or single selection.
  ASSERT_GT(scene.circle.size(), 2u);
  const Elements all = ElementsOf(scene.circle);
  Elements reversed(all.rbegin(), all.rend());
  Elements one_missing(all.begin() + 1, all.end());
  Elements with_face = all;
  with_face.push_back(scene.circle_face);
  // Holds every polyline edge plus one circle edge, so a complete curve comes first and the
  // foreign edge alone has to spoil it.
  Elements two_curves = ElementsOf(scene.polyline);
  two_curves.push_back(scene.circle.front());
  const struct {
    const char* name;
    Elements selected;
    std::optional<model::Curve> expected;
  } cases[] = {
      {"all edges", all, circle},
      {"all edges in another order", reversed, circle},
      {"one edge missing", one_missing, std::nullopt},
      {"one extra face", with_face, std::nullopt},
      {"edges of two curves", two_curves, std::nullopt},
      {"a face first", {scene.circle_face}, std::nullopt},
      {"an edge of no curve", {scene.a}, std::nullopt},
      {"nothing", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The curve is compared as a whole optional, so selection order does not matter, while a
    // missing or an extra element yields nullopt.
    EXPECT_EQ(Selecting(scene.Root(), c.selected).GetCurve(), c.expected);
  }
}

}  // namespace
}  // namespace tools
