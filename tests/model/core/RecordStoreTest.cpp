// Tests of the record store: payload kinds, stable chunks, truncation and copies.
#include <gtest/gtest.h>

#include <type_traits>

#include "core/detail/RecordStore.h"

namespace model::detail {
namespace {

// Each type's payload kind is the variant alternative holding that type's record struct.
template <EntityType type, typename Payload>
constexpr bool KindMatches() {
  return std::is_same_v<EntityPayload::Alternative<PayloadKindOfType(type)>, Payload>;
}
static_assert(KindMatches<EntityType::kVertex, VertexRecord>());
static_assert(KindMatches<EntityType::kEdge, EdgeRecord>());
static_assert(KindMatches<EntityType::kCurve, CurveRecord>());
static_assert(KindMatches<EntityType::kArcCurve, ArcCurveRecord>());
static_assert(KindMatches<EntityType::kLoop, LoopRecord>());
static_assert(KindMatches<EntityType::kEdgeUse, EdgeUseRecord>());
static_assert(KindMatches<EntityType::kFace, FaceRecord>());
static_assert(KindMatches<EntityType::kComponentDefinition, ComponentDefinitionRecord>());
static_assert(KindMatches<EntityType::kComponentInstance, ContainerRecord>());
static_assert(KindMatches<EntityType::kGroup, ContainerRecord>());
static_assert(KindMatches<EntityType::kMaterial, MaterialRecord>());
static_assert(KindMatches<EntityType::kGuide, GuideRecord>());
static_assert(KindMatches<EntityType::kText, TextRecord>());
static_assert(KindMatches<EntityType::kLinearDimension, DimensionRecord>());
static_assert(KindMatches<EntityType::kLayer, LayerRecord>());
static_assert(KindMatches<EntityType::kSectionPlane, SectionPlaneRecord>());
static_assert(std::is_same_v<EntityPayload::Alternative<kEmptyPayloadKind>, EmptyPayload>);

EntityRecord VertexAt(double x) {
  return {EntityType::kVertex, false, VertexRecord{{x, 0, 0}}};
}

void AppendVertices(RecordStore& store, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i) store.Append(VertexAt(static_cast<double>(store.Count())));
}

TEST(RecordStore, AppendingNeverMovesRecords) {
  RecordStore store;
  AppendVertices(store, RecordStore::kChunkSize);
  EXPECT_EQ(store.ChunkCount(), 1u);
  const EntityRecord* first = store.Find(EntityId{0});
  const EntityRecord* last_of_chunk = store.Find(EntityId{1023});

  EXPECT_EQ(store.Append(VertexAt(1024)), EntityId{1024});
  EXPECT_EQ(store.ChunkCount(), 2u);
  AppendVertices(store, 5000);
  EXPECT_EQ(store.Find(EntityId{0}), first);
  EXPECT_EQ(store.Find(EntityId{1023}), last_of_chunk);
  EXPECT_EQ(store[EntityId{4321}].payload.Get<VertexRecord>().position.x, 4321.0);
}

TEST(RecordStore, FindMissesOutsideTheStore) {
  RecordStore store;
  AppendVertices(store, 3);
  EXPECT_NE(store.Find(EntityId{2}), nullptr);
  EXPECT_EQ(store.Find(EntityId{3}), nullptr);
  EXPECT_EQ(store.Find(EntityId::None()), nullptr);
}

TEST(RecordStore, TruncateFreesOnlyWholeChunksBeyond) {
  struct Case {
    const char* name;
    uint64_t target;
    uint64_t chunks;
  };
  const Case cases[] = {
      {"middle of the second chunk", 1500, 2},
      {"end of the first chunk", 1024, 1},
      {"first record of the second chunk", 1025, 2},
      {"empty", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordStore store;
    AppendVertices(store, 3000);
    const EntityRecord* kept = store.Find(EntityId{0});
    store.Truncate(c.target);
    EXPECT_EQ(store.Count(), c.target);
    EXPECT_EQ(store.ChunkCount(), c.chunks);
    EXPECT_EQ(store.Find(EntityId{c.target}), nullptr);
    if (c.target > 0) {
      EXPECT_EQ(store.Find(EntityId{0}), kept);
    }
    // The next append reuses the first truncated id.
    EXPECT_EQ(store.Append(VertexAt(-1)), EntityId{c.target});
  }
}

// Records of two types, alternating.
void AppendMixed(RecordStore& store, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i) {
    store.Append(i % 2 == 0 ? VertexAt(static_cast<double>(i)) : EntityRecord{EntityType::kLoop, false, LoopRecord{}});
  }
}

TEST(RecordStore, ADetachedChunkLeavesDeletedRecordsOfTheSameTypes) {
  RecordStore store;
  AppendMixed(store, 2500);
  const EntityRecord before = store[EntityId{1500}];
  RecordStore::FullChunk chunk = store.Detach(1);
  EXPECT_EQ(store.DetachedChunkCount(), 1u);
  for (const uint64_t id : {1024u, 1500u, 1501u, 2047u}) {
    const EntityRecord* record = std::as_const(store).Find(EntityId{id});
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(*record, (EntityRecord{id % 2 == 0 ? EntityType::kVertex : EntityType::kLoop, true, EmptyPayload{}}));
    EXPECT_EQ(store.FindLive(EntityId{id}), nullptr);
  }
  EXPECT_EQ(store.FindLive(EntityId{2048}), store.Find(EntityId{2048})) << "other chunks stay";

  store.Attach(1, std::move(chunk));
  EXPECT_EQ(store.DetachedChunkCount(), 0u);
  EXPECT_EQ(store[EntityId{1500}], before);
}

TEST(RecordStore, ChangingADetachedRecordBringsBackItsChunk) {
  RecordStore store;
  AppendMixed(store, 2500);
  RecordStore::FullChunk chunk = store.Detach(1);
  EntityRecord& changed = store[EntityId{1501}];
  EXPECT_EQ(store.DetachedChunkCount(), 0u);
  EXPECT_EQ(changed, (EntityRecord{EntityType::kLoop, true, EmptyPayload{}}));
  changed.payload = LoopRecord{};
  // Putting the chunk back replaces the records brought back meanwhile.
  store.Attach(1, std::move(chunk));
  EXPECT_EQ(store[EntityId{1501}], (EntityRecord{EntityType::kLoop, false, LoopRecord{}}));
  store.Detach(1);
  store.Truncate(1200);
  EXPECT_EQ(store.Count(), 1200u);
  EXPECT_EQ(store.Find(EntityId{1100})->type, EntityType::kVertex);
}

}  // namespace
}  // namespace model::detail
