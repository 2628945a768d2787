// Tests of the copies a paste makes of group contents: plain geometry in one run of new records, anything else
// record by record, both giving the same geometry; large contents, other models, undo and rollback.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "BuilderShapes.h"
#include "EditTestSupport.h"
#include "ValidModel.h"
#include "core/detail/DerivedData.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/RecordStore.h"
#include "edits/detail/EntitySnapshotData.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/DrawingElement.h"
#include "model/EntitySnapshot.h"
#include "model/Group.h"
#include "model/ModelBuilder.h"
#include "model/ModelMemory.h"
#include "model/PasteUse.h"
#include "model/RecordRoom.h"
#include "model/ValueChecks.h"

namespace model::snapshot_bulk_copy_test {

using test::P3;
using Affine = cgmath::Affine3<double>;
using PasteResult = std::expected<std::vector<DrawingElement>, ModelError>;

const Affine kAside = Affine::Translation({100, 0, 0});

// What a group's contents may hold besides plain geometry.
enum class Extra { kNone, kGuide, kText, kDimension, kSectionPlane, kGroup, kInstance };

// A group in the root whose definition holds a red square face with a curve over two of its edges, one edge on
// the layer "Walls", and `extra`.
struct GroupedSquare {
  Model model;
  Group group;
  ComponentInstance instance;  // of the definition "Part", which `extra` may nest; in the root
};

GroupedSquare MakeGroupedSquare(Extra extra) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  const Material red = builder.AddMaterial("Red", Color{1, 0, 0, 1});
  const Layer walls = builder.AddLayer("Walls", Color{0, 0, 1, 1}, true);
  const ComponentDefinition part = builder.AddComponentDefinition("Part");
  const Entities part_contents = part.GetEntities();
  builder.AddEdge(part_contents, builder.AddVertex(part_contents, {0, 0, 5}),
                  builder.AddVertex(part_contents, {1, 0, 5}), std::nullopt, false, false, false);

  const ComponentDefinition grouped = builder.AddComponentDefinition("Grouped");
  const Entities inside = grouped.GetEntities();
  std::vector<Vertex> corners;
  for (const P3& p : test::Square(0, 0, 2)) corners.push_back(builder.AddVertex(inside, p));
  std::vector<Edge> edges;
  std::vector<EdgeUse> uses;
  for (size_t i = 0; i < corners.size(); ++i) {
    edges.push_back(
        builder.AddEdge(inside, corners[i], corners[(i + 1) % corners.size()], std::nullopt, false, false, false));
    uses.push_back(builder.AddEdgeUse(inside, edges.back(), false));
  }
  EXPECT_TRUE(builder.SetElementLayer(edges[2], walls).has_value());
  builder.AddCurve(inside, std::span(edges).first(2));
  const Loop loop = builder.AddLoop(inside, uses);
  builder.AddFace(inside, std::span(&loop, 1), red, false, std::nullopt);
  switch (extra) {
    case Extra::kNone:
      break;
    case Extra::kGuide:
      builder.AddGuide(inside, {1, 1, 1}, {0, 0, 1}, false);
      break;
    case Extra::kText:
      builder.AddText(inside, "Note", {1, 1, 0}, {0, 0, 1}, std::nullopt, false, TextStyle{});
      break;
    case Extra::kDimension:
      builder.AddLinearDimension(inside, {0, 0, 0}, {2, 0, 0}, {0, -1, 0}, "", false);
      break;
    case Extra::kSectionPlane:
      builder.AddSectionPlane(inside, {0, 0, 1}, {0, 0, 1}, "Cut", "A", true, false);
      break;
    case Extra::kGroup:
      builder.AddGroup(inside, "Nested", part, Affine::Translation({0, 0, 1}), std::nullopt, false);
      break;
    case Extra::kInstance:
      builder.AddComponentInstance(inside, "Nested", part, Affine::Translation({0, 0, 1}), std::nullopt, false);
      break;
  }
  const Group group = builder.AddGroup(root, "Square", grouped, Affine(), std::nullopt, false);
  const ComponentInstance instance =
      builder.AddComponentInstance(root, "Part", part, Affine::Translation({5, 0, 0}), std::nullopt, false);
  auto model = builder.Build();
  EXPECT_TRUE(model.has_value()) << (model ? "" : model.error().message);
  return {std::move(*model), group, instance};
}

EntitySnapshot CaptureFrom(const Model& model, const std::vector<DrawingElement>& selection) {
  auto snapshot = EntitySnapshot::Capture(model.GetRootEntities(), selection);
  EXPECT_TRUE(snapshot.has_value()) << snapshot.error().message;
  return *snapshot;
}

// Pastes into the root of `into` in an operation of its own, commits and checks the model.
PasteResult PasteInto(Model& into, const EntitySnapshot& snapshot, const Affine& transformation = kAside) {
  auto operation = into.BeginOperation("Paste");
  EXPECT_TRUE(operation.has_value());
  PasteResult result = into.GetRootEntities().PasteEntities(*operation, snapshot, transformation);
  EXPECT_TRUE(operation->Commit().has_value());
  test::ExpectValidModel(into);
  return result;
}

uint64_t ContentsOf(const Model& model, const DrawingElement& container) {
  const detail::ModelState& state = *model.GetState();
  const EntityId definition = state.entities[container.GetId()].payload.Get<detail::ContainerRecord>().definition;
  return state.entities[definition].payload.Get<detail::ComponentDefinitionRecord>().context;
}

// The geometry lists of a context, in the order the canonical form numbers them.
std::vector<const detail::MemberIds*> GeometryLists(const detail::ContextContents& contents) {
  return {&contents.vertices, &contents.edges, &contents.curves, &contents.edge_uses, &contents.loops, &contents.faces};
}

// The geometry of a context with every reference to its own geometry replaced by the list and position of the
// record it names, so that two copies of the same contents compare equal whatever ids they got. Materials and
// layers keep their ids.
std::vector<detail::EntityRecord> CanonicalGeometry(const detail::ModelState& state, uint64_t context) {
  const std::vector<const detail::MemberIds*> lists = GeometryLists(state.contexts[context]);
  std::map<EntityId, EntityId> canonical;
  for (size_t list = 0; list < lists.size(); ++list) {
    uint64_t position = 0;
    for (const EntityId id : *lists[list]) canonical.emplace(id, EntityId(list * 1'000'000 + position++));
  }
  const auto map = [&](EntityId id) {
    const auto found = canonical.find(id);
    return found == canonical.end() ? EntityId(999'999'999) : found->second;
  };
  std::vector<detail::EntityRecord> records;
  for (const detail::MemberIds* list : lists) {
    for (const EntityId id : *list) {
      detail::EntityRecord record = state.entities[id];
      detail::EntityPayload& payload = record.payload;
      switch (record.type) {
        case EntityType::kEdge: {
          auto& edge = payload.Get<detail::EdgeRecord>();
          edge.start = map(edge.start);
          edge.end = map(edge.end);
          if (edge.curve) edge.curve = map(*edge.curve);
          break;
        }
        case EntityType::kCurve:
          for (EntityId& edge : payload.Get<detail::CurveRecord>().edges) edge = map(edge);
          break;
        case EntityType::kEdgeUse: {
          auto& use = payload.Get<detail::EdgeUseRecord>();
          use.edge = map(use.edge);
          use.loop = map(use.loop);
          use.face = map(use.face);
          break;
        }
        case EntityType::kLoop: {
          auto& loop = payload.Get<detail::LoopRecord>();
          loop.face = map(loop.face);
          for (EntityId& use : loop.edge_uses) use = map(use);
          break;
        }
        case EntityType::kFace:
          for (EntityId& loop : payload.Get<detail::FaceRecord>().loops) loop = map(loop);
          break;
        default:
          break;
      }
      records.push_back(std::move(record));
    }
  }
  return records;
}

// The geometry ids of a context, ascending.
std::vector<EntityId> GeometryIds(const detail::ModelState& state, uint64_t context) {
  std::vector<EntityId> ids;
  for (const detail::MemberIds* list : GeometryLists(state.contexts[context]))
    ids.insert(ids.end(), list->begin(), list->end());
  std::ranges::sort(ids);
  return ids;
}

TEST(SnapshotDefinitionCopy, GroupContentsAreCopiedWithTheirGeometryIntactWhateverElseTheyHold) {
  const struct {
    std::string name;
    Extra extra;
    size_t annotations;  // guides and annotations of the copy
  } rows[] = {
      {"plain geometry", Extra::kNone, 0},
      {"a guide", Extra::kGuide, 1},
      {"a text", Extra::kText, 1},
      {"a dimension", Extra::kDimension, 1},
      {"a section plane", Extra::kSectionPlane, 1},
      {"a nested group", Extra::kGroup, 0},
      {"a nested instance", Extra::kInstance, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    GroupedSquare scene = MakeGroupedSquare(row.extra);
    const detail::ModelState& state = *scene.model.GetState();
    const PasteResult pasted = PasteInto(scene.model, CaptureFrom(scene.model, {scene.group}));
    ASSERT_TRUE(pasted.has_value()) << pasted.error().message;
    const uint64_t source = ContentsOf(scene.model, scene.group);
    const uint64_t copy = ContentsOf(scene.model, (*pasted)[0]);
    ASSERT_NE(copy, source);
    EXPECT_EQ(CanonicalGeometry(state, copy), CanonicalGeometry(state, source));
    const detail::ContextContents& copied = state.contexts[copy];
    EXPECT_EQ(copied.guides.size() + copied.annotations.size(), row.annotations);
    EXPECT_EQ(copied.groups.size() + copied.instances.size(),
              state.contexts[source].groups.size() + state.contexts[source].instances.size());
  }
}

TEST(SnapshotDefinitionCopy, PlainGeometryGetsOneRunOfIdsInTheOrderOfTheSource) {
  GroupedSquare scene = MakeGroupedSquare(Extra::kNone);
  const detail::ModelState& state = *scene.model.GetState();
  const PasteResult pasted = PasteInto(scene.model, CaptureFrom(scene.model, {scene.group}));
  ASSERT_TRUE(pasted.has_value()) << pasted.error().message;
  const std::vector<EntityId> source = GeometryIds(state, ContentsOf(scene.model, scene.group));
  const std::vector<EntityId> copy = GeometryIds(state, ContentsOf(scene.model, (*pasted)[0]));
  ASSERT_EQ(copy.size(), source.size());
  for (size_t j = 0; j < copy.size(); ++j) {
    EXPECT_EQ(copy[j].GetValue(), copy[0].GetValue() + j);
    EXPECT_EQ(state.entities[copy[j]].type, state.entities[source[j]].type) << "position " << j;
  }
}

// The capture plans the copy of contents with consecutive ids once: plain geometry gets its members' kinds in order
// and the material and layer they name, anything else no plan, which a paste then copies record by record.
TEST(SnapshotDefinitionCopy, TheCapturePlansTheOneRunCopyOfPlainContentsOnly) {
  const struct {
    std::string name;
    Extra extra;
    bool planned;
  } rows[] = {
      {"plain geometry", Extra::kNone, true},
      {"a guide", Extra::kGuide, false},
      {"a nested group", Extra::kGroup, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    GroupedSquare scene = MakeGroupedSquare(row.extra);
    const detail::ModelState& state = *scene.model.GetState();
    const EntitySnapshot snapshot = CaptureFrom(scene.model, {scene.group});
    const EntitySnapshot::Data& data = snapshot.GetData();
    const uint64_t source = ContentsOf(scene.model, scene.group);
    const std::vector<EntityId>& members = data.contexts.at(source);
    ASSERT_TRUE(detail::AreConsecutive(members));
    const auto plan = data.bulk_plans.find(source);
    ASSERT_NE(plan, data.bulk_plans.end());
    ASSERT_EQ(plan->second.has_value(), row.planned);
    if (row.planned) {
      std::vector<EntityType> kinds;
      for (const EntityId member : members) kinds.push_back(state.entities[member].type);
      EXPECT_EQ(plan->second->kinds, kinds);
      EXPECT_EQ(plan->second->materials, std::vector<EntityId>{state.materials.front()});
      EXPECT_EQ(plan->second->layers, std::vector<EntityId>{state.layers.back()});
    }
  }
}

// Above 65,535 members the copy runs on several threads; into another model its material and layer are made there.
TEST(SnapshotDefinitionCopy, LargeContentsCopyIntoAnotherModelWithTheirMaterialAndLayer) {
  ModelBuilder builder;
  const Material red = builder.AddMaterial("Red", Color{1, 0, 0, 1});
  const Layer walls = builder.AddLayer("Walls", Color{0, 0, 1, 1}, true);
  const ComponentDefinition grid = builder.AddComponentDefinition("Grid");
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 100; ++x) {
      const Face face = test::AddPolygonFace(builder, grid.GetEntities(), {test::Square(2.0 * x, 2.0 * y, 1)}, red);
      if (x == 0) {
        EXPECT_TRUE(builder.SetElementLayer(face, walls).has_value());
      }
    }
  }
  const Group group = builder.AddGroup(builder.RootEntities(), "Grid", grid, Affine(), std::nullopt, false);
  auto source = builder.Build();
  ASSERT_TRUE(source.has_value()) << source.error().message;
  Model other;
  const PasteResult pasted = PasteInto(other, CaptureFrom(*source, {group}));
  ASSERT_TRUE(pasted.has_value()) << pasted.error().message;

  const detail::ModelState& destination = *other.GetState();
  ASSERT_EQ(destination.materials.size(), 1u);
  ASSERT_EQ(destination.layers.size(), 1u);
  const uint64_t copy = ContentsOf(other, (*pasted)[0]);
  std::vector<detail::EntityRecord> expected = CanonicalGeometry(*source->GetState(), ContentsOf(*source, group));
  const EntityId source_layer = walls.GetId();
  const EntityId copied_layer = destination.layers.back();
  for (detail::EntityRecord& record : expected) {
    if (record.type != EntityType::kFace) continue;
    auto& face = record.payload.Get<detail::FaceRecord>();
    face.attributes.Set(&detail::FaceAttributes::material, destination.materials.front());
    if (face.attributes->layer == source_layer) face.attributes.Set(&detail::FaceAttributes::layer, copied_layer);
  }
  EXPECT_GT(expected.size(), 65535u);
  EXPECT_EQ(CanonicalGeometry(destination, copy), expected);
}

// A group of `cells` unit squares side by side; 3000 of them make a room large enough to be mapped on a thread.
Model GridInAGroup(int cells) {
  ModelBuilder builder;
  const ComponentDefinition grid = builder.AddComponentDefinition("Grid");
  for (int x = 0; x < cells; ++x) test::AddPolygonFace(builder, grid.GetEntities(), {test::Square(2.0 * x, 0, 1)});
  builder.AddGroup(builder.RootEntities(), "Grid", grid, Affine(), std::nullopt, false);
  auto built = builder.Build();
  EXPECT_TRUE(built.has_value()) << built.error().message;
  return std::move(*built);
}

// Room made ahead for a paste is only memory: the paste makes the same records with or without it, undo takes it
// back, and whatever the room was not used for goes with it, also when the paste never comes or the model goes first.
TEST(SnapshotDefinitionCopy, RoomMadeAheadChangesNothingAPasteMakes) {
  const Model source = GridInAGroup(3000);
  const EntitySnapshot snapshot = CaptureFrom(source, source.GetRootEntities().GetElements());
  const auto whole_chunks = [](const Model& model) {
    const detail::RecordStore& store = model.GetState()->entities;
    return store.ChunkCount() ==
           (store.Count() + detail::RecordStore::kChunkSize - 1) / detail::RecordStore::kChunkSize;
  };

  Model without;
  ASSERT_TRUE(PasteInto(without, snapshot).has_value());
  Model with;
  const test::StateSnapshot empty = test::Snapshot(*with.GetState());
  {
    const RecordRoom room = snapshot.MakeRoomToPaste(with.GetRootEntities());
    EXPECT_GT(with.GetState()->entities.ChunkCount(), 2u) << "the room makes the paste's chunks";
    EXPECT_EQ(test::FirstDifference(test::Snapshot(*with.GetState()), empty), "");
    ASSERT_TRUE(PasteInto(with, snapshot).has_value());
  }
  EXPECT_EQ(test::FirstDifference(test::Snapshot(*with.GetState()), test::Snapshot(*without.GetState())), "");
  EXPECT_TRUE(whole_chunks(with));
  ASSERT_TRUE(with.Undo().has_value());
  ASSERT_TRUE(without.Undo().has_value());
  EXPECT_EQ(test::FirstDifference(test::Snapshot(*with.GetState()), test::Snapshot(*without.GetState())), "");
  EXPECT_TRUE(with.GetRootEntities().GetElements().empty());

  Model unused;
  const uint64_t chunks = unused.GetState()->entities.ChunkCount();
  { const RecordRoom room = snapshot.MakeRoomToPaste(unused.GetRootEntities()); }
  EXPECT_EQ(unused.GetState()->entities.ChunkCount(), chunks);

  std::optional<Model> gone(std::in_place);
  const RecordRoom outliving = snapshot.MakeRoomToPaste(gone->GetRootEntities());
  gone.reset();
}

// The snapshot of a grid in a group taken out of its model, as an import's is.
EntitySnapshot TakenGridInAGroup(int cells) {
  Model source = GridInAGroup(cells);
  const std::vector<DrawingElement> placed = source.GetRootEntities().GetElements();
  auto collection = EntitySnapshot::CollectForTaking(source, placed);
  EXPECT_TRUE(collection.has_value()) << collection.error().message;
  auto taken = EntitySnapshot::CaptureTaking(std::move(source), std::move(*collection));
  EXPECT_TRUE(taken.has_value()) << taken.error().message;
  return std::move(*taken);
}

// A snapshot placed once, as an import's is, gives back the captured records of a large definition as its last
// paste copies them: the model is the one a repeatable paste makes, through undo and redo, and the records are not
// held twice; the snapshot is spent after, its previews empty and another paste refused, while what the paste
// remembered still reads.
TEST(SnapshotDefinitionCopy, ALastPasteGivesTheCapturedRecordsBackAndMakesTheSameModel) {
  // Over a wave of chunks of records, so that later waves reuse what the first ones gave back.
  constexpr int kCells = 20000;
  std::optional<EntitySnapshot> repeatable = TakenGridInAGroup(kCells);
  std::optional<EntitySnapshot> last = TakenGridInAGroup(kCells);
  ASSERT_TRUE(last->GetData().records.TakenWhole());
  const uint64_t record_bytes = last->GetData().records.size() * sizeof(detail::EntityRecord);
  ASSERT_GT(last->GetData().records.size(), detail::CopiedSource::kWaveChunks * detail::RecordStore::kChunkSize);
  {
    // The room made ahead of a last paste leaves out the records the paste gives back, but its first wave's.
    Model aimed;
    const RecordRoom room = last->MakeRoomToPaste(aimed.GetRootEntities(), PasteUse::kLast);
    EXPECT_LE(aimed.GetState()->entities.ChunkCount(), detail::CopiedSource::kWaveChunks + 2);
  }

  const auto paste = [](Model& into, const EntitySnapshot& snapshot, PasteUse use) {
    auto operation = into.BeginOperation("Paste");
    ASSERT_TRUE(operation.has_value());
    const PasteResult result = into.GetRootEntities().PasteEntities(*operation, snapshot, kAside, use);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    ASSERT_TRUE(operation->Commit().has_value());
  };
  Model copied;
  Model spent;
  ASSERT_NO_FATAL_FAILURE(paste(copied, *repeatable, PasteUse::kRepeatable));
  ASSERT_NO_FATAL_FAILURE(paste(spent, *last, PasteUse::kLast));
  test::ExpectValidModel(spent);
  EXPECT_EQ(test::FirstDifference(test::Snapshot(*spent.GetState()), test::Snapshot(*copied.GetState())), "");

  EXPECT_FALSE(repeatable->IsSpent());
  EXPECT_TRUE(last->IsSpent());
  EXPECT_EQ(last->GetPastedContexts(spent).size(), 1u);
  EXPECT_TRUE(last->GetPreviewPoints(spent.GetRootEntities(), Affine()).empty());
  EXPECT_FALSE(last->HasPreviewGeometry(spent.GetRootEntities()));
  {
    auto operation = spent.BeginOperation("Paste again");
    ASSERT_TRUE(operation.has_value());
    const PasteResult again = spent.GetRootEntities().PasteEntities(*operation, *last, kAside);
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().code, ModelError::kInvalidState);
  }

  for (Model* model : {&spent, &copied}) ASSERT_TRUE(model->Undo().has_value());
  EXPECT_EQ(test::FirstDifference(test::Snapshot(*spent.GetState()), test::Snapshot(*copied.GetState())), "");
  for (Model* model : {&spent, &copied}) ASSERT_TRUE(model->Redo().has_value());
  EXPECT_EQ(test::FirstDifference(test::Snapshot(*spent.GetState()), test::Snapshot(*copied.GetState())), "");

  // What a snapshot still holds goes when it does: the spent one gave its records back already.
  const auto freed = [](std::optional<EntitySnapshot>& snapshot) {
    const uint64_t before = RegionBytesInUse();
    snapshot.reset();
    return before - RegionBytesInUse();
  };
  EXPECT_GT(freed(repeatable), record_bytes / 2);
  EXPECT_LT(freed(last), record_bytes / 4);
}

// Contents placed both by a group and by an instance are copied once for each: a last paste keeps the captured
// records for the second copy and makes what a repeatable paste makes.
TEST(SnapshotDefinitionCopy, ALastPasteOfContentsPlacedByAGroupAndAnInstanceCopiesThemForBoth) {
  const auto taken = [] {
    ModelBuilder builder;
    const ComponentDefinition grid = builder.AddComponentDefinition("Grid");
    for (int x = 0; x < 1000; ++x) test::AddPolygonFace(builder, grid.GetEntities(), {test::Square(2.0 * x, 0, 1)});
    builder.AddGroup(builder.RootEntities(), "Grid", grid, Affine(), std::nullopt, false);
    builder.AddComponentInstance(builder.RootEntities(), "", grid, Affine::Translation({0, 5, 0}), std::nullopt, false);
    auto source = builder.Build();
    EXPECT_TRUE(source.has_value()) << source.error().message;
    const std::vector<DrawingElement> placed = source->GetRootEntities().GetElements();
    auto collection = EntitySnapshot::CollectForTaking(*source, placed);
    EXPECT_TRUE(collection.has_value()) << collection.error().message;
    auto snapshot = EntitySnapshot::CaptureTaking(std::move(*source), std::move(*collection));
    EXPECT_TRUE(snapshot.has_value()) << snapshot.error().message;
    return std::move(*snapshot);
  };
  const EntitySnapshot repeatable = taken();
  const EntitySnapshot last = taken();
  Model copied;
  Model pasted;
  for (const auto& [into, snapshot, use] :
       {std::tuple(&copied, &repeatable, PasteUse::kRepeatable), std::tuple(&pasted, &last, PasteUse::kLast)}) {
    auto operation = into->BeginOperation("Paste");
    ASSERT_TRUE(operation.has_value());
    const PasteResult result = into->GetRootEntities().PasteEntities(*operation, *snapshot, kAside, use);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    ASSERT_TRUE(operation->Commit().has_value());
  }
  test::ExpectValidModel(pasted);
  EXPECT_EQ(test::FirstDifference(test::Snapshot(*pasted.GetState()), test::Snapshot(*copied.GetState())), "");
  EXPECT_FALSE(last.IsSpent());
}

TEST(SnapshotDefinitionCopy, UndoAndRedoOfACopyInOneRun) {
  GroupedSquare scene = MakeGroupedSquare(Extra::kNone);
  const test::StateSnapshot before = test::Snapshot(*scene.model.GetState());
  const PasteResult pasted = PasteInto(scene.model, CaptureFrom(scene.model, {scene.group}));
  ASSERT_TRUE(pasted.has_value()) << pasted.error().message;
  const test::StateSnapshot after = test::Snapshot(*scene.model.GetState());
  const uint64_t copy = ContentsOf(scene.model, (*pasted)[0]);
  ASSERT_TRUE(scene.model.Undo().has_value());
  const detail::ModelState& state = *scene.model.GetState();
  EXPECT_FALSE(state.contexts[copy].live);
  EXPECT_EQ(state.contexts[0], before.contexts[0]);
  EXPECT_EQ(state.definitions, before.definitions);
  ASSERT_TRUE(scene.model.Redo().has_value());
  EXPECT_EQ(test::FirstDifference(test::Snapshot(*scene.model.GetState()), after), "");
  test::ExpectValidModel(scene.model);
}

// The instance pasted into its own definition fails the cycle check after the group's contents were copied.
TEST(SnapshotDefinitionCopy, AFailureAfterTheCopyLeavesNothingBehind) {
  GroupedSquare scene = MakeGroupedSquare(Extra::kNone);
  const EntitySnapshot snapshot = CaptureFrom(scene.model, {scene.group, scene.instance});
  const test::StateSnapshot before = test::Snapshot(*scene.model.GetState());
  auto operation = scene.model.BeginOperation("Paste");
  ASSERT_TRUE(operation.has_value());
  const PasteResult result = scene.instance.GetDefinition().GetEntities().PasteEntities(*operation, snapshot, kAside);
  operation->Abort();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().code, ModelError::kDefinitionCycle);
  // A context made and rolled back keeps its index, dead and empty.
  test::StateSnapshot after = test::Snapshot(*scene.model.GetState());
  ASSERT_GE(after.contexts.size(), before.contexts.size());
  for (size_t context = before.contexts.size(); context < after.contexts.size(); ++context) {
    EXPECT_FALSE(after.contexts[context].live);
    EXPECT_TRUE(after.contexts[context].vertices.empty());
    EXPECT_TRUE(after.contexts[context].elements.empty());
  }
  after.contexts.resize(before.contexts.size());
  EXPECT_EQ(test::FirstDifference(before, after), "");
}

// The derived data of some contexts: bounds, vertex span and hull, and every member's box.
struct DerivedOf {
  std::optional<detail::BBox3> bounds;
  std::optional<detail::BBox3> geometry_bounds;
  std::optional<std::vector<detail::Point3>> hull;
  std::vector<std::optional<detail::BBox3>> boxes;
  friend bool operator==(const DerivedOf&, const DerivedOf&) = default;
};

std::vector<DerivedOf> DerivedDataOf(const detail::ModelState& state, std::span<const uint64_t> contexts) {
  std::vector<DerivedOf> derived;
  for (const uint64_t context : contexts) {
    const detail::ContextDerivedData& data = state.context_derived[context];
    DerivedOf& of = derived.emplace_back(DerivedOf{data.bounds, data.geometry_bounds, data.hull, {}});
    for (const detail::ContextListEntry& list : detail::kContextLists) {
      for (const EntityId id : state.contexts[context].*list.member) {
        of.boxes.push_back(state.element_bounds.Bounds(state.entities, id));
      }
    }
  }
  return derived;
}

// A committed model whose root places an outer part holding a 70 by 100 grid of triangles in a part of its own, and
// the snapshot of that placement, which holds the derived data of both parts.
struct CommittedGridPart {
  Model source;
  EntitySnapshot snapshot;
};

// Fails the test fatally when the model cannot be built, settled or captured; `part` holds it otherwise.
void MakeCommittedGridPart(std::optional<CommittedGridPart>& part) {
  ModelBuilder builder;
  const ComponentDefinition grid = builder.AddComponentDefinition("Grid");
  for (int y = 0; y < 70; ++y) {
    for (int x = 0; x < 100; ++x) {
      const double height = (x * 7 + y * 3) % 5;
      test::AddPolygonFace(
          builder, grid.GetEntities(),
          {{{2.0 * x, 2.0 * y, height}, {2.0 * x + 1, 2.0 * y, height}, {2.0 * x + 1, 2.0 * y + 1, 0}}});
    }
  }
  const ComponentDefinition outer = builder.AddComponentDefinition("Outer");
  builder.AddComponentInstance(outer.GetEntities(), "", grid, Affine::Translation({0, 0, 10}), std::nullopt, false);
  const ComponentInstance placed =
      builder.AddComponentInstance(builder.RootEntities(), "", outer, Affine(), std::nullopt, false);
  auto source = builder.Build();
  ASSERT_TRUE(source.has_value()) << source.error().message;
  {
    auto settle = source->BeginOperation("Settle");
    ASSERT_TRUE(settle.has_value());
    ASSERT_TRUE(settle->Commit().has_value());
  }
  EntitySnapshot snapshot = CaptureFrom(*source, {placed});
  ASSERT_EQ(snapshot.GetData().derived.size(), 2u) << "both definition contexts were captured up to date";
  part.emplace(CommittedGridPart{std::move(*source), std::move(snapshot)});
}

// A grid in one run inside a part placed by an outer part, both pasted from a committed model: the grid's copy takes
// the captured derived data whole, the outer copy the captured hull; all equal what a rebuild from the records
// computes, through undo and redo too.
TEST(SnapshotDefinitionCopy, ContentsCopiedFromACommittedModelTakeTheirDerivedData) {
  std::optional<CommittedGridPart> part;
  ASSERT_NO_FATAL_FAILURE(MakeCommittedGridPart(part));
  const EntitySnapshot& snapshot = part->snapshot;
  Model other;
  const PasteResult pasted = PasteInto(other, snapshot);
  ASSERT_TRUE(pasted.has_value()) << pasted.error().message;
  detail::ModelState& state = *other.GetState();
  const uint64_t outer_copy = ContentsOf(other, (*pasted)[0]);
  const uint64_t grid_copy = outer_copy + 1;
  ASSERT_EQ(state.contexts[grid_copy].faces.size(), 7000u) << "over 65,535 records, filled from several threads";
  const std::vector<uint64_t> contexts{0, outer_copy, grid_copy};
  const std::vector<DerivedOf> adopted = DerivedDataOf(state, contexts);
  ASSERT_TRUE(adopted[2].hull.has_value());
  for (const uint64_t context : contexts) detail::MarkContextStale(state, context, true);
  state.RebuildDerivedData();
  EXPECT_TRUE(DerivedDataOf(state, contexts) == adopted);

  ASSERT_TRUE(other.Undo().has_value());
  ASSERT_TRUE(other.Redo().has_value());
  EXPECT_TRUE(DerivedDataOf(state, contexts) == adopted) << "after undo and redo";
  test::ExpectValidModel(other);
}

// The placement's range check reads the hulls the copies took from the capture: the grid's farthest corner lands a
// millimetre inside the edge and is pasted, or a millimetre beyond it and is refused, leaving the model as it was and
// the dead copies without a hull.
TEST(SnapshotDefinitionCopy, ContentsCopiedWithTheirHullAreCheckedAtTheRangeEdge) {
  std::optional<CommittedGridPart> part;
  ASSERT_NO_FATAL_FAILURE(MakeCommittedGridPart(part));
  // The grid reaches x = 199 inside its parts.
  const double shift = kMaxCoordinate - 199;
  for (const double beyond : {-1e-3, 1e-3}) {
    SCOPED_TRACE(beyond);
    Model other;
    const test::StateSnapshot before = test::Snapshot(*other.GetState());
    auto operation = other.BeginOperation("Paste");
    ASSERT_TRUE(operation.has_value());
    const PasteResult pasted =
        other.GetRootEntities().PasteEntities(*operation, part->snapshot, Affine::Translation({shift + beyond, 0, 0}));
    if (beyond < 0) {
      ASSERT_TRUE(pasted.has_value()) << pasted.error().message;
      ASSERT_TRUE(operation->Commit().has_value());
      test::ExpectValidModel(other);
      continue;
    }
    operation->Abort();
    ASSERT_FALSE(pasted.has_value());
    EXPECT_EQ(pasted.error().message, "resulting transformation is outside the supported range");
    const detail::ModelState& state = *other.GetState();
    test::StateSnapshot after = test::Snapshot(state);
    ASSERT_GE(after.contexts.size(), before.contexts.size());
    for (size_t context = before.contexts.size(); context < after.contexts.size(); ++context) {
      EXPECT_FALSE(after.contexts[context].live);
      EXPECT_FALSE(context < state.context_derived.size() && state.context_derived[context].hull.has_value());
    }
    after.contexts.resize(before.contexts.size());
    EXPECT_EQ(test::FirstDifference(before, after), "");
  }
}

// Contents copied in bulk skip the record checks when their derived data came with the capture, trusting that it
// came only from a model with no operation open. Captured in the middle of one, after an edit the checks would refuse
// and a read that brought the derived data up to date, the contents are checked and the paste is refused.
TEST(SnapshotDefinitionCopy, ContentsCapturedWithAnOperationOpenAreCheckedWhenPasted) {
  ModelBuilder builder;
  const ComponentDefinition square = builder.AddComponentDefinition("Square");
  test::AddPolygonFace(builder, square.GetEntities(), {test::Square(0, 0, 2)});
  const Group group = builder.AddGroup(builder.RootEntities(), "Square", square, Affine(), std::nullopt, false);
  auto source = builder.Build();
  ASSERT_TRUE(source.has_value()) << source.error().message;
  auto operation = source->BeginOperation("Break an edge");
  ASSERT_TRUE(operation.has_value());
  detail::ModelState& state = *source->GetState();
  const detail::ContextContents& contents = state.contexts[ContentsOf(*source, group)];
  {
    detail::MutationWriter writer(state);
    detail::EdgeRecord& edge = writer.Edit(contents.edges.front()).payload.Get<detail::EdgeRecord>();
    edge.end = edge.start;
    writer.Finish();
  }
  state.RebuildDerivedData();
  const EntitySnapshot snapshot = CaptureFrom(*source, {group});
  operation->Abort();

  Model other;
  auto paste = other.BeginOperation("Paste");
  ASSERT_TRUE(paste.has_value());
  const PasteResult pasted = other.GetRootEntities().PasteEntities(*paste, snapshot, kAside);
  paste->Abort();
  ASSERT_FALSE(pasted.has_value()) << "an edge from a vertex to itself was pasted unchecked";
  EXPECT_NE(pasted.error().message.find("identical endpoints"), std::string::npos) << pasted.error().message;
  test::ExpectValidModel(*source);
}

TEST(SnapshotDefinitionCopy, AnEmptyDefinitionGetsAnEmptyContext) {
  ModelBuilder builder;
  const ComponentDefinition empty = builder.AddComponentDefinition("Empty");
  const Group group = builder.AddGroup(builder.RootEntities(), "Empty", empty, Affine(), std::nullopt, false);
  auto model = builder.Build();
  ASSERT_TRUE(model.has_value()) << model.error().message;
  const PasteResult pasted = PasteInto(*model, CaptureFrom(*model, {group}));
  ASSERT_TRUE(pasted.has_value()) << pasted.error().message;
  const uint64_t copy = ContentsOf(*model, (*pasted)[0]);
  EXPECT_NE(copy, ContentsOf(*model, group));
  EXPECT_TRUE(model->GetState()->contexts[copy].live);
  EXPECT_TRUE(model->GetState()->contexts[copy].elements.empty());
}

}  // namespace model::snapshot_bulk_copy_test
