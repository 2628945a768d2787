// Tests of copying a drawing context's contents into a new context.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "BuilderShapes.h"
#include "EditTestSupport.h"
#include "ValidModel.h"
#include "core/detail/ModelState.h"
#include "operations/detail/ContextCopy.h"

namespace model::detail {
namespace {

// Translates a source list into the ids of its copies, keeping the order, so comparing the result
// with a copied list also checks order. A source id without a copy makes at() throw, which fails
// the test instead of passing over the gap.
std::vector<EntityId> MappedList(const MemberIds& list, const std::map<EntityId, EntityId>& ids) {
  std::vector<EntityId> mapped;
  for (const EntityId id : list) mapped.push_back(ids.at(id));
  return mapped;
}

// Runs of consecutive sources with gaps between them, a run of one, and sources before, between and after them.
TEST(CopyMapTest, FindsEachSourceAndNothingElse) {
  CopyMap map;
  std::map<uint64_t, uint64_t> expected;
  uint64_t copy = 1000;
  // Copy ids run on across the gaps between sources: 5 maps to 1002, 9 to 1003 and 20 to 1004. A
  // lookup that carried the run 3 to 5 on past its end would wrongly answer 6 with 1003.
  for (const uint64_t source : {3, 4, 5, 9, 20, 21, 22, 23}) {
    map.Add(EntityId(source), EntityId(copy));
    expected[source] = copy++;
  }
  // Probing 0 to 29 covers ids below the first source, inside both gaps and above the last source,
  // 23.
  for (uint64_t source = 0; source < 30; ++source) {
    SCOPED_TRACE(source);
    const std::optional<EntityId> found = map.Find(EntityId(source));
    if (expected.contains(source)) {
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(found->GetValue(), expected[source]);
    } else {
      EXPECT_FALSE(found.has_value());
    }
  }
  EXPECT_FALSE(CopyMap{}.Find(EntityId(3)).has_value());
}

TEST(CopyContextContentsTest, EmptySourceLeavesTheDestinationEmpty) {
  ModelBuilder builder;
  const ComponentDefinition empty = builder.AddComponentDefinition("empty");
  Model model = Model::Adopt(builder.RootEntities().GetState().lock());
  const uint64_t source = model.GetState()->entities[empty.GetId()].payload.Get<ComponentDefinitionRecord>().context;
  uint64_t destination = 0;
  std::map<EntityId, EntityId> ids;
  // Both results are captured by reference because they are checked after the edit is committed.
  // The destination context has to be added first, since the copy is given its id.
  test::CommitEdit(model, "copy", [&](MutationWriter& writer) {
    destination = writer.AddContext();
    ids = CopyContextContents(*model.GetState(), writer, source, destination);
  });
  EXPECT_TRUE(ids.empty());
  EXPECT_EQ(model.GetState()->contexts[destination], ContextContents{});
}

// Builds one root context with a face with a hole, a loose edge on a curve, a group and a guide,
// so that references between records can be followed from copy to copy.
TEST(CopyContextContentsTest, CopiesReferToCopiesAndSharedItemsStayShared) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  const Material red = builder.AddMaterial("red", Color{1, 0, 0, 1});
  const Face holed = test::AddPolygonFace(builder, root, {test::Square(0, 0, 4), test::Square(1, 1, 1)}, red);
  const Vertex a = builder.AddVertex(root, {10, 0, 0});
  const Edge loose = builder.AddEdge(root, a, builder.AddVertex(root, {11, 0, 0}), red, true, false, false);
  const std::vector<Edge> curve_edges = {loose};
  builder.AddCurve(root, curve_edges);
  const ComponentDefinition inner = builder.AddComponentDefinition("inner");
  const Group group = builder.AddGroup(root, "g", inner, cgmath::Affine3<double>(), std::nullopt, false);
  builder.AddGuide(root, {0, 0, 5}, {0, 0, 1}, false);
  Model model = Model::Adopt(root.GetState().lock());
  // This is a reference to the live state, so the reads after the commit see the copies. The
  // snapshot has to be taken before the edit to keep the old records for comparison.
  const ModelState& state = *model.GetState();
  const test::StateSnapshot before = test::Snapshot(state);

  uint64_t destination = 0;
  std::map<EntityId, EntityId> ids;
  test::CommitEdit(model, "copy", [&](MutationWriter& writer) {
    destination = writer.AddContext();
    ids = CopyContextContents(state, writer, 0, destination);
  });

  // New ids follow the old ones and start after every record that existed.
  EntityId next(before.records.size());
  // The map iterates in ascending order of old id, so stepping by one checks both order and
  // density. With 40 records before the edit, the lowest source must map to 40 and the next one to
  // 41.
  for (const auto& [old_id, new_id] : ids) {
    EXPECT_EQ(new_id, next) << old_id.GetValue();
    next = EntityId(next.GetValue() + 1);
  }
  const ContextContents& copied = state.contexts[destination];
  for (const ContextListEntry& entry : kContextLists) {
    const MemberIds& list = copied.*entry.member;
    EXPECT_EQ(std::vector<EntityId>(list.begin(), list.end()), MappedList(state.contexts[0].*entry.member, ids))
        << static_cast<int>(entry.list);
  }

  const auto payload = [&](EntityId id) -> const EntityPayload& { return state.entities[id].payload; };
  const FaceRecord& face = payload(ids.at(holed.GetId())).Get<FaceRecord>();
  ASSERT_EQ(face.loops.size(), 2u);
  // Materials are shared: the copied face names the same material id as its source.
  EXPECT_EQ(face.attributes->material, red.GetId());
  for (const EntityId loop : face.loops) {
    const LoopRecord& loop_record = payload(loop).Get<LoopRecord>();
    EXPECT_EQ(loop_record.face, ids.at(holed.GetId()));
    for (const EntityId use : loop_record.edge_uses) {
      const EdgeUseRecord& use_record = payload(use).Get<EdgeUseRecord>();
      EXPECT_EQ(use_record.loop, loop);
      EXPECT_EQ(use_record.face, ids.at(holed.GetId()));
      // An edge use must lead to an edge of the new context, not back to the source's edge; the
      // same goes for that edge's two vertices.
      EXPECT_TRUE(copied.edges.Contains(use_record.edge));
      const EdgeRecord& edge = payload(use_record.edge).Get<EdgeRecord>();
      EXPECT_TRUE(copied.vertices.Contains(edge.start));
      EXPECT_TRUE(copied.vertices.Contains(edge.end));
    }
  }
  const EdgeRecord& loose_copy = payload(ids.at(loose.GetId())).Get<EdgeRecord>();
  EXPECT_EQ(loose_copy.attributes->material, red.GetId());
  EXPECT_EQ(loose_copy.start, ids.at(a.GetId()));
  ASSERT_TRUE(loose_copy.curve.has_value());
  EXPECT_TRUE(copied.curves.Contains(*loose_copy.curve));
  // Edge and curve refer to each other, so both directions must be remapped to the copies.
  EXPECT_EQ(payload(*loose_copy.curve).Get<CurveRecord>().edges, std::vector<EntityId>{ids.at(loose.GetId())});
  // The copied group still places the original definition, which is not duplicated.
  EXPECT_EQ(payload(ids.at(group.GetId())).Get<ContainerRecord>().definition, inner.GetId());

  // The source records are untouched.
  for (size_t id = 0; id < before.records.size(); ++id) EXPECT_EQ(state.entities[EntityId(id)], before.records[id]);
  EXPECT_EQ(state.contexts[0], before.contexts[0]);
}

}  // namespace
}  // namespace model::detail
