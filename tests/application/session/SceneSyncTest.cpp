#include <gtest/gtest.h>

#include "application/SceneSync.h"
#include "model/ComponentDefinition.h"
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
    auto changes = operation->Commit();
    EXPECT_TRUE(changes.has_value());
    (void)model.TakePendingChanges();
    return std::move(*changes);
  }

  FakePresenter presenter;
  SceneSync sync{presenter};
  viewport::View view;
  model::Model model;
};

TEST_F(SceneSyncTest, TheViewTakesNewQueriesOnlyOnceThePresenterTookTheScene) {
  EXPECT_FALSE(sync.IsStale());
  EXPECT_EQ(view.QueriesRevision(), model.GetRevision());
  const uint64_t shown = model.GetRevision();

  presenter.refusal = "device lost";
  const auto changes = DrawEdge(0);
  const auto refused = sync.Rebuild(model, view, nullptr, &changes);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "Could not render the edited model: device lost");
  EXPECT_TRUE(sync.IsStale());
  EXPECT_EQ(view.QueriesRevision(), shown) << "picking stays on the geometry on screen";
  EXPECT_EQ(sync.PresentedScene()->model_revision, shown);
  EXPECT_TRUE(sync.NeedsRefresh(model));

  presenter.refusal.clear();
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
  EXPECT_EQ(sync.PresentedScene()->stats.edge_count, 2u);
  EXPECT_EQ(view.QueriesRevision(), model.GetRevision());
}

TEST_F(SceneSyncTest, RebuildPrunesTheSelectionAndResetForgetsTheScene) {
  auto root = model::InstancePath::Root(model);
  ASSERT_TRUE(root.has_value());
  document::Selection selection(*root);
  (void)DrawEdge(0);
  const auto edge = model.GetRootEntities().GetEdges().front();
  ASSERT_TRUE(selection.Add(edge).has_value());
  {
    auto operation = model.BeginOperation("Erase");
    ASSERT_TRUE(model.GetRootEntities().EraseEdges(*operation, std::vector<model::Edge>{edge}).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
  }
  auto changes = model.TakePendingChanges();
  ASSERT_TRUE(sync.Rebuild(model, view, &selection, changes ? &*changes : nullptr).has_value());
  EXPECT_TRUE(selection.GetElements().empty());

  sync.Reset();
  EXPECT_FALSE(sync.PresentedOnce());
  EXPECT_FALSE(sync.PresentedScene().has_value());
  EXPECT_TRUE(sync.NeedsRefresh(model));
}

}  // namespace
}  // namespace application::session_test
