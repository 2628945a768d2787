// Tests of the face-fill options as the topology reads them.
#include <gtest/gtest.h>

#include <vector>

#include "model/Model.h"
#include "topology/detail/FaceFillPolicy.h"

namespace model::test {
namespace {

TEST(FaceFillPolicyTest, TheAcceptCallbackIsAskedWithEdgeHandlesOfTheIdsInOrder) {
  Model model;
  std::vector<Edge> seen;
  FaceFill fill{.fill = true,
                .accept =
                    [&](std::span<const Edge> edges) {
                      // The span is only a view, so the handles are copied out to be examined
                      // after the call.
                      seen.assign(edges.begin(), edges.end());
                      // Accepting exactly two edges lets the test see both answers come back
                      // through the policy: true for two ids, false for one.
                      return edges.size() == 2;
                    },
                .fill_from_existing = true};
  const detail::FaceFillPolicy policy = detail::MakeFaceFillPolicy(fill, model.GetState());
  fill.accept = nullptr;  // the policy keeps its own copy

  EXPECT_TRUE(policy.fill_faces);
  EXPECT_TRUE(policy.fill_reused_edges);
  ASSERT_TRUE(policy.accept_loop);
  // The ids are made up, as no edge was added to the model, and they descend so that sorting them
  // would show.
  const std::vector<EntityId> ids{EntityId(7), EntityId(3)};
  EXPECT_TRUE(policy.accept_loop(ids));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].GetId(), EntityId(7));
  EXPECT_EQ(seen[1].GetId(), EntityId(3));
  EXPECT_EQ(seen[0].GetType(), EntityType::kEdge);
  // The handle refers to the state weakly and has to be locked to compare it.
  EXPECT_EQ(seen[0].GetState().lock(), model.GetState());
  EXPECT_FALSE(policy.accept_loop(std::vector<EntityId>{EntityId(1)}));
}

TEST(FaceFillPolicyTest, AnEmptyAcceptStaysEmpty) {
  const detail::FaceFillPolicy policy = detail::MakeFaceFillPolicy(FaceFill{}, {});
  EXPECT_FALSE(policy.fill_faces);
  EXPECT_FALSE(policy.fill_reused_edges);
  // Without a callback the policy must not hold a wrapper around an empty one, so that callers can
  // test whether there is anything to ask.
  EXPECT_FALSE(policy.accept_loop);
}

}  // namespace
}  // namespace model::test
