// Tests of the record store: payload kinds, stable chunks, truncation, room made ahead and copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <type_traits>
#include <vector>

#include "core/detail/RecordStore.h"

namespace model::detail {
namespace {

// Each type's payload kind is the variant alternative holding that type's record struct.
template <EntityType type, typename Payload>
constexpr bool KindMatches() {
  // The kind is a template argument, so the mapping is checked at compile time: a payload type
  // that doesn't match stops the build instead of failing a test.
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
// Instances and groups share one record struct, so the payload alone doesn't tell them apart; the
// record's type does.
static_assert(KindMatches<EntityType::kComponentInstance, ContainerRecord>());
static_assert(KindMatches<EntityType::kGroup, ContainerRecord>());
static_assert(KindMatches<EntityType::kMaterial, MaterialRecord>());
static_assert(KindMatches<EntityType::kGuide, GuideRecord>());
static_assert(KindMatches<EntityType::kText, TextRecord>());
static_assert(KindMatches<EntityType::kLinearDimension, DimensionRecord>());
static_assert(KindMatches<EntityType::kLayer, LayerRecord>());
static_assert(KindMatches<EntityType::kSectionPlane, SectionPlaneRecord>());
// No entity type maps to this kind in the list above. It is what a record holds once its contents
// are gone, as the detached chunk tests show.
static_assert(std::is_same_v<EntityPayload::Alternative<kEmptyPayloadKind>, EmptyPayload>);

// Builds a live record, the `false` being its deleted flag, with x as a mark by which a test
// recognizes it later.
EntityRecord VertexAt(double x) {
  return {EntityType::kVertex, false, VertexRecord{{x, 0, 0}}};
}

// Count() is read before Append adds the record, so x equals the id the record gets: in a store of
// 1500 records the next one takes id 1500 and x 1500. The tests rely on this to tell whether an id
// still leads to its own record.
void AppendVertices(RecordStore& store, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i) store.Append(VertexAt(static_cast<double>(store.Count())));
}

TEST(RecordStore, AppendingNeverMovesRecords) {
  RecordStore store;
  AppendVertices(store, RecordStore::kChunkSize);
  EXPECT_EQ(store.ChunkCount(), 1u);
  // Both ends of the full first chunk are remembered by address; comparing these pointers after
  // later growth shows that nothing was moved.
  const EntityRecord* first = store.Find(EntityId{0});
  const EntityRecord* last_of_chunk = store.Find(EntityId{1023});

  // The first chunk is exactly full, so this single record has to open the second one.
  EXPECT_EQ(store.Append(VertexAt(1024)), EntityId{1024});
  EXPECT_EQ(store.ChunkCount(), 2u);
  AppendVertices(store, 5000);
  EXPECT_EQ(store.Find(EntityId{0}), first);
  EXPECT_EQ(store.Find(EntityId{1023}), last_of_chunk);
  // The store now holds 1024 + 1 + 5000 = 6025 records, and id 4321 lies in the fifth chunk (4321
  // / 1024 = 4), so lookup across several chunks is covered too.
  EXPECT_EQ(store[EntityId{4321}].payload.Get<VertexRecord>().position.x, 4321.0);
}

TEST(RecordStore, FindMissesOutsideTheStore) {
  RecordStore store;
  AppendVertices(store, 3);
  EXPECT_NE(store.Find(EntityId{2}), nullptr);
  // Ids run from 0 to Count() - 1, so the id equal to the count is the first one that must miss.
  EXPECT_EQ(store.Find(EntityId{3}), nullptr);
  EXPECT_EQ(store.Find(EntityId::None()), nullptr);
}

TEST(RecordStore, TruncateFreesOnlyWholeChunksBeyond) {
  struct Case {
    const char* name;
    uint64_t target;
    uint64_t chunks;
  };
  // The 3000 records fill two chunks and part of a third. What stays is the target divided by
  // 1024, rounded up: 1025 records still need two chunks, 1024 just one.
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
    // With target 0 the first record is gone as well, so there is no address left to compare.
    if (c.target > 0) {
      EXPECT_EQ(store.Find(EntityId{0}), kept);
    }
    // The next append reuses the first truncated id.
    EXPECT_EQ(store.Append(VertexAt(-1)), EntityId{c.target});
  }
}

// Room made ahead changes no record and no id: the next appends land in its chunks, and what they leave of it goes
// with the release.
TEST(RecordStore, RoomMadeAheadTakesTheNextRecordsAndTheRestGoesWithTheRelease) {
  struct Case {
    const char* name;
    uint64_t before;    // records in the store when the room is made
    uint64_t room;      // records the room is made for
    uint64_t made;      // chunks of fresh memory the room makes
    uint64_t appended;  // records appended after
  };
  // `made` is the chunks needed for before + room less those already there, both rounded up: 1500
  // + 2000 = 3500 records need 4 chunks, 2 exist, so 2 are made. For 100 + 900 the existing chunk
  // suffices and none is made.
  const Case cases[] = {
      {"empty store", 0, 3000, 3, 2000},
      {"inside a chunk", 1500, 2000, 2, 2100},
      {"at a chunk's end", 1024, 1024, 1, 1024},
      {"within the last chunk", 100, 900, 0, 900},
      {"more appended than the room", 10, 2000, 1, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordStore store;
    AppendVertices(store, c.before);
    const EntityRecord* first = store.Find(EntityId{0});
    // The argument is the total count the store should have room for, not the number of records to
    // add.
    const std::vector<std::span<std::byte>> stretches = store.MakeRoomAhead(c.before + c.room);
    EXPECT_EQ(store.Count(), c.before);
    EXPECT_EQ(store.Find(EntityId{c.before}), nullptr);
    size_t bytes = 0;
    for (const std::span<std::byte> stretch : stretches) bytes += stretch.size();
    EXPECT_EQ(bytes, c.made * sizeof(RecordStore::Chunk));

    AppendVertices(store, c.appended);
    if (c.before > 0) {
      EXPECT_EQ(store.Find(EntityId{0}), first);
    }
    // True when the whole record, not just its first byte, lies inside one of the stretches.
    const auto in_room = [&](const EntityRecord* record) {
      const auto* at = reinterpret_cast<const std::byte*>(record);
      return std::ranges::any_of(stretches, [&](std::span<std::byte> stretch) {
        return at >= stretch.data() && at + sizeof(EntityRecord) <= stretch.data() + stretch.size();
      });
    };
    // Every record appended into a chunk the room made lies in its memory.
    const uint64_t first_made = (c.before + RecordStore::kChunkSize - 1) / RecordStore::kChunkSize;
    // Chunks from first_made up to, but not including, end_made are the new ones. With 1500
    // records before, that is 2 and 3: ids 1500 to 2047 go into the old chunk 1 and are skipped
    // below. With 10 before and room for 2000, only chunk 1 is new, and ids from 2048 on lie past
    // the room.
    const uint64_t end_made = first_made + c.made;
    for (uint64_t id = c.before; id < c.before + c.appended; ++id) {
      const uint64_t chunk = id / RecordStore::kChunkSize;
      if (chunk < first_made || chunk >= end_made) continue;
      ASSERT_TRUE(in_room(store.Find(EntityId{id}))) << id;
      EXPECT_EQ(store[EntityId{id}].payload.Get<VertexRecord>().position.x, static_cast<double>(id));
    }
    const uint64_t count = c.before + c.appended;
    store.ReleaseRoom();
    EXPECT_EQ(store.Count(), count);
    // Only chunks holding records remain: the empty store got 3 chunks, but its 2000 records use
    // 2, so the third goes.
    EXPECT_EQ(store.ChunkCount(), (count + RecordStore::kChunkSize - 1) / RecordStore::kChunkSize);
    // Appending must still work after the release, even at a count of 2048, where the last chunk
    // is full and a new one is needed.
    EXPECT_EQ(store.Append(VertexAt(-1)), EntityId{count});
  }
}

// Records of two types, alternating.
void AppendMixed(RecordStore& store, uint64_t count) {
  // Even ids become vertices and odd ids loops, provided the store is empty at the call; the tests
  // below derive the expected type from the id's parity.
  for (uint64_t i = 0; i < count; ++i) {
    store.Append(i % 2 == 0 ? VertexAt(static_cast<double>(i)) : EntityRecord{EntityType::kLoop, false, LoopRecord{}});
  }
}

TEST(RecordStore, ADetachedChunkLeavesDeletedRecordsOfTheSameTypes) {
  RecordStore store;
  AppendMixed(store, 2500);
  // This is a copy, not a reference, because the record in the store loses its payload when its
  // chunk is detached.
  const EntityRecord before = store[EntityId{1500}];
  // Chunk 1 holds ids 1024 to 2047. The caller owns the detached contents until they are moved
  // back by Attach.
  RecordStore::FullChunk chunk = store.Detach(1);
  EXPECT_EQ(store.DetachedChunkCount(), 1u);
  // The first and last ids of the chunk and a neighbouring pair inside it, so both types and both
  // edges are covered.
  for (const uint64_t id : {1024u, 1500u, 1501u, 2047u}) {
    // Reading goes through a const store, since non-const access with store[] brings a detached
    // chunk back, as the next test shows.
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
  // Access through the non-const operator is enough to end the detachment, before anything is
  // written. The record comes back as a deleted one, without its old payload.
  EntityRecord& changed = store[EntityId{1501}];
  EXPECT_EQ(store.DetachedChunkCount(), 0u);
  EXPECT_EQ(changed, (EntityRecord{EntityType::kLoop, true, EmptyPayload{}}));
  changed.payload = LoopRecord{};
  // Putting the chunk back replaces the records brought back meanwhile.
  store.Attach(1, std::move(chunk));
  EXPECT_EQ(store[EntityId{1501}], (EntityRecord{EntityType::kLoop, false, LoopRecord{}}));
  // The returned contents are dropped at once, so the truncation that follows cuts through a chunk
  // whose records nobody holds any more.
  store.Detach(1);
  store.Truncate(1200);
  EXPECT_EQ(store.Count(), 1200u);
  // The type outlives the payload: id 1100 is even, so it still reads as a vertex.
  EXPECT_EQ(store.Find(EntityId{1100})->type, EntityType::kVertex);
}

// A store whose records were copied elsewhere gives its chunks back one at a time: the released ids find nothing,
// the other records stay, the store still ends cleanly, and the next chunk made takes the released memory.
TEST(RecordStore, AReleasedChunkFindsNothingAndItsMemoryGoesToTheNextChunk) {
  RecordStore store;
  AppendMixed(store, 3000);
  // Id 1024 is the first record of chunk 1, so this is where the chunk's records begin. After the
  // release the pointer is only compared, never read through.
  const EntityRecord* released_memory = store.Find(EntityId{1024});
  store.ReleaseChunk(1);
  for (const uint64_t id : {1024u, 1500u, 2047u}) EXPECT_EQ(store.Find(EntityId{id}), nullptr) << id;
  EXPECT_EQ(store.FindLive(EntityId{1023}), store.Find(EntityId{1023}));
  EXPECT_EQ(*store.Find(EntityId{2048}), VertexAt(2048));
  // A released chunk differs from a detached one: its ids find nothing at all, not even deleted
  // records, and it isn't counted here.
  EXPECT_EQ(store.DetachedChunkCount(), 0u);

  RecordStore next;
  AppendVertices(next, 1);
  // The memory passes from one store to another, so an old pointer into a released chunk may point
  // at another store's records.
  EXPECT_EQ(next.Find(EntityId{0}), released_memory);
  store.Truncate(1500);
  EXPECT_EQ(store.Count(), 1500u);
  // Id 1200 is below the count of 1500 and still finds nothing, so after a release an id below
  // Count() is no promise of a record.
  EXPECT_EQ(store.Find(EntityId{1200}), nullptr);
}

}  // namespace
}  // namespace model::detail
