/*
 * Checks how the open editing context moves through nested groups and component instances, and how
 * it survives model edits. NavigationScene builds one model, view, edit context and navigation
 * object, and its Go runs a request the way a session would: prepare an address of positions,
 * resolve it against the model, then navigate. Commit edits the model and rebuilds the view's
 * queries, after which the tests call Revalidate or a boundary refresh. The tests then compare the
 * context path, the view's active path, the selection, the undo history and the definition ids,
 * which must agree after every move.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BuilderShapes.h"
#include "application/selection/ContextNavigation.h"
#include "model/ComponentInstance.h"
#include "model/Edge.h"
#include "model/Group.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "viewport/View.h"

namespace application::navigation_test {
namespace {

using model::test::AddPolygonFace;
using model::test::Square;
using Transform = cgmath::Affine3<double>;

// Root: groups "left" at the origin and "right" at (10, 0, 0) sharing the definition "shelf" (a unit square, a
// "knob" instance and a group "inner" holding a square at z = 1); instances "lamp a" and "lamp b" (at (20, 0, 0))
// of one definition holding a unit square; a hidden group "ghost" holding a square and a knob; a group "sign" at (0,
// 10, 0) holding an instance of a camera-facing square; and a loose edge. The containers come in this order.
struct NavigationScene {
  model::Model model;
  // These handles carry a null state and a default id only so that they can be declared before the
  // builder runs. The constructor replaces each of them, and no handle may be used before that.
  model::Group left{{}, model::EntityId()}, right = left, inner = left, ghost = left, sign = left;
  model::ComponentInstance lamp_a{{}, model::EntityId()}, lamp_b = lamp_a, knob = lamp_a, ghost_knob = lamp_a,
                                                          badge = lamp_a;
  model::Edge edge{{}, model::EntityId()};
  viewport::View view;
  // Initialised from the still empty model, which works only because model is declared above it.
  // The constructor assigns a new context once the built model has been moved in.
  tools::EditContext context{model::InstancePath::Root(model).value()};
  ContextNavigation navigation;

  NavigationScene() {
    model::ModelBuilder builder;
    const model::Entities root = builder.RootEntities();
    // Each call makes a separate definition holding one face, with its lower corner at the origin
    // and side 1. The z argument keeps the squares of shelf, box and knob on different heights.
    const auto square_definition = [&](const std::string& name, double z) {
      const model::ComponentDefinition definition = builder.AddComponentDefinition(name);
      AddPolygonFace(builder, definition.GetEntities(), {Square(0, 0, 1, z)});
      return definition;
    };
    const model::ComponentDefinition shelf = square_definition("shelf", 0);
    const model::ComponentDefinition knob_definition = square_definition("knob", 2);
    // The knob goes in before the inner group, so within the shelf the knob has position 0 and the
    // inner group position 1. The address tests depend on this order.
    knob = builder.AddComponentInstance(shelf.GetEntities(), "knob", knob_definition, {}, std::nullopt, false);
    inner = builder.AddGroup(shelf.GetEntities(), "inner", square_definition("box", 1), {}, std::nullopt, false);
    // From here the order of the calls fixes the root positions: left 0, right 1, lamp a 2, lamp b
    // 3, ghost 4, sign 5. Inserting another container in between would shift the expected indices.
    left = builder.AddGroup(root, "left", shelf, {}, std::nullopt, false);
    right = builder.AddGroup(root, "right", shelf, Transform::Translation({10, 0, 0}), std::nullopt, false);
    const model::ComponentDefinition lamp = builder.AddComponentDefinition("lamp");
    AddPolygonFace(builder, lamp.GetEntities(), {Square(0, 0, 1)});
    lamp_a = builder.AddComponentInstance(root, "lamp a", lamp, {}, std::nullopt, false);
    lamp_b =
        builder.AddComponentInstance(root, "lamp b", lamp, Transform::Translation({20, 0, 0}), std::nullopt, false);
    const model::ComponentDefinition ghost_definition = square_definition("ghost", 0);
    ghost_knob = builder.AddComponentInstance(ghost_definition.GetEntities(), "ghost knob", knob_definition, {},
                                              std::nullopt, false);
    ghost = builder.AddGroup(root, "ghost", ghost_definition, {}, std::nullopt, true);
    const model::ComponentDefinition badge_square = square_definition("badge", 0);
    // The flag belongs to the badge's definition and not to the sign group around it, so a test
    // that enters the sign meets camera-facing contents one level down.
    builder.SetDefinitionFacingCamera(badge_square, true);
    const model::ComponentDefinition sign_definition = builder.AddComponentDefinition("sign");
    badge = builder.AddComponentInstance(sign_definition.GetEntities(), "badge", badge_square, {}, std::nullopt, false);
    sign = builder.AddGroup(root, "sign", sign_definition, Transform::Translation({0, 10, 0}), std::nullopt, false);
    edge = builder.AddEdge(root, builder.AddVertex(root, {0, 0, 0}), builder.AddVertex(root, {0, 5, 0}), std::nullopt,
                           false, false, false);
    auto built = builder.Build();
    // EXPECT is used because GoogleTest's fatal ASSERT macros cannot stand directly in a
    // constructor. The message is read only when the build failed, since a successful result has
    // no error to ask for.
    EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().message);
    model = std::move(*built);
    // The path made during member initialisation belonged to the model before the move, so the
    // context starts again at the root of the built one.
    context = tools::EditContext(Root());
    view.GetCamera() = camera::Camera::MakeCamera({5, -20, 10}, {5, 0, 0}, {0, 0, 1}, true, 45);
    view.SetViewportSize({200, 200}, {200, 200}, 1);
    RebuildQueries();
  }

  void RebuildQueries() { ASSERT_TRUE(view.RebuildQueries(model).has_value()); }
  model::InstancePath Root() const { return *model::InstancePath::Root(model); }
  // Steps run from the outermost container inwards, and each has to lie in the definition that the
  // previous one opens, because the result of Append is dereferenced unchecked. An empty list
  // gives the root path.
  model::InstancePath To(const std::vector<model::DrawingElement>& steps) const {
    model::InstancePath path = Root();
    for (const model::DrawingElement& step : steps) path = *path.Append(step);
    return path;
  }

  // The session's sequence: prepare, stop on an error or an unchanged request, resolve, navigate.
  document::TaskResult Go(const model::InstancePath& target, NavigationMode mode,
                          OutlinerSelectionMode selection_mode = OutlinerSelectionMode::kReplace) {
    auto address = ContextNavigation::PrepareNavigation(model, context, view, target, mode, selection_mode);
    if (!address) return std::unexpected(address.error());
    // An unchanged request counts as success and ends here, so neither the model nor the context
    // is touched.
    if (address->unchanged) return {};
    auto resolved = ResolveNavigationAddress(model, *address);
    // A model error is wrapped with code 5, the same code that a refusal by PrepareNavigation
    // carries, so callers of Go see one kind of error.
    if (!resolved) return std::unexpected(document::DocumentError{5, resolved.error().message});
    return navigation.Navigate(context, model, view, std::move(*resolved), *address, selection_mode);
  }

  void Select(const std::vector<model::DrawingElement>& elements) {
    ASSERT_TRUE(context.selection.Apply(elements, tools::SelectionMode::kReplace).has_value());
  }

  // Runs one edit as its own operation and brings the view's queries up to date.
  template <typename Edit>
  void Commit(const Edit& edit) {
    auto operation = model.BeginOperation("Edit");
    ASSERT_TRUE(operation.has_value());
    // The edit receives the open operation and returns an expected value. If it fails, the
    // assertion below leaves before the commit and shows the model's own message.
    const auto edited = edit(*operation);
    ASSERT_TRUE(edited.has_value()) << edited.error().message;
    ASSERT_TRUE(operation->Commit().has_value());
    // Callers go on to Revalidate or refresh the boundary, which take the view as an argument, so
    // its queries must already describe the edited model.
    RebuildQueries();
  }
};

// Two containers share a definition exactly when these ids are equal. The id is looked up through
// the handle at each call, so the same handle gives a new id once its group has been made unique.
model::EntityId DefinitionId(const model::Entity& container) {
  return DefinitionOfContainer(container).GetId();
}

TEST(NavigationAddressTest, PositionsCountTheContainersBeforeEachStepInItsContext) {
  const NavigationScene s;
  EXPECT_EQ(MakeNavigationAddress(s.model, s.Root(), NavigationMode::kEnter),
            (NavigationAddress{.indices = {}, .mode = NavigationMode::kEnter}));
  // Left, right and lamp a come before lamp b in the root, hence position 3.
  EXPECT_EQ(MakeNavigationAddress(s.model, s.To({s.lamp_b}), NavigationMode::kEnter),
            (NavigationAddress{.indices = {3}, .mode = NavigationMode::kEnter}));
  // Right follows left, and inner follows the knob inside the shelf, hence 1 and 1. The shelf's
  // own face was added before both but takes no position, as only containers count.
  EXPECT_EQ(MakeNavigationAddress(s.model, s.To({s.right, s.inner}), NavigationMode::kOutliner),
            (NavigationAddress{.indices = {1, 1}, .mode = NavigationMode::kOutliner}));
}

TEST(NavigationAddressTest, LeavesTheRootInOutlinerModeAndPathsOfOtherModelsHaveNoAddress) {
  const NavigationScene s;
  // Built by the same steps as s, so its left group would also sit at position 0. That no address
  // results shows that the path has to belong to the very model that is asked.
  const NavigationScene other;
  const struct {
    const char* name;
    model::InstancePath target;
    NavigationMode mode;
  } cases[] = {{"a leaf", *s.Root().AttachLeaf(s.edge), NavigationMode::kEnter},
               {"the root in the outliner", s.Root(), NavigationMode::kOutliner},
               {"another model's path", other.To({other.left}), NavigationMode::kEnter}};
  for (const auto& c : cases) EXPECT_FALSE(MakeNavigationAddress(s.model, c.target, c.mode)) << c.name;
}

TEST(ContextNavigationTest, SettingAContextTellsTheViewClearsTheSelectionAndRecordsTheDefinitions) {
  NavigationScene s;
  // Something has to be selected first, or the check for an empty selection below would hold
  // without any clearing.
  s.Select({s.left, s.edge});
  s.navigation.SetContext(s.context, s.view, s.To({s.right, s.inner}));
  EXPECT_EQ(s.context.path, s.To({s.right, s.inner}));
  EXPECT_EQ(s.view.GetActivePath(), s.context.path);
  EXPECT_TRUE(s.context.selection.GetElements().empty());
  EXPECT_EQ(s.context.selection.GetContext(), s.context.path);
  // One id is recorded for each step, outermost first: the shelf for right, then the box for
  // inner. Revalidate later depends on these records.
  EXPECT_EQ(s.navigation.GetDefinitionIds(), (std::vector{DefinitionId(s.right), DefinitionId(s.inner)}));
}

TEST(ContextNavigationTest, EnteringASharedGroupMakesItUniqueInOneStepOnlyOnce) {
  NavigationScene s;
  // The precondition of the test: without a shared definition there would be nothing to make
  // unique, and the undo count of 1 would mean nothing.
  ASSERT_EQ(DefinitionId(s.left), DefinitionId(s.right));
  ASSERT_TRUE(s.Go(s.To({s.left}), NavigationMode::kEnter).has_value());
  EXPECT_EQ(s.context.path, s.To({s.left}));
  EXPECT_NE(DefinitionId(s.left), DefinitionId(s.right));
  EXPECT_EQ(s.model.GetUndoCount(), 1u);
  EXPECT_EQ(s.model.GetUndoName(), "Make group unique");

  // Going back with SetContext edits nothing, so the undo count can only grow through the second
  // Go. By then left is the sole user of its copy, and entering it again adds no step.
  s.navigation.SetContext(s.context, s.view, s.Root());
  ASSERT_TRUE(s.Go(s.To({s.left}), NavigationMode::kEnter).has_value());
  EXPECT_EQ(s.context.path, s.To({s.left}));
  EXPECT_EQ(s.model.GetUndoCount(), 1u);
}

TEST(ContextNavigationTest, UndoingTheUniqueGroupFallsBackToTheRoot) {
  NavigationScene s;
  ASSERT_TRUE(s.Go(s.To({s.left}), NavigationMode::kEnter).has_value());
  // Go changed the model without refreshing the view's queries, so the test does it here, and once
  // more after the undo.
  s.RebuildQueries();
  ASSERT_TRUE(s.model.Undo().has_value());
  ASSERT_EQ(DefinitionId(s.left), DefinitionId(s.right));
  s.RebuildQueries();
  // After the undo, left exists and is visible, but it refers to the shelf again while the
  // recorded id is that of the undone copy. The step therefore no longer matches, and the context
  // drops to the root, which has no steps and so no ids.
  EXPECT_TRUE(s.navigation.Revalidate(s.context, s.model, s.view));
  EXPECT_EQ(s.context.path, s.Root());
  EXPECT_EQ(s.view.GetActivePath(), s.Root());
  EXPECT_TRUE(s.navigation.GetDefinitionIds().empty());
}

TEST(ContextNavigationTest, EnteringANestedGroupThroughSharedGroupsIsOneUndoStepFollowingPositions) {
  NavigationScene s;
  // The address holds the positions 0 and 1, taken before any edit. Making left unique replaces
  // its contents with a copy, so the original inner handle cannot be followed, but position 1 in
  // the copy still finds its counterpart.
  ASSERT_TRUE(s.Go(s.To({s.left, s.inner}), NavigationMode::kEnter).has_value());
  EXPECT_EQ(s.model.GetUndoCount(), 1u);
  EXPECT_EQ(s.model.GetUndoName(), "Make group unique");
  const auto steps = s.context.path.GetSteps();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0], s.left);
  // The inner group of the left group's own copy, at the same position.
  EXPECT_EQ(s.context.path, s.To({s.left, steps[1]}));
  EXPECT_NE(steps[1], s.inner);
  EXPECT_NE(DefinitionId(s.left), DefinitionId(s.right));
  EXPECT_TRUE(s.context.path.IsValid());
}

TEST(ContextNavigationTest, EnteringAComponentInstanceKeepsItsDefinitionShared) {
  NavigationScene s;
  ASSERT_TRUE(s.Go(s.To({s.lamp_b}), NavigationMode::kEnter).has_value());
  EXPECT_EQ(s.context.path, s.To({s.lamp_b}));
  // Both lamps keep one definition, so an edit made inside lamp b also reaches lamp a. Only groups
  // on the way are made unique, hence no undo step.
  EXPECT_EQ(DefinitionId(s.lamp_a), DefinitionId(s.lamp_b));
  EXPECT_EQ(s.model.GetUndoCount(), 0u);
}

TEST(ContextNavigationTest, AnOutlinerClickMakesTheWayUniqueButNotTheItemAndSelectsIt) {
  NavigationScene s;
  // The way to right is just the root, and right itself is the clicked item, so nothing is copied
  // and right goes on sharing the shelf with left.
  ASSERT_TRUE(s.Go(s.To({s.right}), NavigationMode::kOutliner).has_value());
  EXPECT_EQ(s.context.path, s.Root());
  EXPECT_EQ(s.context.selection.GetElements(), std::vector<model::DrawingElement>{s.right});
  EXPECT_EQ(DefinitionId(s.left), DefinitionId(s.right));
  EXPECT_EQ(s.model.GetUndoCount(), 0u);

  // Now right is part of the way and gets its own copy of the shelf. The selection must then name
  // the knob inside that copy, because the original knob is not in the opened context any more.
  ASSERT_TRUE(s.Go(s.To({s.right, s.knob}), NavigationMode::kOutliner).has_value());
  EXPECT_EQ(s.model.GetUndoCount(), 1u);
  EXPECT_EQ(s.model.GetUndoName(), "Make group unique");
  EXPECT_EQ(s.context.path, s.To({s.right}));
  ASSERT_EQ(s.context.selection.GetElements().size(), 1u);
  const model::DrawingElement selected = s.context.selection.GetElements().front();
  EXPECT_EQ(selected.GetType(), model::EntityType::kComponentInstance);
  // The knob of the right group's own copy, still an instance of the shared knob definition.
  EXPECT_NE(selected, s.knob);
  EXPECT_EQ(DefinitionId(selected), DefinitionId(s.knob));
}

TEST(ContextNavigationTest, RequestsThatChangeNothingAreMarkedUnchanged) {
  NavigationScene s;
  // Preparing leaves the scene as it is, so several requests can be tried against one state
  // without affecting each other.
  const auto prepare = [&](const model::InstancePath& target, NavigationMode mode) {
    return ContextNavigation::PrepareNavigation(s.model, s.context, s.view, target, mode,
                                                OutlinerSelectionMode::kReplace);
  };
  s.Select({s.lamp_a});
  // The root is already open, and lamp a is already the only selected element there, so neither
  // request would alter anything. Lamp b would change the selection, and entering lamp a would
  // change the context.
  EXPECT_TRUE(prepare(s.Root(), NavigationMode::kEnter)->unchanged);
  EXPECT_TRUE(prepare(s.To({s.lamp_a}), NavigationMode::kOutliner)->unchanged);
  EXPECT_FALSE(prepare(s.To({s.lamp_b}), NavigationMode::kOutliner)->unchanged);
  EXPECT_FALSE(prepare(s.To({s.lamp_a}), NavigationMode::kEnter)->unchanged);
  // With two lamps selected, a replacing click on lamp a would drop lamp b, so the request is no
  // longer unchanged although its item is already selected.
  s.Select({s.lamp_a, s.lamp_b});
  EXPECT_FALSE(prepare(s.To({s.lamp_a}), NavigationMode::kOutliner)->unchanged);
}

TEST(ContextNavigationTest, InvalidAndHiddenTargetsAreRefused) {
  NavigationScene s;
  // The ghost knob is not hidden itself, so its two cases show that a hidden ancestor is enough
  // for a refusal. Entering reports the target, while an outliner click reports the parent that
  // would have to be opened.
  const struct {
    const char* name;
    model::InstancePath target;
    NavigationMode mode;
    const char* message;
  } cases[] = {
      {"a leaf", *s.Root().AttachLeaf(s.edge), NavigationMode::kEnter, "Invalid navigation target"},
      {"the root in the outliner", s.Root(), NavigationMode::kOutliner, "Invalid navigation target"},
      {"a hidden group", s.To({s.ghost}), NavigationMode::kEnter, "Navigation target is hidden"},
      {"inside a hidden group", s.To({s.ghost, s.ghost_knob}), NavigationMode::kEnter, "Navigation target is hidden"},
      {"an item of a hidden group", s.To({s.ghost, s.ghost_knob}), NavigationMode::kOutliner,
       "Navigation parent is hidden"},
  };
  for (const auto& c : cases) {
    const auto address = ContextNavigation::PrepareNavigation(s.model, s.context, s.view, c.target, c.mode,
                                                              OutlinerSelectionMode::kReplace);
    EXPECT_EQ(address, std::unexpected(document::DocumentError{5, c.message})) << c.name;
  }
  // Once hidden objects are shown, the same click goes through. The ghost definition has a single
  // user, so no copy is made and the original knob handle is the one selected.
  s.view.SetShowHiddenObjects(true);
  EXPECT_TRUE(s.Go(s.To({s.ghost, s.ghost_knob}), NavigationMode::kOutliner).has_value());
  EXPECT_EQ(s.context.path, s.To({s.ghost}));
  EXPECT_EQ(s.context.selection.GetElements(), std::vector<model::DrawingElement>{s.ghost_knob});
}

using SceneEdit = std::function<std::expected<void, model::ModelError>(const model::ModelOperation&)>;
using Steps = std::vector<model::DrawingElement>;

SceneEdit Erase(const model::Entities& context, const model::DrawingElement& element) {
  // The capture is by value, because the returned function runs later inside Commit, when the
  // parameters of this call are gone.
  return [=](const model::ModelOperation& operation) {
    const std::vector<model::DrawingElement> erased{element};
    return context.EraseElements(operation, erased);
  };
}

SceneEdit Hide(const model::DrawingElement& element) {
  return [=](const model::ModelOperation& operation) { return element.SetHidden(operation, true); };
}

// Hides every edge, face, group and instance of a context.
SceneEdit HideContents(const model::Entities& context) {
  // The return type is spelled out because an empty pair of braces gives the compiler nothing to
  // deduce from. The first failure ends the loop and is passed on.
  return [=](const model::ModelOperation& operation) -> std::expected<void, model::ModelError> {
    for (const model::DrawingElement& element : context.GetElements()) {
      if (auto hidden = element.SetHidden(operation, true); !hidden) return hidden;
    }
    return {};
  };
}

TEST(ContextNavigationTest, AChangeThatRemovesOrHidesTheContextFallsBackToTheNearestShownAncestor) {
  // Paths and edits are given as functions of a scene because each case builds a fresh one, and
  // handles from one scene are of no use in another.
  const struct {
    const char* name;
    std::function<Steps(const NavigationScene&)> entered;
    std::function<SceneEdit(const NavigationScene&)> edit;
    bool show_hidden_objects;
    std::function<Steps(const NavigationScene&)> expected;
  } cases[] = {
      {"erased", [](const NavigationScene& s) { return Steps{s.lamp_b}; },
       [](const NavigationScene& s) { return Erase(s.model.GetRootEntities(), s.lamp_b); }, false,
       [](const NavigationScene&) { return Steps{}; }},
      {"hidden", [](const NavigationScene& s) { return Steps{s.lamp_b}; },
       [](const NavigationScene& s) { return Hide(s.lamp_b); }, false, [](const NavigationScene&) { return Steps{}; }},
      {"hidden while hidden objects are shown", [](const NavigationScene& s) { return Steps{s.lamp_b}; },
       [](const NavigationScene& s) { return Hide(s.lamp_b); }, true,
       [](const NavigationScene& s) { return Steps{s.lamp_b}; }},
      {"a nested group erased",
       [](const NavigationScene& s) {
         return Steps{s.right, s.inner};
       },
       [](const NavigationScene& s) { return Erase(s.right.GetDefinition().GetEntities(), s.inner); }, false,
       [](const NavigationScene& s) { return Steps{s.right}; }},
      {"a nested group hidden",
       [](const NavigationScene& s) {
         return Steps{s.right, s.inner};
       },
       [](const NavigationScene& s) { return Hide(s.inner); }, false,
       [](const NavigationScene& s) { return Steps{s.right}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NavigationScene s;
    s.view.SetShowHiddenObjects(c.show_hidden_objects);
    // The path has to be built before the edit, while its steps still exist, whereas the expected
    // path is built afterwards from what is left.
    const model::InstancePath entered = s.To(c.entered(s));
    // SetContext enters right without giving it a copy of its own. Erasing inner from the shared
    // shelf thus removes it under left as well, yet the step to right stays valid and becomes the
    // fallback.
    s.navigation.SetContext(s.context, s.view, entered);
    s.Commit(c.edit(s));
    const model::InstancePath expected = s.To(c.expected(s));
    // The result tells whether the context moved, so it is true in every case except the one where
    // hidden objects are shown.
    EXPECT_EQ(s.navigation.Revalidate(s.context, s.model, s.view), expected != entered);
    EXPECT_EQ(s.context.path, expected);
    EXPECT_EQ(s.view.GetActivePath(), expected);
    EXPECT_EQ(s.context.selection.GetContext(), expected);
  }
}

TEST(ContextNavigationTest, ASurvivingContextDropsOnlySelectedElementsThatVanishedOrAreNoLongerShown) {
  NavigationScene s;
  s.Select({s.edge, s.lamp_a, s.left, s.lamp_b});
  s.Commit([&](const model::ModelOperation& operation) -> std::expected<void, model::ModelError> {
    if (auto erased = Erase(s.model.GetRootEntities(), s.edge)(operation); !erased) return erased;
    return s.lamp_a.SetHidden(operation, true);
  });
  // False although the selection shrinks from four elements to two: the return value speaks only
  // of the context. The survivors keep their order.
  EXPECT_FALSE(s.navigation.Revalidate(s.context, s.model, s.view));
  EXPECT_EQ(s.context.path, s.Root());
  EXPECT_EQ(s.context.selection.GetElements(), (Steps{s.left, s.lamp_b}));
}

TEST(ContextNavigationTest, AStepWhoseDefinitionWasReplacedEndsTheSurvivingPath) {
  NavigationScene s;
  ASSERT_TRUE(s.Go(s.To({s.lamp_b}), NavigationMode::kEnter).has_value());
  // The lamp stays in place and its path stays valid, as the next assertion checks, but its
  // definition is now a different one from that recorded on entry.
  s.Commit([&](const model::ModelOperation& operation) { return s.lamp_b.MakeUnique(operation); });
  ASSERT_TRUE(s.To({s.lamp_b}).IsValid());
  EXPECT_TRUE(s.navigation.Revalidate(s.context, s.model, s.view));
  EXPECT_EQ(s.context.path, s.Root());
}

TEST(ContextNavigationTest, TheBoundaryBoxesWhatTheContextShowsInItsOwnFrame) {
  NavigationScene s;
  s.navigation.SetContext(s.context, s.view, s.Root());
  EXPECT_EQ(s.navigation.GetBoundary(), ContextBoundary{});

  s.navigation.SetContext(s.context, s.view, s.To({s.lamp_b}));
  // The box is in the lamp's own coordinates, from 0 to 1, and the translation by 20 is kept apart
  // in the transform. It is flat because the square lies at z = 0.
  EXPECT_EQ(s.navigation.GetBoundary().box, cgmath::BBox3<double>::FromCorners({0, 0, 0}, {1, 1, 0}));
  EXPECT_EQ(s.navigation.GetBoundary().transform, Transform::Translation({20, 0, 0}));
  EXPECT_FALSE(s.navigation.BoundaryFollowsCamera());

  s.Commit(HideContents(s.lamp_b.GetDefinition().GetEntities()));
  s.navigation.RefreshBoundary(s.context, s.view);
  // With nothing shown inside there is no box to draw, but the transform still describes the
  // context. Showing hidden geometry brings the box back without another edit.
  EXPECT_FALSE(s.navigation.GetBoundary().box);
  EXPECT_EQ(s.navigation.GetBoundary().transform, Transform::Translation({20, 0, 0}));
  s.view.SetShowHiddenGeometry(true);
  s.navigation.RefreshBoundary(s.context, s.view);
  EXPECT_TRUE(s.navigation.GetBoundary().box);
}

TEST(ContextNavigationTest, OnlyABoundaryAroundCameraFacingContentsFollowsTheCamera) {
  for (const bool facing : {false, true}) {
    SCOPED_TRACE(facing ? "camera-facing contents" : "plain contents");
    NavigationScene s;
    // The conversion gives both branches of the conditional a common type, since a group and a
    // component instance are different classes.
    s.navigation.SetContext(s.context, s.view, s.To({facing ? model::DrawingElement(s.sign) : s.lamp_b}));
    ASSERT_TRUE(s.navigation.GetBoundary().box);
    EXPECT_EQ(s.navigation.BoundaryFollowsCamera(), facing);
    // With everything inside hidden, a recomputed boundary has no box.
    s.Commit(HideContents((facing ? s.sign.GetDefinition() : s.lamp_b.GetDefinition()).GetEntities()));
    s.navigation.RefreshBoundaryIfCameraMoved(s.context, s.view);
    EXPECT_TRUE(s.navigation.GetBoundary().box) << "the camera has not moved";
    // Only now does the camera differ from the one the boundary was computed with, so the sign's
    // boundary is recomputed and loses its box while the lamp's stays as it was.
    s.view.GetCamera().SetEye({-30, 5, 10});
    s.navigation.RefreshBoundaryIfCameraMoved(s.context, s.view);
    EXPECT_EQ(s.navigation.GetBoundary().box.has_value(), !facing);
  }
}

TEST(ContextNavigationTest, ACameraHoldingNaNAlwaysCountsAsMoved) {
  NavigationScene s;
  // NaN compares unequal even to itself, so a remembered camera that holds it can never equal the
  // current one. It is set before SetContext so that the boundary is computed with this camera
  // from the start.
  s.view.GetCamera().SetFieldOfView(std::numeric_limits<double>::quiet_NaN());
  s.navigation.SetContext(s.context, s.view, s.To({s.sign}));
  s.Commit(Hide(s.badge));
  s.navigation.RefreshBoundaryIfCameraMoved(s.context, s.view);
  // The camera was not touched after SetContext, so a missing box proves that the boundary was
  // recomputed all the same.
  EXPECT_FALSE(s.navigation.GetBoundary().box);
}

}  // namespace
}  // namespace application::navigation_test
