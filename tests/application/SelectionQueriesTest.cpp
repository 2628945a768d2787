/*
 * These tests run the selection queries on one prepared scene and compare the elements they return
 * by id. A test selects elements through the fixture, calls a query with a choice of hidden
 * display, and turns the result into a list of ids. Where order matters the list is compared as it
 * comes; elsewhere both sides are sorted first, and repeats are removed where a query may list an
 * element twice. The expected lists are built from the handles of the same scene.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "RelatedScene.h"
#include "application/selection/SelectionQueries.h"
#include "viewport/View.h"

namespace application::test {
namespace {

// The four combinations of the two switches. In this scene hidden geometry lets in `hidden_tail`
// and `hidden_red_face`, hidden objects let in `hidden_red_group`, and neither lets in what lies
// on a hidden layer.
constexpr HiddenDisplay kShowNothing{};
constexpr HiddenDisplay kShowGeometry{.hidden_geometry = true};
constexpr HiddenDisplay kShowObjects{.hidden_objects = true};
constexpr HiddenDisplay kShowBoth{.hidden_geometry = true, .hidden_objects = true};

using Elements = std::vector<model::DrawingElement>;

// The ids with those of `more`, sorted.
Ids Plus(Ids ids, const Elements& more) {
  const Ids extra = IdsOf(more);
  ids.insert(ids.end(), extra.begin(), extra.end());
  // Whole lists are compared, so the order must match that of the sorted or distinct results.
  // Don't pass an id in both arguments when the other side went through Distinct.
  return Sorted(ids);
}

// GoogleTest constructs the fixture anew for each test, so every test starts from its own freshly
// built scene.
class SelectionQueriesTest : public ::testing::Test {
 protected:
  // Selects at the top level, in the order given. Elements inside a group need a context from
  // `scene_.Into`, as in the bounds test at the end.
  tools::EditContext Select(const Elements& elements) const { return Selecting(scene_.Root(), elements); }

  // The strip's faces and every edge bounding them.
  Ids StripIds() const {
    Ids ids = IdsOf(scene_.strip);
    // The addresses are listed so that the loop doesn't copy the three edge lists.
    for (const auto* edges : {&scene_.bottom, &scene_.top, &scene_.verticals}) {
      const Ids more = IdsOf(*edges);
      ids.insert(ids.end(), more.begin(), more.end());
    }
    return Sorted(ids);
  }

  // Face `index` lies between the verticals `index` and `index + 1`, so neighbours share one:
  // index 1 gives strip[1], bottom[1], top[1], verticals[1] and verticals[2].
  Ids FaceAndLoopIds(size_t index) const {
    return Sorted(IdsOf(Elements{scene_.strip[index], scene_.bottom[index], scene_.top[index], scene_.verticals[index],
                                 scene_.verticals[index + 1]}));
  }

  RelatedScene scene_ = BuildRelatedScene();
};

// The table amounts to three rules: kinds 0 to 2 need an edge or a face, kind 3 needs a face, and
// kind 4 needs a material on at least one selected element, even a hidden one. Elements that don't
// qualify, such as the guide, don't spoil it for the others.
TEST_F(SelectionQueriesTest, CanSelectRelatedLooksAtTheKindsAndMaterialsOfTheSelection) {
  struct Case {
    std::string name;
    Elements selected;
    // Kinds 0 to 4.
    std::vector<bool> expected;
  };
  const std::vector<Case> cases{
      {"nothing", {}, {false, false, false, false, false}},
      {"an edge", {scene_.verticals[1]}, {true, true, true, false, false}},
      {"a plain face", {scene_.strip[1]}, {true, true, true, true, false}},
      {"a red face", {scene_.strip[0]}, {true, true, true, true, true}},
      {"a plain group", {scene_.plain_group}, {false, false, false, false, false}},
      {"a red group", {scene_.hidden_red_group}, {false, false, false, false, true}},
      {"a guide and a red group", {scene_.guide, scene_.hidden_red_group}, {false, false, false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tools::EditContext context = Select(c.selected);
    for (int32_t kind = 0; kind < 5; ++kind) {
      EXPECT_EQ(CanSelectRelated(context, static_cast<RelatedKind>(kind)), c.expected[kind]) << "kind " << kind;
    }
    // One past the last kind is refused, even for the red face that allows all five.
    EXPECT_FALSE(CanSelectRelated(context, static_cast<RelatedKind>(5)));
  }
}

TEST_F(SelectionQueriesTest, BoundingEdgesListTheSelectionThenEachFaceWithItsEdges) {
  const tools::EditContext context = Select({scene_.strip[0], scene_.strip[2], scene_.guide});
  const Ids result = IdsOf(SelectRelated(context, RelatedKind::kBoundingEdges, kShowNothing));
  // Three selected elements, then a face and its four edges twice: 3 + 2 * 5 = 13. The selected
  // faces are listed again at positions 3 and 8. This has to stop the test on failure, since the
  // iterators below rely on the length.
  ASSERT_EQ(result.size(), 13u);
  EXPECT_EQ(Ids(result.begin(), result.begin() + 3), IdsOf(Elements{scene_.strip[0], scene_.strip[2], scene_.guide}));
  EXPECT_EQ(result[3], scene_.strip[0].GetId().GetValue());
  // Only the face's place at the head of its group is fixed; its edges may follow in any order.
  EXPECT_EQ(Sorted(Ids(result.begin() + 3, result.begin() + 8)), FaceAndLoopIds(0));
  EXPECT_EQ(result[8], scene_.strip[2].GetId().GetValue());
  EXPECT_EQ(Sorted(Ids(result.begin() + 8, result.end())), FaceAndLoopIds(2));

  // Without a face the result is empty, rather than the selection itself.
  EXPECT_TRUE(
      SelectRelated(Select({scene_.verticals[1], scene_.guide}), RelatedKind::kBoundingEdges, kShowBoth).empty());
}

TEST_F(SelectionQueriesTest, ConnectedKindsKeepOnlyTheirTypeAndDropHiddenElementsUnlessSelected) {
  const Ids strip_faces = Sorted(IdsOf(scene_.strip));
  struct Case {
    std::string name;
    Elements selected;
    RelatedKind kind;
    HiddenDisplay options;
    Ids expected;
  };
  const Ids all_visible = StripIds();
  // The start is not kept for its own sake: the last connected-edges case selects strip[1] and
  // expects ten strip edges and the hidden tail, but no face. An unknown kind gives an empty
  // result.
  const std::vector<Case> cases{
      {"faces from an edge", {scene_.verticals[1]}, RelatedKind::kConnectedFaces, kShowBoth, strip_faces},
      {"all, hidden geometry not shown", {scene_.strip[0]}, RelatedKind::kAllConnected, kShowNothing, all_visible},
      {"all, hidden objects shown", {scene_.strip[0]}, RelatedKind::kAllConnected, kShowObjects, all_visible},
      {"all, hidden geometry shown",
       {scene_.strip[0]},
       RelatedKind::kAllConnected,
       kShowGeometry,
       Plus(all_visible, {scene_.hidden_tail})},
      {"all, the edge on a hidden layer selected",
       {scene_.strip[0], scene_.layer_tail},
       RelatedKind::kAllConnected,
       kShowNothing,
       Plus(all_visible, {scene_.layer_tail})},
      {"edges, hidden geometry shown",
       {scene_.strip[1]},
       RelatedKind::kConnectedEdges,
       kShowGeometry,
       Plus(Ids{},
            {scene_.bottom[0], scene_.bottom[1], scene_.bottom[2], scene_.top[0], scene_.top[1], scene_.top[2],
             scene_.verticals[0], scene_.verticals[1], scene_.verticals[2], scene_.verticals[3], scene_.hidden_tail})},
      {"a kind outside the menu", {scene_.strip[0]}, static_cast<RelatedKind>(9), kShowBoth, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Distinct removes repeats, so neither the order nor how often an element is listed is tested
    // here.
    EXPECT_EQ(Distinct(IdsOf(SelectRelated(Select(c.selected), c.kind, c.options))), c.expected);
  }
}

TEST_F(SelectionQueriesTest, SameMaterialPicksTheShownElementsOfTheContextPaintedLikeTheSelection) {
  // The red strip face and an edge without material: nothing without a material matches.
  const tools::EditContext context = Select({scene_.strip[0], scene_.loose_edge});
  // The two visible red faces belong to every expected result; the argument adds the hidden
  // elements that the display options let in.
  const auto red_ids = [&](const Elements& hidden_shown) {
    return Plus(IdsOf(Elements{scene_.strip[0], scene_.red_face}), hidden_shown);
  };
  EXPECT_EQ(Sorted(IdsOf(SelectRelated(context, RelatedKind::kSameMaterial, kShowNothing))), red_ids({}));
  EXPECT_EQ(Sorted(IdsOf(SelectRelated(context, RelatedKind::kSameMaterial, kShowGeometry))),
            red_ids({scene_.hidden_red_face}));
  EXPECT_EQ(Sorted(IdsOf(SelectRelated(context, RelatedKind::kSameMaterial, kShowObjects))),
            red_ids({scene_.hidden_red_group}));

  // A selected element on a hidden layer still goes.
  const tools::EditContext layered = Select({scene_.layered_red_face});
  // Unlike with the connected kinds, being selected does not save the element here. Its material
  // still serves to find the others.
  EXPECT_EQ(Sorted(IdsOf(SelectRelated(layered, RelatedKind::kSameMaterial, kShowBoth))),
            red_ids({scene_.hidden_red_face, scene_.hidden_red_group}));
  EXPECT_TRUE(SelectRelated(Select({scene_.loose_edge}), RelatedKind::kSameMaterial, kShowBoth).empty());
}

TEST_F(SelectionQueriesTest, AFaceClickTakesTheSurfaceOnlyWhenAskedAndAlwaysKeepsTheClickedFace) {
  const tools::EditContext context = Select({});
  // The clicked face is passed on its own and the selection is empty, so the result can't come
  // from the context. The flag `true` asks for the whole connected surface; no entities means no
  // section cuts are applied.
  EXPECT_EQ(Distinct(IdsOf(SelectFaceWithEdges(scene_.strip[1], true, std::nullopt, context, kShowNothing))),
            StripIds());
  const std::vector<model::Entity> single =
      SelectFaceWithEdges(scene_.strip[1], false, std::nullopt, context, kShowNothing);
  ASSERT_FALSE(single.empty());
  EXPECT_EQ(single.front(), scene_.strip[1]);
  EXPECT_EQ(Sorted(IdsOf(single)), FaceAndLoopIds(1));

  // With section cuts shown, what the plane at x = 1.5 cuts away is left out.
  const std::optional<model::Entities> root = scene_.model.GetRootEntities();
  // Faces 0 and 1 stay with all their edges, verticals[2] included; strip[2] goes with bottom[2],
  // top[2] and verticals[3]. The shared verticals[1] already comes with face 0 and so isn't listed
  // again.
  EXPECT_EQ(Distinct(IdsOf(SelectFaceWithEdges(scene_.strip[1], true, root, context, kShowNothing))),
            Plus(FaceAndLoopIds(0), {scene_.strip[1], scene_.bottom[1], scene_.top[1], scene_.verticals[2]}));

  // A clicked hidden face stays with its visible edges, whatever the view shows.
  const Ids hidden = IdsOf(SelectFaceWithEdges(scene_.hidden_red_face, true, std::nullopt, context, kShowNothing));
  // The face itself and its four edges, with the face first although hidden geometry is off.
  ASSERT_EQ(hidden.size(), 5u);
  EXPECT_EQ(hidden.front(), scene_.hidden_red_face.GetId().GetValue());
}

TEST_F(SelectionQueriesTest, AllConnectedKeepsTheStartEvenWhenHidden) {
  const auto ids = [](const std::vector<model::Entity>& list) { return Distinct(IdsOf(list)); };
  EXPECT_EQ(ids(SelectAllConnected(scene_.verticals[2], kShowNothing)), StripIds());
  // The hidden start is kept and its connections are still followed. Starting from verticals[2]
  // above, the same tail is left out.
  EXPECT_EQ(ids(SelectAllConnected(scene_.hidden_tail, kShowNothing)), Plus(StripIds(), {scene_.hidden_tail}));
  // A guide connects to nothing, so it comes back alone.
  EXPECT_EQ(ids(SelectAllConnected(scene_.guide, kShowNothing)), IdsOf(Elements{scene_.guide}));
}

TEST_F(SelectionQueriesTest, DroppingHiddenElementsKeepsTheOrderOfTheRest) {
  std::vector<model::Entity> list{scene_.red_face,         scene_.hidden_red_face,  scene_.layer_tail, scene_.guide,
                                  scene_.hidden_red_group, scene_.layered_red_face, scene_.strip[0]};
  const model::Entity keep = scene_.layered_red_face;
  // The list is edited in place, with `keep` passed as a range of one. Of seven elements two go:
  // `layer_tail`, on a hidden layer, and `hidden_red_group`, as hidden objects are off.
  // `layered_red_face` stays only because it is in `keep`.
  DropHiddenElements(list, {&keep, 1}, kShowGeometry);
  // Compared unsorted on purpose, since the order is what this test is about.
  EXPECT_EQ(IdsOf(list), IdsOf(std::vector<model::Entity>{scene_.red_face, scene_.hidden_red_face, scene_.guide,
                                                          scene_.layered_red_face, scene_.strip[0]}));
}

TEST_F(SelectionQueriesTest, HiddenDisplayFollowsTheViewFlags) {
  viewport::View view;
  EXPECT_FALSE(HiddenDisplayOf(view).hidden_geometry);
  // The switches are turned on one at a time, so that a mix-up of the two flags would show.
  view.SetShowHiddenObjects(true);
  EXPECT_TRUE(HiddenDisplayOf(view).hidden_objects);
  EXPECT_FALSE(HiddenDisplayOf(view).hidden_geometry);
  view.SetShowHiddenGeometry(true);
  EXPECT_TRUE(HiddenDisplayOf(view).hidden_geometry);
}

TEST_F(SelectionQueriesTest, SelectionBoundsAreInWorldCoordinates) {
  // The face is selected from inside its group, so the group's placement has to be applied to
  // reach x 10 to 11.
  const tools::EditContext inside = Selecting(scene_.Into(scene_.moved), {scene_.moved_face});
  const std::optional<Box> box = SelectionBounds(inside.selection);
  ASSERT_TRUE(box.has_value());
  ExpectNearBox(*box, Box{{10, 0, 0}, {11, 1, 0}});

  // With nothing to measure there is no box at all, rather than one of zero size; a selected group
  // without content counts as nothing too.
  EXPECT_FALSE(SelectionBounds(Select({}).selection).has_value());
  EXPECT_FALSE(SelectionBounds(Select({scene_.empty_group}).selection).has_value());
}

}  // namespace
}  // namespace application::test
