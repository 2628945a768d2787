/*
 * Checks how active section planes and a view's section flags are captured, compared with a scene
 * and put back. The planes are held as one ascending list of ids that covers the root and the
 * component definitions alike. Putting a scene back takes two separate calls: planes change
 * through an operation that the caller opens and commits, while the flags are set straight on the
 * view. A scene with no section state matches any model and changes nothing, whereas one with an
 * empty list asks for every plane to be inactive.
 */
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "application/sections/SectionPlanes.h"
#include "application/sections/SectionState.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "viewport/View.h"

namespace application::section_state_test {
namespace {

// Two planes in the root context, one in each of two definitions; the root's second plane and the first
// definition's plane start active.
struct ScenePlanes {
  model::Model model;
  model::SectionPlane root_first{{}, model::EntityId()}, root_second = root_first, first_inner = root_first,
                                                         second_inner = root_first;

  ScenePlanes() {
    model::ModelBuilder builder;
    const model::Entities root = builder.RootEntities();
    const auto add = [&](const model::Entities& context, bool active) {
      return builder.AddSectionPlane(context, {0, 0, 0}, {0, 0, 1}, "", "", active, false);
    };
    // The tests write their expected id lists in this order of creation and expect ascending ids,
    // so keep the order when adding planes.
    root_first = add(root, false);
    root_second = add(root, true);
    first_inner = add(builder.AddComponentDefinition("first").GetEntities(), true);
    second_inner = add(builder.AddComponentDefinition("second").GetEntities(), false);
    auto built = builder.Build();
    EXPECT_TRUE(built.has_value());
    model = std::move(*built);
  }

  // nullopt leaves `scene.sections` unset, while an empty vector creates a section state that
  // lists no planes. The tests depend on that difference.
  model::Scene SceneWith(std::optional<std::vector<model::EntityId>> active_planes) const {
    model::Scene scene{.name = "Scene 1", .camera = {{0, 0, 10}, {0, 0, 0}, {0, 1, 0}, true, 45}};
    if (active_planes) scene.sections = model::SceneSections{.active_planes = *active_planes};
    return scene;
  }

  // The order matches the `planes` array that the applying test indexes into.
  std::vector<bool> ActiveFlags() const {
    return {root_first.IsActive(), root_second.IsActive(), first_inner.IsActive(), second_inner.IsActive()};
  }
};

TEST(SectionStateTest, CaptureListsEveryContextsActivePlaneAscendingWithTheViewsFlags) {
  ScenePlanes m;
  viewport::View view;
  // Planes and fill are switched off while cuts keep the view's default of on, so a capture that
  // ignored the view would fail.
  view.SetShowSectionPlanes(false);
  view.SetShowSectionFill(false);
  const SectionState captured = CaptureSectionState(m.model, view);
  EXPECT_EQ(captured.active_planes, (std::vector{m.root_second.GetId(), m.first_inner.GetId()}));
  EXPECT_FALSE(captured.show_section_planes);
  EXPECT_TRUE(captured.show_section_cuts);
  EXPECT_FALSE(captured.show_section_fill);
}

TEST(SectionStateTest, CaptureDoesNotDependOnTheOrderPlanesWereActivated) {
  ScenePlanes one;
  ScenePlanes other;
  // Both models get the same two activations in opposite order. Activating root_first also turns
  // root_second off, so each ends with root_first, first_inner and second_inner active.
  ASSERT_TRUE(ToggleSectionPlaneActive(one.model, one.second_inner).has_value());
  ASSERT_TRUE(ToggleSectionPlaneActive(one.model, one.root_first).has_value());
  ASSERT_TRUE(ToggleSectionPlaneActive(other.model, other.root_first).has_value());
  ASSERT_TRUE(ToggleSectionPlaneActive(other.model, other.second_inner).has_value());
  const viewport::View view;
  const SectionState first = CaptureSectionState(one.model, view);
  EXPECT_EQ(first, CaptureSectionState(other.model, view));
  EXPECT_EQ(first.active_planes,
            (std::vector{one.root_first.GetId(), one.first_inner.GetId(), one.second_inner.GetId()}));
}

TEST(SectionStateTest, ASceneDiffersWhenAnyPlanesActiveStateDisagreesWithItsList) {
  const ScenePlanes m;
  // The model starts with b and c active. Listing only b misses c, and listing a, b and c adds the
  // inactive a; a mismatch in either direction counts as a difference.
  const model::EntityId a = m.root_first.GetId(), b = m.root_second.GetId(), c = m.first_inner.GetId();
  const struct {
    const char* name;
    std::optional<std::vector<model::EntityId>> list;
    bool differs;
  } cases[] = {{"no section state", std::nullopt, false},
               {"the same planes", std::vector{b, c}, false},
               {"an active plane left out", std::vector{b}, true},
               {"an inactive plane listed", std::vector{a, b, c}, true},
               {"none", std::vector<model::EntityId>{}, true}};
  for (const auto& test : cases) {
    EXPECT_EQ(SectionStateDiffers(m.model, m.SceneWith(test.list)), test.differs) << test.name;
  }
}

TEST(SectionStateTest, ApplyingActivatesExactlyTheListedPlanes) {
  const struct {
    const char* name;
    // Listing only plane 0 turns off root_second, which shares its context, and also first_inner
    // in another context, because planes that are not listed are deactivated everywhere.
    std::vector<int> listed;  // indices into the four planes
    std::vector<bool> active;
  } cases[] = {{"none deactivates all", {}, {false, false, false, false}},
               {"another plane of the same context", {0}, {true, false, false, false}},
               {"planes of every context", {0, 2, 3}, {true, false, true, true}}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // Each case needs a new model, since applying a scene changes which planes are active.
    ScenePlanes m;
    const model::SectionPlane planes[] = {m.root_first, m.root_second, m.first_inner, m.second_inner};
    std::vector<model::EntityId> ids;
    for (const int index : test.listed) ids.push_back(planes[index].GetId());
    auto operation = m.model.BeginOperation("Show scene");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(ApplySectionState(*operation, m.model, m.SceneWith(ids)).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
    EXPECT_EQ(m.ActiveFlags(), test.active);
    // Applying and comparing must agree: a scene that has just been applied may not be reported as
    // different.
    EXPECT_FALSE(SectionStateDiffers(m.model, m.SceneWith(ids)));
  }
}

TEST(SectionStateTest, ASceneWithoutSectionStateLeavesPlanesAndDisplayAlone) {
  ScenePlanes m;
  auto operation = m.model.BeginOperation("Show scene");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(ApplySectionState(*operation, m.model, m.SceneWith(std::nullopt)).has_value());
  // Checked on the operation itself: not even a rewrite of the same active state was recorded, so
  // showing such a scene adds no section edits.
  EXPECT_FALSE(operation->HasChanges());
  EXPECT_EQ(m.ActiveFlags(), (std::vector{false, true, true, false}));

  viewport::View view;
  // Cuts are moved off their default, so a call that reset the flags to their defaults would be
  // caught.
  view.SetShowSectionCuts(false);
  ApplySceneSectionDisplay(view, m.SceneWith(std::nullopt));
  EXPECT_TRUE(view.ShowsSectionPlanes());
  EXPECT_FALSE(view.ShowsSectionCuts());
  EXPECT_TRUE(view.ShowsSectionFill());
}

TEST(SectionStateTest, ASceneSetsTheViewsThreeSectionFlags) {
  const ScenePlanes m;
  // All eight combinations are tried, so two flags swapped with each other would show up wherever
  // their values differ.
  for (const bool planes : {false, true}) {
    for (const bool cuts : {false, true}) {
      for (const bool fill : {false, true}) {
        // The list is empty rather than nullopt because the next lines write through
        // `scene.sections`, which must hold a value.
        model::Scene scene = m.SceneWith(std::vector<model::EntityId>{});
        scene.sections->show_section_planes = planes;
        scene.sections->show_section_cuts = cuts;
        scene.sections->show_section_fill = fill;
        viewport::View view;
        // Each flag starts as the opposite of what the scene wants, so it has to be written to
        // pass.
        view.SetShowSectionPlanes(!planes);
        view.SetShowSectionCuts(!cuts);
        view.SetShowSectionFill(!fill);
        ApplySceneSectionDisplay(view, scene);
        EXPECT_EQ(view.ShowsSectionPlanes(), planes);
        EXPECT_EQ(view.ShowsSectionCuts(), cuts);
        EXPECT_EQ(view.ShowsSectionFill(), fill);
      }
    }
  }
}

}  // namespace
}  // namespace application::section_state_test
