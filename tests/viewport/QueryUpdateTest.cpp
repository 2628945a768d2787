// Tests of updating query geometry in place: the patched item tree, and scenes prepared from a change set that
// answer exactly as scenes built afresh for the same model.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "QueryFixtures.h"
#include "detail/ItemBoxTree.h"
#include "detail/QueryScene.h"
#include "foundation/geometry/SearchBox.h"
#include "model/EdgeInsertionResult.h"
#include "model/EntitySnapshot.h"
#include "model/FaceFill.h"
#include "model/Group.h"
#include "model/ModelOperation.h"
#include "viewport/PickHelper.h"
#include "viewport/PreparedContextGeometry.h"
#include "viewport/View.h"

namespace viewport::test {
namespace {

using Box = cgmath::BBox3<double>;

// The box is half a unit wide and deep and flat in z. Boxes at neighbouring whole numbers leave a
// gap, so x 20.25 lies in the box at 20 alone.
Box UnitBoxAt(double x) {
  return {{x, 0, 0}, {x + 0.5, 0.5, 0}};
}

// An edited item's old box is superseded in the built tree and its new box, if it has one, goes
// into the patch. Items 3, 7 and 9 are superseded, and 3, 7 and 40 have patch boxes, which makes
// 6; item 41 leaves no entry because it was erased again.
TEST(ItemBoxTreeTest, SearchesSeeThePatchInsteadOfTheSupersededItems) {
  detail::ItemBoxTree tree;
  std::vector<Box> boxes;
  for (int i = 0; i < 40; ++i) boxes.push_back(UnitBoxAt(i));
  tree.Build(boxes);
  tree.Set(3, UnitBoxAt(100));  // moved away
  tree.Set(7, UnitBoxAt(8));    // moved onto item 8
  tree.Erase(9);
  tree.Set(40, UnitBoxAt(8.2));  // a new item
  tree.Set(41, UnitBoxAt(200));
  tree.Erase(41);  // added, then erased
  EXPECT_EQ(tree.PatchSize(), 6u) << "three superseded tree items, two moved boxes and a new one";

  struct Case {
    const char* name;
    cgmath::Point3<double> point;
    std::vector<size_t> expected;
  };
  // Three boxes overlap at x 8.4: item 8 from 8 to 8.5 in the tree, item 7 moved to the same
  // place, and item 40 from 8.2 to 8.7. Item 7 comes from the patch yet must be listed before item
  // 8.
  const Case cases[] = {
      {"an untouched item", {20.25, 0.25, 0}, {20}},
      {"a moved item is found where it went, not where it was", {100.25, 0.25, 0}, {3}},
      {"nothing is left where it was", {3.25, 0.25, 0}, {}},
      {"tree and patch answers merge ascending", {8.4, 0.25, 0}, {7, 8, 40}},
      {"an erased item is gone", {9.25, 0.25, 0}, {}},
      {"an item added and erased is gone", {200.25, 0.25, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tree.FindNear(c.point, 0), c.expected);
    // Lifting both the boxes and the point by 5 must not change the answer, so a transformed
    // search has to respect the patch as well.
    EXPECT_EQ(
        tree.FindNearTransformed(c.point + cgmath::Vector3<double>{0, 0, 5}, 0, Transform::Translation({0, 0, 5})),
        c.expected);
  }

  detail::ItemBoxTree copy = tree;
  copy.Set(20, UnitBoxAt(300));
  EXPECT_EQ(tree.FindNear({20.25, 0.25, 0}, 0), std::vector<size_t>{20}) << "copies patch on their own";
  EXPECT_TRUE(copy.FindNear({20.25, 0.25, 0}, 0).empty());
}

// Random sets, erasures and appended runs, each search checked against a scan of the boxes the items have now.
TEST(ItemBoxTreeTest, AppendedTreesAnswerAsAScanAfterRandomEdits) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(0, 50);
  const auto random_box = [&] {
    const double x = coordinate(random);
    const double y = coordinate(random);
    return Box{{x, y, 0}, {x + 1, y + 1, 0}};
  };
  detail::ItemBoxTree tree;
  // The reference for the scan: the index is the item number, and an empty optional is an erased
  // item. Slots are kept because removing one would renumber the items after it, and because a
  // later Set may give an erased item a box again.
  std::vector<std::optional<Box>> current;
  // Adds the run to `current` and returns the same boxes for the tree, so that both number the new
  // items alike.
  const auto append_run = [&](size_t count) {
    std::vector<Box> boxes;
    for (size_t k = 0; k < count; ++k) boxes.push_back(random_box());
    current.insert(current.end(), boxes.begin(), boxes.end());
    return boxes;
  };
  tree.Build(append_run(300));
  for (int round = 0; round < 4; ++round) {
    // Edits 0, 3, 6 and so on up to 39 erase, 14 of the 40. Items are drawn from the whole list,
    // so from the second round on those of appended runs are patched too.
    for (int edit = 0; edit < 40; ++edit) {
      const size_t item = std::uniform_int_distribution<size_t>(0, current.size() - 1)(random);
      if (edit % 3 == 0) {
        tree.Erase(item);
        current[item].reset();
      } else {
        current[item] = random_box();
        tree.Set(item, *current[item]);
      }
    }
    // This must be read before append_run makes `current` longer. Erased items still count in the
    // tree's size: after the first round it is 300 + 200 = 500, held in two trees.
    const size_t first = current.size();
    tree.AppendTree(append_run(200));
    EXPECT_EQ(tree.TreeSize(), first + 200);
    EXPECT_EQ(tree.TreeCount(), static_cast<size_t>(round) + 2);

    for (int probe = 0; probe < 50; ++probe) {
      const cgmath::Point3<double> point{coordinate(random), coordinate(random), 0};
      // Scanning by rising number gives the ascending order that FindNear must keep across several
      // trees and the patch.
      std::vector<size_t> expected;
      for (size_t k = 0; k < current.size(); ++k) {
        if (current[k] && geometry::PointNearBox(*current[k], point, 0.5)) expected.push_back(k);
      }
      ASSERT_EQ(tree.FindNear(point, 0.5), expected) << "round " << round << ", probe " << probe;
    }
  }
}

// A tree refitted to moved boxes answers as a scan of them; a refit that would leave the layout much looser than
// when it was built, or that cannot keep the layout, changes nothing and says so.
TEST(ItemBoxTreeTest, RefitsToMovedBoxesOnlyWhileTheLayoutStaysTight) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> coordinate(0, 50);
  std::vector<Box> built;
  for (int k = 0; k < 500; ++k) {
    const double x = coordinate(random);
    const double y = coordinate(random);
    built.push_back({{x, y, 0}, {x + 1, y + 1, 0}});
  }
  detail::ItemBoxTree earlier;
  earlier.Build(built);
  detail::ItemBoxTree patched = earlier;
  patched.Set(4, UnitBoxAt(70));

  const auto moved = [&](const auto& move) {
    std::vector<Box> boxes;
    for (size_t k = 0; k < built.size(); ++k) boxes.push_back(move(k, built[k]));
    return boxes;
  };
  // Two opposite corners are enough because the rows only shift or scale, which keeps a box
  // aligned with the axes; a rotation would need all eight. The transform is captured by value
  // because the returned function outlives this call.
  const auto carried = [](const Transform& transform) {
    return [transform](size_t, const Box& box) {
      return Box::FromCorners(transform.TransformPoint(box.min), transform.TransformPoint(box.max));
    };
  };
  struct Case {
    const char* name;
    const detail::ItemBoxTree* from;
    std::vector<Box> boxes;
    bool refits;
  };
  // What decides is whether the old grouping still fits. Shifting or scaling all boxes keeps
  // neighbours together, and one box of 500 sent to -40 loosens little. In the swapped row each
  // even item takes the box of an odd one, item 0 that of item 499, so former neighbours lie
  // scattered over the field. An additional box has no place in the old layout.
  const Case cases[] = {
      {"every box moved alike", &earlier, moved(carried(Transform::Translation({3, -7, 2}))), true},
      {"every box scaled alike", &earlier, moved(carried(Transform::Scaling(2, 2, 2))), true},
      {"every box back in place", &earlier, built, true},
      {"one box moved across the field", &earlier, moved([](size_t k, const Box& box) {
         return k == 17 ? Box{{-40, -40, 0}, {-39, -39, 0}} : box;
       }),
       true},
      {"half the boxes swapped with far ones", &earlier,
       moved([&](size_t k, const Box& box) { return k % 2 == 0 ? built[built.size() - 1 - k] : box; }), false},
      {"one box more", &earlier,
       [&] {
         auto boxes = built;
         boxes.push_back(UnitBoxAt(3));
         return boxes;
       }(),
       false},
      {"the earlier tree carries a patch", &patched, built, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    detail::ItemBoxTree tree;
    // RefitFrom gets a copy of its own, and the checks read the row's boxes. After a refusal both
    // the copy and the empty tree must be as before, so that a caller can go on to build with
    // them.
    std::vector<Box> boxes = c.boxes;
    ASSERT_EQ(tree.RefitFrom(*c.from, boxes), c.refits);
    if (!c.refits) {
      EXPECT_EQ(boxes.size(), c.boxes.size()) << "the boxes are left to build with";
      EXPECT_EQ(tree.TreeSize(), 0u);
      continue;
    }
    EXPECT_EQ(tree.TreeCount(), 1u);
    EXPECT_EQ(tree.PatchSize(), 0u);
    for (int probe = 0; probe < 60; ++probe) {
      // Probing at the centre of a random box gives each probe at least one item to find, even
      // where the boxes have left the original field.
      const size_t target = std::uniform_int_distribution<size_t>(0, c.boxes.size() - 1)(random);
      const cgmath::Point3<double> point = c.boxes[target].min + (c.boxes[target].max - c.boxes[target].min) * 0.5;
      std::vector<size_t> expected;
      for (size_t k = 0; k < c.boxes.size(); ++k) {
        if (geometry::PointNearBox(c.boxes[k], point, 0.25)) expected.push_back(k);
      }
      ASSERT_EQ(tree.FindNear(point, 0.25), expected) << "probe " << probe;
    }
  }
}

// The root holds a 4 x 4 square, a loose edge below it and a row of six unit squares above; a group at
// (10, 0, 0) holds a 2 x 2 square and a row of three unit squares. Seen from above. The rows make the contexts
// large enough to be updated rather than built afresh.
struct EditedScene {
  model::Model model;
  // Keeps its query scene from edit to edit, so each later step in a test also checks what the
  // earlier updates left behind.
  View incremental;
  model::InstancePath root;
};

// The built model in a 400 x 300 view looking down at it, its query data built.
EditedScene SceneOf(model::ModelBuilder& builder) {
  model::Model model = BuildModel(builder);
  // The path is taken here because the next statement moves the model away.
  model::InstancePath root_path = *model::InstancePath::Root(model);
  EditedScene scene{std::move(model), View{}, std::move(root_path)};
  scene.incremental.GetCamera() = camera::Camera::MakeCamera({6, 1, 30}, {6, 1, 0}, {0, 1, 0}, true, 45);
  scene.incremental.SetViewportSize({400, 300}, {400, 300}, 1);
  // The first scene is built whole. The change sets of a test then continue from the revision it
  // was built for.
  EXPECT_TRUE(scene.incremental.RebuildQueries(scene.model).has_value());
  return scene;
}

EditedScene BuildEditedScene() {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  AddSquareFace(builder, root, {0, 0, 0}, 4);
  AddLooseEdge(builder, root, {0, -2, 0}, {4, -2, 0});
  // Side 1 at a spacing of 2 keeps the squares from sharing edges, so the counts add up: 4 + 1 + 6
  // * 4 = 29 edges and 7 faces in the root, and 4 + 3 * 4 = 16 edges and 4 faces in the group.
  for (int i = 0; i < 6; ++i) AddSquareFace(builder, root, {2.0 * i, 4.5, 0}, 1);
  const model::ComponentDefinition inner = builder.AddComponentDefinition("inner");
  AddSquareFace(builder, inner.GetEntities(), {0, 0, 0}, 2);
  for (int i = 0; i < 3; ++i) AddSquareFace(builder, inner.GetEntities(), {2.0 * i, 3, 0}, 1);
  builder.AddGroup(root, "box", inner, Transform::Translation({10, 0, 0}), std::nullopt, false);
  return SceneOf(builder);
}

// What the scene answers at every probe point: the edges FindNear offers and the elements a point pick takes, by
// id in answer order, and the live items per occurrence.
struct Answers {
  // Element ids are compared instead of global numbers, because an updated geometry may keep
  // erased items in its numbering while a fresh one has none.
  std::vector<std::vector<uint64_t>> near_edges;
  std::vector<std::vector<uint64_t>> near_faces;
  std::vector<std::vector<uint64_t>> picks;
  std::vector<std::pair<size_t, size_t>> live_items;
  friend bool operator==(const Answers&, const Answers&) = default;
};

// Probes every half unit over the region that both edited scenes fill.
Answers AnswersOf(View& view, const model::InstancePath& root) {
  Answers answers;
  const detail::QueryScene& scene = *view.Queries();
  for (const detail::QueryOccurrence& occurrence : scene.occurrences) {
    answers.live_items.emplace_back(occurrence.geometry->live_edges, occurrence.geometry->live_faces);
  }
  const std::unique_ptr<PickHelper> helper = view.CreatePickHelper(root);
  // Steps of 0.5 are exact in binary, so both loops reach their end values: 29 by 17 points, 493
  // in all.
  for (double x = -1; x <= 13; x += 0.5) {
    for (double y = -3; y <= 5; y += 0.5) {
      const cgmath::Point3<double> point{x, y, 0};
      auto& edges = answers.near_edges.emplace_back();
      // An edge along an axis has a box without width, which a radius of 0 would find only from a
      // point exactly on it. Face boxes have an area here and are searched without a radius.
      for (const uint64_t number : scene.edge_index.FindNear({point, 0.3})) {
        edges.push_back(scene.ResolveEdge(number).element.GetId().GetValue());
      }
      auto& faces = answers.near_faces.emplace_back();
      for (const uint64_t number : scene.face_index.FindNear({point, 0})) {
        faces.push_back(scene.ResolveFace(number).element.GetId().GetValue());
      }
      auto& picked = answers.picks.emplace_back();
      // The points lie at z 0 in front of an eye 30 above, so each has a projection to
      // dereference. The loop tests `count` again because EXPECT carries on after a failure.
      const auto count = helper->Pick(*view.ProjectPoint(point), 6);
      EXPECT_TRUE(count.has_value());
      for (uint64_t k = 0; count && k < *count; ++k) picked.push_back(helper->ResultAt(k)->GetId().GetValue());
    }
  }
  return answers;
}

// Prepares the incremental view's next scene from `changes`, installs it, and compares its answers with a view
// built afresh.
void ExpectSameAnswersAsAFreshBuild(EditedScene& scene, const model::ModelChangeSet& changes,
                                    AdoptedGeometries adopted = {}) {
  // The installed scene becomes the base for the next change set, so a test has to pass its change
  // sets in the order of their commits and leave none out.
  auto prepared = scene.incremental.PrepareQueries(scene.model, changes, std::move(adopted));
  ASSERT_TRUE(prepared.has_value());
  scene.incremental.InstallQueries(std::move(*prepared));
  // Picks depend on the camera and the viewport, so both are copied. Different answers then point
  // to the query data.
  View fresh;
  fresh.GetCamera() = scene.incremental.GetCamera();
  fresh.SetViewportSize(scene.incremental.GetSize(), scene.incremental.GetFramebufferSize(), 1);
  ASSERT_TRUE(fresh.RebuildQueries(scene.model).has_value());
  EXPECT_TRUE(AnswersOf(scene.incremental, scene.root) == AnswersOf(fresh, scene.root));
  EXPECT_EQ(scene.incremental.ActiveContextBounds(scene.root, {}), fresh.ActiveContextBounds(scene.root, {}));
}

// `edit` receives the open operation and returns whether its steps worked, including whether it
// found the elements it looked for. One call makes one operation and so one change set.
template <typename Edit>
model::ModelChangeSet Commit(model::Model& model, const Edit& edit) {
  auto operation = model.BeginOperation("edit");
  EXPECT_TRUE(operation.has_value());
  EXPECT_TRUE(edit(*operation));
  auto changes = operation->Commit();
  EXPECT_TRUE(changes.has_value());
  return std::move(*changes);
}

TEST(QueryUpdateTest, EditedContextsAreUpdatedInPlaceAndAnswerAsAFreshBuild) {
  EditedScene scene = BuildEditedScene();
  const model::Entities root = scene.model.GetRootEntities();
  const model::Entities inner = root.GetGroups().at(0).GetDefinition().GetEntities();
  // These lambdas read the view at each call, since installing a scene replaces what Queries()
  // returns. A value kept from before an edit, such as `before_split`, holds on to the earlier
  // state for comparison.
  const auto root_geometry = [&] { return scene.incremental.Queries()->occurrences[0].geometry; };
  const auto edge_members = [&] { return scene.incremental.Queries()->edge_index.members; };
  const auto before_split = root_geometry();
  const auto members_before_split = edge_members();
  const auto group_first_edge = [&] { return scene.incremental.Queries()->item_numbers.back().first_edge; };
  const uint64_t group_edges_before_split = group_first_edge();

  {
    SCOPED_TRACE("a diagonal splits the root square");
    ExpectSameAnswersAsAFreshBuild(scene, Commit(scene.model, [&](const model::ModelOperation& operation) {
                                     return root.AddEdge(operation, {0, 0, 0}, {4, 4, 0}, std::nullopt, {}).has_value();
                                   }));
    // The diagonal joins opposite corners of the 4 x 4 square, so one face becomes two: 7 + 1 = 8.
    // The edges go from 29 to 30.
    EXPECT_EQ(root_geometry()->live_faces, 8u);
    EXPECT_GT(root_geometry()->face_tree.PatchSize(), 0u) << "updated, not built afresh";
    EXPECT_EQ(before_split->live_faces, 7u) << "the installed scene's geometry never changes";
    EXPECT_EQ(edge_members(), members_before_split) << "the root's box stayed, so the occurrence tree is shared";
    EXPECT_EQ(group_first_edge(), group_edges_before_split + 1) << "the group's edges come after the root's";
  }
  {
    SCOPED_TRACE("the loose edge is erased");
    ExpectSameAnswersAsAFreshBuild(scene, Commit(scene.model, [&](const model::ModelOperation& operation) {
                                     std::vector<model::Edge> loose;
                                     // Only the loose edge, at y -2, starts below y -1. The size
                                     // check fails the edit if the search finds none or several.
                                     for (const model::Edge& edge : root.GetEdges()) {
                                       if (edge.GetStart().GetPosition().y < -1) loose.push_back(edge);
                                     }
                                     return loose.size() == 1 && root.EraseEdges(operation, loose).has_value();
                                   }));
    EXPECT_EQ(root_geometry()->live_edges, 29u);
  }
  {
    SCOPED_TRACE("an edge far outside everything grows the root's box");
    ExpectSameAnswersAsAFreshBuild(
        scene, Commit(scene.model, [&](const model::ModelOperation& operation) {
          return root.AddEdge(operation, {12, -3, 0}, {13, -3, 0}, std::nullopt, {}).has_value();
        }));
    const detail::QueryScene& queries = *scene.incremental.Queries();
    // The root's content reached only to x 11 before. An occurrence tree with the old box would
    // pass the root by, and this search would miss the edge even though the root's own edge tree
    // holds it.
    const std::vector<uint64_t> near = queries.edge_index.FindNear({{12.5, -3, 0}, 0.1});
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(queries.ResolveEdge(near[0]).world_end, (P3{13, -3, 0}));
    EXPECT_NE(edge_members(), members_before_split) << "refitted to the root's grown box";
  }
  {
    SCOPED_TRACE("a corner of the group's square moves");
    ExpectSameAnswersAsAFreshBuild(scene, Commit(scene.model, [&](const model::ModelOperation& operation) {
                                     std::vector<model::Vertex> corner;
                                     // Positions are in the definition's own space. The corner (2,
                                     // 2, 0) appears at (12, 2, 0) in the root and moves to (3,
                                     // 3.5, 0) inside the definition.
                                     for (const model::Vertex& vertex : inner.GetVertices()) {
                                       if (vertex.GetPosition() == P3{2, 2, 0}) corner.push_back(vertex);
                                     }
                                     const cgmath::Vector3<double> offset{1, 1.5, 0};
                                     return corner.size() == 1 &&
                                            inner.MoveVertices(operation, corner, std::span(&offset, 1)).has_value();
                                   }));
    const detail::OccurrenceList& occurrences = scene.incremental.Queries()->occurrences;
    // The group is the last occurrence. A patch in its tree shows that its geometry was updated,
    // not read afresh.
    EXPECT_GT(occurrences[occurrences.size() - 1].geometry->edge_tree.PatchSize(), 0u);
  }
}

// 1,500 small squares in the lower part of the probed region: a context large enough that copies of many of its
// squares are appended to its query geometry rather than built afresh.
EditedScene BuildSquareField() {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  for (int row = 0; row < 30; ++row) {
    // The squares are 0.1 wide with gaps of 0.1 and cover x 0 to 9.9 and y -3 to 2.9. None touches
    // another, so there are 1,500 faces and 6,000 edges.
    for (int column = 0; column < 50; ++column) AddSquareFace(builder, root, {0.2 * column, -3 + 0.2 * row, 0}, 0.1);
  }
  return SceneOf(builder);
}

TEST(QueryUpdateTest, CopiedRunsGetTreesOfTheirOwnAndAnswerAsAFreshBuildAfterRandomEdits) {
  EditedScene scene = BuildSquareField();
  const model::Entities root = scene.model.GetRootEntities();
  const auto root_geometry = [&] { return scene.incremental.Queries()->occurrences[0].geometry; };
  std::mt19937 random(11);
  // The first 100 squares (two rows) copied up by `rise`, clear of the field.
  const auto copy_rows = [&](double rise) {
    // Before any erasure the first 100 faces are the rows at y -3 and -2.8. Raised by 6.5 they lie
    // from 3.5 to 3.8, above the field's end at 2.9.
    std::vector<model::DrawingElement> squares;
    for (const model::Face& face : root.GetFaces()) {
      if (squares.size() < 100) squares.push_back(face);
    }
    return Commit(scene.model, [&](const model::ModelOperation& operation) {
      return root.CopyEntities(operation, squares, Transform::Translation({0, rise, 0})).has_value();
    });
  };

  {
    SCOPED_TRACE("a copy of 100 squares");
    ExpectSameAnswersAsAFreshBuild(scene, copy_rows(6.5));
    EXPECT_EQ(root_geometry()->edge_tree.TreeCount(), 2u) << "400 new edges get a tree of their own";
    EXPECT_EQ(root_geometry()->live_faces, 1600u);
  }
  {
    SCOPED_TRACE("random copied and original edges erased, random vertices moved");
    ExpectSameAnswersAsAFreshBuild(scene, Commit(scene.model, [&](const model::ModelOperation& operation) {
                                     const std::vector<model::Edge> edges = root.GetEdges();
                                     std::vector<model::Edge> erased;
                                     for (int k = 0; k < 12; ++k) {
                                       const size_t pick =
                                           std::uniform_int_distribution<size_t>(0, edges.size() - 1)(random);
                                       // The same edge can be drawn twice but may be listed only
                                       // once, so fewer than 12 may be erased. The draw covers
                                       // originals and copies alike.
                                       if (std::ranges::find(erased, edges[pick]) == erased.end()) {
                                         erased.push_back(edges[pick]);
                                       }
                                     }
                                     return root.EraseEdges(operation, erased).has_value();
                                   }));
    ExpectSameAnswersAsAFreshBuild(scene, Commit(scene.model, [&](const model::ModelOperation& operation) {
                                     const std::vector<model::Vertex> vertices = root.GetVertices();
                                     std::vector<model::Vertex> moved;
                                     std::vector<cgmath::Vector3<double>> offsets;
                                     for (int k = 0; k < 8; ++k) {
                                       const size_t pick =
                                           std::uniform_int_distribution<size_t>(0, vertices.size() - 1)(random);
                                       // Skipping a repeat before either push_back keeps `moved`
                                       // and `offsets` the same length, as they are matched by
                                       // position. The move of (0.03, 0.02) is smaller than the
                                       // gap of 0.1, so no square reaches its neighbour.
                                       if (std::ranges::find(moved, vertices[pick]) != moved.end()) continue;
                                       moved.push_back(vertices[pick]);
                                       offsets.push_back({0.03, 0.02, 0});
                                     }
                                     return root.MoveVertices(operation, moved, offsets).has_value();
                                   }));
  }
  {
    SCOPED_TRACE("a second copy appends a second run");
    ExpectSameAnswersAsAFreshBuild(scene, copy_rows(7.5));
    // One tree each for the field and the two copies. It also shows that the random edits were
    // patched in: a build from scratch in between would have left one tree, and this copy would
    // have made it two.
    EXPECT_EQ(root_geometry()->edge_tree.TreeCount(), 3u);
  }
}

}  // namespace
}  // namespace viewport::test

namespace viewport::test {
namespace {

TEST(ItemBoxTreeTest, ATranslatedTreeFindsEveryBoxAtItsMovedCornersAfterRoundedMoves) {
  // Awkward coordinates and offsets, so that the stored boxes plus the summed offset round differently from the
  // boxes moved one step at a time: an exact overlap search at a moved corner must still find its item.
  std::vector<Box> boxes;
  for (int i = 0; i < 300; ++i) boxes.push_back({{0.1 * i, 0.7, -0.3}, {0.1 * i + 0.05, 0.9, 0.3}});
  detail::ItemBoxTree tree;
  tree.Build(boxes);
  tree.Set(300, {{5, 5, 5}, {6, 6, 6}});  // a patch moves along too
  const cgmath::Vector3<double> steps[] = {{1e-3, 1e6 / 3, -7.1}, {0.37, -1e6 / 3, 1e-7}, {-0.3, 0.1, 12345.678}};
  detail::ItemBoxTree moved = tree;
  // The tree is moved from its own last result, while the reference boxes are rounded at each
  // step. In y a third of a million is added and taken off again, which costs the small
  // coordinates their last digits.
  for (const auto& step : steps) {
    moved = moved.Translated(step);
    for (Box& box : boxes) box = {box.min + step, box.max + step};
  }
  for (size_t k = 0; k < boxes.size(); ++k) {
    for (int corner = 0; corner < 8; ++corner) {
      const cgmath::Point3<double> at = boxes[k].Corner(corner);
      // The box at the corner has no size, so the search adds no slack of its own; a tree box
      // short by one last digit would miss the item.
      const std::vector<size_t> found = moved.CollectWhere([&](const Box& box) {
        return geometry::SearchBoxesOverlap(box, Box{at, at});
      });
      // Only membership is checked, since a tree that allows for rounding may offer more than the
      // exact boxes would. The binary search relies on ascending answers.
      EXPECT_TRUE(std::ranges::binary_search(found, k)) << "box " << k << " corner " << corner;
    }
  }
  // Item 300 exists only in the patch and not in `boxes`, so its corner is moved here by the same
  // steps.
  cgmath::Point3<double> patch_corner{5, 5, 5};
  for (const auto& step : steps) patch_corner = patch_corner + step;
  EXPECT_EQ(moved.FindNear(patch_corner, 0), std::vector<size_t>{300});
  EXPECT_TRUE(moved.FindNear({0.5, 0.8, 0}, 0.01).empty()) << "nothing stays where it was";
}

// A component read into a model of its own with its pick geometry built there, as an import prepares it: three
// unit squares in a row, and an instance of them in the root.
struct PreparedPart {
  model::Model model;
  model::EntitySnapshot snapshot;
  // The definition's context in this source model. It is the key for asking the snapshot which
  // context the contents were pasted into and by how much their ids were shifted.
  uint64_t context = 0;
  PreparedContextGeometry geometry;
};

PreparedPart PreparePart() {
  model::ModelBuilder builder;
  const model::ComponentDefinition part = builder.AddComponentDefinition("part");
  for (int i = 0; i < 3; ++i) AddSquareFace(builder, part.GetEntities(), {1.5 * i, 0, 0}, 1);
  builder.AddComponentInstance(builder.RootEntities(), "part", part, {}, std::nullopt, false);
  model::Model model = BuildModel(builder);
  const std::vector<model::DrawingElement> placed = model.GetRootEntities().GetElements();
  auto snapshot = model::EntitySnapshot::Capture(model.GetRootEntities(), placed);
  EXPECT_TRUE(snapshot.has_value());
  const model::Entities contents = model.GetDefinitions().front().GetEntities();
  // Built from the definition's contents and not from the root, because that is the context whose
  // copy adopts it and whose geometry the instances share.
  PreparedContextGeometry geometry = PreparedContextGeometry::Build(contents);
  return {std::move(model), std::move(*snapshot), contents.GetContext(), std::move(geometry)};
}

TEST(QueryUpdateTest, APastedPartAdoptsItsPreparedGeometryAndEveryInstanceAnswersAsAFreshBuildAfterEdits) {
  EditedScene scene = BuildEditedScene();
  PreparedPart part = PreparePart();
  const model::Entities root = scene.model.GetRootEntities();
  const auto paste_at = [&](const V3& shift) {
    return Commit(scene.model, [&](const model::ModelOperation& operation) {
      return root.PasteEntities(operation, part.snapshot, Transform::Translation(shift)).has_value();
    });
  };

  // The three squares come to lie at x 5 to 9.  and y -1.5 to -0.5, between the root's large
  // square and the group at x 10, so the probes there are answered by the part.
  const model::ModelChangeSet placed = paste_at({5, -1.5, 0});
  const auto contexts = part.snapshot.GetPastedContexts(scene.model);
  ASSERT_EQ(contexts.size(), 1u);
  ASSERT_EQ(contexts[0].first, part.context);
  const model::Entities copy(scene.model.GetState(), contexts[0].second);
  // Prepared items name their elements by the source model's ids. One offset can carry them all
  // over to the destination's ids, but only if the records were copied as one run.
  const std::optional<int64_t> offset = part.snapshot.GetPastedIdOffset(scene.model, part.context);
  ASSERT_TRUE(offset.has_value()) << "the part's records were copied as one run";
  EXPECT_NE(*offset, 0) << "the destination numbers its records on from its own";
  {
    SCOPED_TRACE("the placed part picks right away");
    // The map is keyed by the destination's context, not the source's. The geometry is moved out
    // of `part`, so it can be adopted only once; the later steps run without it.
    AdoptedGeometries adopted;
    adopted.emplace(copy.GetContext(), AdoptedGeometry{std::move(part.geometry), *offset});
    ExpectSameAnswersAsAFreshBuild(scene, placed, std::move(adopted));
  }
  {
    SCOPED_TRACE("a second instance uses the same definition");
    ExpectSameAnswersAsAFreshBuild(scene, paste_at({5, 1.5, 0}));
    EXPECT_FALSE(part.snapshot.GetPastedIdOffset(scene.model, part.context).has_value()) << "nothing was copied";
    std::vector<const detail::QueryGeometry*> shared;
    for (const detail::QueryOccurrence& occurrence : scene.incremental.Queries()->occurrences) {
      // Occurrences of the part are recognised by the context their geometry was read from, which
      // both instances have in common.
      if (occurrence.geometry->context.GetContext() == copy.GetContext()) shared.push_back(occurrence.geometry.get());
    }
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(shared[0], shared[1]);
  }
  {
    SCOPED_TRACE("a diagonal splits a square inside the definition");
    ExpectSameAnswersAsAFreshBuild(scene, Commit(scene.model, [&](const model::ModelOperation& operation) {
                                     // One of the three squares becomes two faces, 3 + 1 = 4. The
                                     // adopted items must already carry the destination's ids
                                     // here, since the change set speaks of the destination's
                                     // elements.
                                     return copy.AddEdge(operation, {0, 0, 0}, {1, 1, 0}, std::nullopt, {}).has_value();
                                   }));
    for (const detail::QueryOccurrence& occurrence : scene.incremental.Queries()->occurrences) {
      if (occurrence.geometry->context.GetContext() == copy.GetContext()) {
        EXPECT_EQ(occurrence.geometry->live_faces, 4u);
      }
    }
  }
  {
    SCOPED_TRACE("a corner moves inside the definition");
    ExpectSameAnswersAsAFreshBuild(scene, Commit(scene.model, [&](const model::ModelOperation& operation) {
                                     std::vector<model::Vertex> corner;
                                     for (const model::Vertex& vertex : copy.GetVertices()) {
                                       // The third square runs from x 3 to 4, so (4, 1, 0) is its
                                       // far corner and belongs to no other square. It moves to
                                       // (4.25, 1.25, 0) in the definition and so in both
                                       // instances.
                                       if (vertex.GetPosition() == P3{4, 1, 0}) corner.push_back(vertex);
                                     }
                                     const cgmath::Vector3<double> shift{0.25, 0.25, 0};
                                     return corner.size() == 1 &&
                                            copy.MoveVertices(operation, corner, std::span(&shift, 1)).has_value();
                                   }));
  }
}

}  // namespace
}  // namespace viewport::test
