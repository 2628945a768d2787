/*
 * Checks how SceneSync carries model edits into a presented render scene and into the query data
 * of the view, with a fake presenter that can be told to refuse. The usual path is a commit
 * followed by Rebuild with that commit's change set, or with null where none is given. SetUp has
 * already presented one scene, so tests start from a sync that is up to date. The last tests hand
 * over meshes prepared ahead of a paste and follow them until they are used or dropped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <span>
#include <vector>

#include "application/scenes/SceneSync.h"
#include "drawing/scene/BuildRenderScene.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Group.h"
#include "model/ModelBuilder.h"
#include "model/ModelChangeSet.h"
#include "session/SessionFixture.h"
#include "tools/Selection.h"
#include "viewport/View.h"

namespace application::session_test {
namespace {

class SceneSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model::ModelBuilder builder;
    const auto definition = builder.AddComponentDefinition("box", {});
    // The offset keeps group and root coordinates apart: an edge drawn in the group at x = 0
    // belongs at x = 5 in the model, so a lost group transform would show.
    builder.AddGroup(builder.RootEntities(), "group", definition, cgmath::Affine3<double>::Translation({5, 0, 0}),
                     std::nullopt, false);
    auto built = builder.Build();
    ASSERT_TRUE(built.has_value());
    model = std::move(*built);
    ASSERT_TRUE(sync.Rebuild(model, view, nullptr, nullptr).has_value());
  }

  // In the root context, or in the group's definition.
  model::ModelChangeSet DrawEdge(double x, bool in_group = false) {
    const model::Entities context =
        in_group ? model.GetRootEntities().GetGroups().front().GetDefinition().GetEntities() : model.GetRootEntities();
    auto operation = model.BeginOperation("Line");
    EXPECT_TRUE(operation.has_value());
    EXPECT_TRUE(context.AddEdge(*operation, {x, 0, 0}, {x, 1, 0}, std::nullopt, {}).has_value());
    // The model keeps the same edit pending besides returning it. Taking the pending set below
    // discards it, so a later TakePendingChanges does not report this edge again.
    auto changes = operation->Commit();
    EXPECT_TRUE(changes.has_value());
    (void)model.TakePendingChanges();
    return std::move(*changes);
  }

  // Commits `edit` and brings the sync up to date with its change set.
  void Sync(const std::function<std::expected<model::ModelChangeSet, model::ModelError>()>& edit) {
    auto changes = edit();
    ASSERT_TRUE(changes.has_value());
    (void)model.TakePendingChanges();
    ASSERT_TRUE(sync.Rebuild(model, view, nullptr, &*changes).has_value());
  }

  // The presented placements are those a build without any previous scene makes.
  void ExpectPresentedAsBuiltAfresh() {
    const auto fresh = drawing::BuildRenderScene(model, nullptr, nullptr, nullptr);
    ASSERT_TRUE(fresh.has_value());
    const drawing::RenderScene& shown = *sync.PresentedScene();
    // Asserted before the loop, which indexes both lists with one counter.
    ASSERT_EQ(shown.instances.size(), fresh->instances.size());
    // An instance is resolved through the scene that owns it, so the two scenes are compared by
    // the path an instance stands for and not by how it is stored.
    const auto ids = [](const drawing::RenderScene& scene, const drawing::SceneInstance& instance) {
      return scene.instances.PathOf(instance);
    };
    for (size_t i = 0; i < shown.instances.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(shown.instances[i].mesh_index, fresh->instances[i].mesh_index);
      EXPECT_EQ(shown.instances[i].transform, fresh->instances[i].transform);
      EXPECT_EQ(ids(shown, shown.instances[i]), ids(*fresh, fresh->instances[i]));
    }
    EXPECT_EQ(shown.bounds, fresh->bounds);
    EXPECT_EQ(shown.stats, fresh->stats);
  }

  // Declared before sync, which binds to it on construction; members are constructed in
  // declaration order and destroyed in reverse.
  FakePresenter presenter;
  SceneSync sync{presenter};
  viewport::View view;
  model::Model model;
};

TEST_F(SceneSyncTest, TheViewTakesNewQueriesOnlyOnceThePresenterTookTheScene) {
  EXPECT_FALSE(sync.IsStale());
  EXPECT_EQ(view.QueriesRevision(), model.GetRevision());
  // The revision on screen before the edit; after the refusal both the view and the presented
  // scene must still report it.
  const uint64_t shown = model.GetRevision();

  presenter.refusal = "device lost";
  const auto changes = DrawEdge(0);
  // The model has already moved on by one commit, so the refusal leaves it ahead of the screen,
  // and NeedsRefresh reports that gap.
  const auto refused = sync.Rebuild(model, view, nullptr, &changes);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "Could not render the edited model: device lost");
  EXPECT_TRUE(sync.IsStale());
  EXPECT_EQ(view.QueriesRevision(), shown) << "picking stays on the geometry on screen";
  EXPECT_EQ(sync.PresentedScene()->model_revision, shown);
  EXPECT_TRUE(sync.NeedsRefresh(model));

  presenter.refusal.clear();
  // The retry gets no change set and still has to bring in the edge whose presentation was
  // refused.
  ASSERT_TRUE(sync.Rebuild(model, view, nullptr, nullptr).has_value());
  EXPECT_FALSE(sync.IsStale());
  EXPECT_EQ(view.QueriesRevision(), model.GetRevision());
  EXPECT_EQ(sync.PresentedScene()->model_revision, model.GetRevision());
  EXPECT_FALSE(sync.NeedsRefresh(model));
}

TEST_F(SceneSyncTest, AfterARefusalTheNextEditRebuildsEverythingItsChangeSetMisses) {
  presenter.refusal = "device lost";
  const auto first = DrawEdge(0, true);
  ASSERT_FALSE(sync.Rebuild(model, view, nullptr, &first).has_value());
  presenter.refusal.clear();
  // This change set covers the root's edge only; the scene on screen lacks the group's too.
  const auto second = DrawEdge(1);
  ASSERT_TRUE(sync.Rebuild(model, view, nullptr, &second).has_value());
  // One edge from each commit. Going by the second change set alone would give 1, since the
  // group's edge was never presented.
  EXPECT_EQ(sync.PresentedScene()->stats.edge_count, 2u);
  EXPECT_EQ(view.QueriesRevision(), model.GetRevision());
}

TEST_F(SceneSyncTest, PlacementsFollowEditsInsideTheGroupThroughUndoAndRedo) {
  // A handle to the group's contents, read again in the steps below, so GetEdges and GetInstances
  // give what the previous edit left there.
  const model::Entities box = model.GetRootEntities().GetGroups().front().GetDefinition().GetEntities();
  const model::ModelChangeSet in_group = DrawEdge(0, true);
  ASSERT_TRUE(sync.Rebuild(model, view, nullptr, &in_group).has_value());
  ExpectPresentedAsBuiltAfresh();
  // The edge becomes a component inside the group, then a copy of it moved along y.
  Sync([&]() -> std::expected<model::ModelChangeSet, model::ModelError> {
    auto operation = model.BeginOperation("Component");
    if (!operation) return std::unexpected(operation.error());
    const std::vector<model::DrawingElement> edges(1, box.GetEdges().front());
    // The edge moves from the group into the new definition, and the group then holds an instance
    // in its place. The copy step picks up that instance.
    if (auto made = box.MakeComponent(*operation, edges, "part"); !made) return std::unexpected(made.error());
    return operation->Commit();
  });
  ExpectPresentedAsBuiltAfresh();
  Sync([&]() -> std::expected<model::ModelChangeSet, model::ModelError> {
    auto operation = model.BeginOperation("Copy");
    if (!operation) return std::unexpected(operation.error());
    const std::vector<model::DrawingElement> parts(1, box.GetInstances().front());
    auto copied = box.CopyEntities(*operation, parts, cgmath::Affine3<double>::Translation({0, 3, 0}));
    if (!copied) return std::unexpected(copied.error());
    return operation->Commit();
  });
  ExpectPresentedAsBuiltAfresh();
  // One placement for the part and one for its copy. The root and the group have no edges of their
  // own at this point and add none.
  ASSERT_EQ(sync.PresentedScene()->instances.size(), 2u);
  // An edge in the root leaves the group's placements as they were.
  const model::ModelChangeSet in_root = DrawEdge(9);
  ASSERT_TRUE(sync.Rebuild(model, view, nullptr, &in_root).has_value());
  ExpectPresentedAsBuiltAfresh();
  // The first undo takes back the root edge and the second the copy, which leaves the part as the
  // one placement.
  for (int step = 0; step < 2; ++step) {
    Sync([&] { return model.Undo(); });
    ExpectPresentedAsBuiltAfresh();
  }
  ASSERT_EQ(sync.PresentedScene()->instances.size(), 1u);
  // Redo brings back the copy, the edit undone last, so the count goes from 1 to 2 while the root
  // edge stays undone.
  Sync([&] { return model.Redo(); });
  ExpectPresentedAsBuiltAfresh();
  EXPECT_EQ(sync.PresentedScene()->instances.size(), 2u);
}

TEST_F(SceneSyncTest, RebuildPrunesTheSelectionAndResetForgetsTheScene) {
  auto root = model::InstancePath::Root(model);
  ASSERT_TRUE(root.has_value());
  tools::Selection selection(*root);
  (void)DrawEdge(0);
  const auto edge = model.GetRootEntities().GetEdges().front();
  // The selection now holds an edge that the model is about to lose, and nothing but Rebuild gets
  // the chance to remove it.
  ASSERT_TRUE(selection.Add(edge).has_value());
  {
    auto operation = model.BeginOperation("Erase");
    ASSERT_TRUE(model.GetRootEntities().EraseEdges(*operation, std::vector<model::Edge>{edge}).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
  }
  // DrawEdge discarded its own pending set, so this one covers the erase. The result is empty when
  // nothing is pending, hence the null fallback below.
  auto changes = model.TakePendingChanges();
  ASSERT_TRUE(sync.Rebuild(model, view, &selection, changes ? &*changes : nullptr).has_value());
  EXPECT_TRUE(selection.GetElements().empty());

  sync.Reset();
  EXPECT_FALSE(sync.PresentedOnce());
  EXPECT_FALSE(sync.PresentedScene().has_value());
  // The model has not changed since the rebuild; the missing scene alone is reason enough for a
  // refresh.
  EXPECT_TRUE(sync.NeedsRefresh(model));
}

}  // namespace
}  // namespace application::session_test

namespace application::session_test {
namespace {

// An import's prepared meshes replace the build of the contexts its paste created, once, and not before the paste.
TEST_F(SceneSyncTest, PreparedMeshesServeTheContextsTheirPasteCreated) {
  // Plays the part of the import: its edge is wrapped in a component, so the geometry lies in a
  // context that the paste has to create in the target model.
  model::Model source;
  {
    auto operation = source.BeginOperation("Part");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(source.GetRootEntities().AddEdge(*operation, {0, 0, 0}, {1, 0, 0}, std::nullopt, {}).has_value());
    ASSERT_TRUE(
        source.GetRootEntities().MakeComponent(*operation, source.GetRootEntities().GetElements(), "Part").has_value());
    ASSERT_TRUE(operation->Commit().has_value());
  }
  const std::vector<model::DrawingElement> placed = source.GetRootEntities().GetElements();
  auto snapshot = model::EntitySnapshot::Capture(source.GetRootEntities(), placed);
  ASSERT_TRUE(snapshot.has_value());
  // The key for the prepared meshes is the context in the source model, not the one the paste will
  // create.
  const uint64_t source_context = source.GetDefinitions().front().GetEntities().GetContext();
  // Shaped like the part's single edge, with two vertices and the second at x = 1. It is
  // recognised by its pointer and not by its content, so an equal mesh built from the model would
  // not pass for it.
  auto sentinel = std::make_shared<drawing::MeshResource>();
  sentinel->edge_vertices.resize(2);
  sentinel->edge_vertices[1].position = {1, 0, 0};
  sentinel->edge_count = 1;
  const std::shared_ptr<const drawing::MeshResource> prepared = sentinel;
  sync.SetPreparedMeshes(*snapshot, {{source_context, {prepared}}});
  const std::vector<std::shared_ptr<const drawing::MeshResource>> readied{prepared};
  EXPECT_EQ(presenter.preloaded, readied) << "readied at once";

  // Reads the presented scene anew on each call, so it can be used before and after the paste.
  const auto shows_prepared = [&] {
    return std::ranges::find(sync.PresentedScene()->meshes, prepared) != sync.PresentedScene()->meshes.end();
  };
  // An unrelated edit comes first: it creates no context of the snapshot, so the meshes must
  // neither appear in the scene nor be given up.
  Sync([&] { return std::expected<model::ModelChangeSet, model::ModelError>(DrawEdge(9)); });
  EXPECT_FALSE(shows_prepared());
  EXPECT_TRUE(sync.HasPreparedMeshes()) << "kept until their paste";
  EXPECT_EQ(presenter.preloaded, readied);

  Sync([&]() -> std::expected<model::ModelChangeSet, model::ModelError> {
    auto operation = model.BeginOperation("Import");
    if (!operation) return std::unexpected(operation.error());
    // Pastes the very snapshot the meshes were registered with.
    if (auto pasted = model.GetRootEntities().PasteEntities(*operation, *snapshot, {}); !pasted) {
      return std::unexpected(pasted.error());
    }
    return operation->Commit();
  });
  EXPECT_TRUE(shows_prepared());
  EXPECT_FALSE(sync.HasPreparedMeshes());
  EXPECT_TRUE(presenter.preloaded.empty()) << "let go once the scene holds them";
}

// Prepared meshes dropped before their paste, as a cancelled placement drops them, are let go by the presenter too.
TEST_F(SceneSyncTest, DroppedPreparedMeshesAreLetGoByThePresenter) {
  model::Model source;
  {
    auto operation = source.BeginOperation("Edge");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(source.GetRootEntities().AddEdge(*operation, {0, 0, 0}, {1, 0, 0}, std::nullopt, {}).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
  }
  auto snapshot = model::EntitySnapshot::Capture(source.GetRootEntities(), source.GetRootEntities().GetElements());
  ASSERT_TRUE(snapshot.has_value());
  const auto prepared = std::make_shared<const drawing::MeshResource>();
  // The edge lies loose in the source root here, so the root's own context is the key. No paste
  // follows, so an empty mesh will do.
  sync.SetPreparedMeshes(*snapshot, {{source.GetRootEntities().GetContext(), {prepared}}});
  ASSERT_EQ(presenter.preloaded.size(), 1u);
  sync.DropPreparedMeshes();
  EXPECT_TRUE(presenter.preloaded.empty());
  EXPECT_FALSE(sync.HasPreparedMeshes());
}

}  // namespace
}  // namespace application::session_test
