// Tests of capturing a selection into an entity snapshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "EditTestSupport.h"
#include "edits/detail/EntitySnapshotData.h"
#include "foundation/parallel/StopToken.h"
#include "model/DrawingElement.h"
#include "model/EntitySnapshot.h"
#include "model/StopCheck.h"
#include "topology/HealingTestSupport.h"

namespace model::test {
namespace {

// Writes a model in each test, captures a selection from it and checks the snapshot's ids,
// records, context lists, roots and slot lookup against the live model or a second capture.
// Selections are ids turned into handles by Element. They go either through Capture, which leaves
// the model in place, or through CollectForTaking and then CaptureTaking, which consumes it. A
// test that takes must therefore build its handles and its reference copy before model_ is moved
// away, and it assigns a fresh Model to model_ at the end.
class EntitySnapshotCaptureTest : public TopologyTest {
 protected:
  // The type comes from the live record, so the id must name a record of model_ at the time of the
  // call. The handle does not keep the model's state alive; the taking tests rely on that when
  // they check that it has expired.
  DrawingElement Element(EntityId id) { return DrawingElement(model_.GetState(), id, Record(id).type); }

  // For selections that are expected to succeed, since the result is dereferenced.
  // RefusedSelections calls EntitySnapshot::Capture directly to read the error instead.
  EntitySnapshot Capture(const std::vector<EntityId>& selection) {
    std::vector<DrawingElement> elements;
    for (const EntityId id : selection) elements.push_back(Element(id));
    auto snapshot = EntitySnapshot::Capture(model_.GetRootEntities(), elements);
    // The streamed operand is evaluated only when the check fails, so error() is not asked of a
    // successful result.
    EXPECT_TRUE(snapshot.has_value()) << snapshot.error().message;
    return *snapshot;
  }

  // Takes the ids by value, so the caller's list keeps its order. Used where the order of
  // collection is not part of what the test claims.
  static std::vector<EntityId> Sorted(std::vector<EntityId> ids) {
    std::ranges::sort(ids);
    return ids;
  }

  // The ids, records, member lists and roots of two captures of the same selection agree.
  static void ExpectSameCapture(const EntitySnapshot::Data& data, const EntitySnapshot::Data& expected) {
    // Order counts here: an id's position in ids is its slot, so equal lists also mean equal slot
    // numbers. The lookup tables and derived are not compared by this helper.
    EXPECT_EQ(data.ids, expected.ids);
    EXPECT_TRUE(data.records == expected.records);
    EXPECT_EQ(data.contexts, expected.contexts);
    EXPECT_EQ(data.roots, expected.roots);
  }
};

// The face refers to a material and one of its edges to a layer. Both must be captured as records,
// yet neither may appear in the member list of context 0, which holds geometry alone.
TEST_F(EntitySnapshotCaptureTest, AFaceBringsItsBoundaryAndAttributesButOnlyItsGeometryJoinsTheContext) {
  Mesh mesh;
  EntityId material;
  EntityId layer;
  Write([&](MutationWriter& writer) {
    material = writer.Create(EntityType::kMaterial, detail::MaterialRecord{});
    writer.SetMember(0, ListNumber::kMaterials, material, true);
    detail::LayerRecord walls;
    walls.name = "Walls";
    layer = writer.Create(EntityType::kLayer, std::move(walls));
    writer.SetMember(0, ListNumber::kLayers, layer, true);
    mesh = WriteMesh(writer, Rectangle(0, 0, 1, 1), {{{0, 1, 2, 3}}});
    writer.Edit(mesh.faces[0])
        .payload.Get<detail::FaceRecord>()
        .attributes.Set(&detail::FaceAttributes::material, material);
    writer.Edit(mesh.Edge(0, 1))
        .payload.Get<detail::EdgeRecord>()
        .attributes.Set(&detail::EdgeAttributes::layer, layer);
    // A second mesh that the selected face does not touch. Since the ids are compared exactly
    // below, a capture that swept in its surroundings would fail.
    WriteMesh(writer, Rectangle(5, 5, 6, 6), {{{0, 1, 2, 3}}});
  });
  // The face is selected twice on purpose: the roots and the ids must still hold it once.
  const EntitySnapshot snapshot = Capture({mesh.faces[0], mesh.faces[0]});
  const EntitySnapshot::Data& data = snapshot.GetData();

  EXPECT_EQ(data.roots, std::vector<EntityId>{mesh.faces[0]});
  std::vector<EntityId> geometry = {mesh.faces[0]};
  // The expected closure is walked from the live records: the face, its loop, the loop's edge
  // uses, then the edges and vertices. For this one rectangle that is 1 + 1 + 4 + 4 + 4 = 14 ids,
  // and the material and the layer make 16.
  const detail::FaceRecord& face = Read<detail::FaceRecord>(mesh.faces[0]);
  geometry.insert(geometry.end(), face.loops.begin(), face.loops.end());
  for (const EntityId use : Read<detail::LoopRecord>(face.loops[0]).edge_uses) geometry.push_back(use);
  for (const auto& [ends, edge] : mesh.edges) geometry.push_back(edge);
  geometry.insert(geometry.end(), mesh.vertices.begin(), mesh.vertices.end());

  EXPECT_EQ(data.contexts.size(), 1u);
  // The member list is compared as it stands, so it must be in ascending id order. The snapshot's
  // ids are sorted before their comparison, which leaves their order open here.
  EXPECT_EQ(data.contexts.at(0), Sorted(geometry));
  std::vector<EntityId> all = geometry;
  all.push_back(material);
  all.push_back(layer);
  EXPECT_EQ(Sorted(data.ids), Sorted(all));
  // ids, records and SlotOf must agree on one numbering: the id at a slot looks up that same slot,
  // and the record there equals the live one, as every entity it refers to was captured too.
  for (uint32_t slot = 0; slot < data.ids.size(); ++slot) {
    EXPECT_EQ(data.SlotOf(data.ids[slot]), slot);
    EXPECT_EQ(data.records[slot], Record(data.ids[slot]));
  }
}

// With one of its two edges selected, the curve stays behind and the captured edge loses its
// reference to it; otherwise the snapshot would name an id it does not hold. With both edges
// selected, the curve and the reference are kept.
TEST_F(EntitySnapshotCaptureTest, ACurveComesOnlyWithAllItsEdges) {
  Path path;
  EntityId curve;
  Write([&](MutationWriter& writer) {
    path = WritePath(writer, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}, false);
    curve = WriteCurve(writer, path.edges);
  });
  const EntitySnapshot some = Capture({path.edges[0]});
  EXPECT_EQ(some.GetData().SlotOf(curve), EntitySnapshot::Data::kMissing);
  const uint32_t slot = some.GetData().SlotOf(path.edges[0]);
  EXPECT_FALSE(some.GetData().records[slot].payload.Get<detail::EdgeRecord>().curve.has_value());

  const EntitySnapshot whole = Capture(path.edges);
  ASSERT_NE(whole.GetData().SlotOf(curve), EntitySnapshot::Data::kMissing);
  const uint32_t kept = whole.GetData().SlotOf(path.edges[0]);
  // The reference still holds the model's own id of the curve, not its slot in the snapshot.
  EXPECT_EQ(whole.GetData().records[kept].payload.Get<detail::EdgeRecord>().curve, detail::OptionalId(curve));
}

// The capture has to follow two levels: the group leads to the outer definition and its context,
// and the component instance placed there leads on to the definition of the empty context.
TEST_F(EntitySnapshotCaptureTest, AGroupBringsItsDefinitionsWholeContentsWithAListPerContext) {
  uint64_t outer = 0;
  uint64_t empty = 0;
  std::vector<EntityId> triangle;
  EntityId group;
  EntityId outer_definition;
  Write([&](MutationWriter& writer) {
    empty = writer.AddContext();
    const EntityId empty_definition = WriteDefinition(writer, empty);
    outer = writer.AddContext();
    triangle = WriteTriangle(writer, outer);
    WriteTriangleFace(writer, triangle, outer);
    detail::ContainerRecord nested;
    nested.definition = empty_definition;
    WriteContainer(writer, EntityType::kComponentInstance, std::move(nested), outer);
    outer_definition = WriteDefinition(writer, outer);
    detail::ContainerRecord placed;
    placed.definition = outer_definition;
    group = WriteContainer(writer, EntityType::kGroup, std::move(placed));
  });
  const EntitySnapshot snapshot = Capture({group});
  const EntitySnapshot::Data& data = snapshot.GetData();
  EXPECT_EQ(data.contexts.at(0), std::vector<EntityId>{group});
  // A context without members still gets its own entry with an empty list, so that the nested
  // definition's context can be found in the snapshot.
  EXPECT_TRUE(data.contexts.at(empty).empty());
  const detail::ContextContents& inner = State().contexts[outer];
  // Only the number of members is compared, summed over the kinds of entity written into the outer
  // context. The nested instance counts as one member; its definition's contents belong to the
  // other context.
  const size_t inner_count = inner.vertices.size() + inner.edges.size() + inner.faces.size() + inner.loops.size() +
                             inner.edge_uses.size() + inner.instances.size();
  EXPECT_EQ(data.contexts.at(outer).size(), inner_count);
  // The definition is captured as a record although the list of context 0, checked above, holds
  // nothing but the group.
  EXPECT_NE(data.SlotOf(outer_definition), EntitySnapshot::Data::kMissing);
}

// An import's model is captured once and then dropped: taking its records gives the snapshot a copy would, and the
// model ends with the capture.
TEST_F(EntitySnapshotCaptureTest, TakingTheRecordsCapturesWhatCopyingDoesAndEndsTheModel) {
  EntityId group;
  EntityId face;
  Write([&](MutationWriter& writer) {
    const EntityId material = writer.Create(EntityType::kMaterial, detail::MaterialRecord{});
    writer.SetMember(0, ListNumber::kMaterials, material, true);
    const uint64_t inner = writer.AddContext();
    const std::vector<EntityId> triangle = WriteTriangle(writer, inner);
    WriteTriangleFace(writer, triangle, inner, material);
    detail::ContainerRecord placed;
    placed.definition = WriteDefinition(writer, inner);
    group = WriteContainer(writer, EntityType::kGroup, std::move(placed));
    face = WriteMesh(writer, Rectangle(0, 0, 1, 1), {{{0, 1, 2, 3}}}).faces[0];
  });
  // The handles and the copy must be made while model_ is still whole, because the take below
  // moves it away.
  const std::vector<DrawingElement> selection = {Element(group), Element(face)};
  const EntitySnapshot copied = Capture({group, face});
  auto collection = EntitySnapshot::CollectForTaking(model_, selection);
  ASSERT_TRUE(collection.has_value()) << collection.error().message;
  auto taken = EntitySnapshot::CaptureTaking(std::move(model_), std::move(*collection));
  ASSERT_TRUE(taken.has_value()) << taken.error().message;
  const EntitySnapshot::Data& expected = copied.GetData();
  const EntitySnapshot::Data& data = taken->GetData();
  ExpectSameCapture(data, expected);
  // Beyond the shared comparison, the lookup table must be identical, so both ways of capturing
  // resolve ids alike. Of the derived data only the size is compared.
  EXPECT_EQ(data.dense_slots, expected.dense_slots);
  EXPECT_EQ(data.derived.size(), expected.derived.size());
  // The handles in selection are still alive here, so this also shows that they do not prolong the
  // life of the state they point to.
  EXPECT_TRUE(selection[0].GetState().expired()) << "the captured model ends with the capture";
  model_ = Model();
}

// The two-step capture lets other readers of an import's model run beside the search; the records are then taken
// only from the model searched, unchanged since: otherwise the slots found would name other records.
TEST_F(EntitySnapshotCaptureTest, ACollectionIsTakenOnlyFromTheUnchangedModelItWasCollectedFrom) {
  const struct {
    std::string name;
    bool edit_between;
    bool other_model;
    bool taken;
  } rows[] = {
      {"unchanged", false, false, true},
      {"edited in between", true, false, false},
      {"another model", false, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from a fresh model, since an earlier row may have moved model_ away or
    // edited it.
    model_ = Model();
    EntityId face;
    Write([&](MutationWriter& writer) { face = WriteMesh(writer, Rectangle(0, 0, 1, 1), {{{0, 1, 2, 3}}}).faces[0]; });
    const std::vector<DrawingElement> selection = {Element(face)};
    const EntitySnapshot copied = Capture({face});
    auto collection = EntitySnapshot::CollectForTaking(model_, selection);
    ASSERT_TRUE(collection.has_value()) << collection.error().message;
    if (row.edit_between) {
      // The new mesh lies apart from the selected face, so the selection itself is unchanged. The
      // take must be refused all the same, as any change to the model since the collection counts.
      Write([&](MutationWriter& writer) { WriteMesh(writer, Rectangle(2, 2, 3, 3), {{{0, 1, 2, 3}}}); });
    }
    // In the row with another model, model_ stays where it is and only the collection comes from
    // it. In the other rows the collected model itself is handed over, edited or not.
    Model source = row.other_model ? Model() : std::move(model_);
    if (row.other_model) {
      // As many records as the collected model, so that only the model's identity tells them apart.
      CommitEdit(source, "Write", [&](MutationWriter& writer) {
        WriteMesh(writer, Rectangle(0, 0, 1, 1), {{{0, 1, 2, 3}}});
      });
    }
    auto taken = EntitySnapshot::CaptureTaking(std::move(source), std::move(*collection));
    if (!row.taken) {
      ASSERT_FALSE(taken.has_value());
      EXPECT_EQ(taken.error(), ModelError(ModelError::kInvalidState, "The model changed since its capture began"));
      continue;
    }
    ASSERT_TRUE(taken.has_value()) << taken.error().message;
    const EntitySnapshot::Data& expected = copied.GetData();
    const EntitySnapshot::Data& data = taken->GetData();
    ExpectSameCapture(data, expected);
    EXPECT_TRUE(selection[0].GetState().expired()) << "the captured model ends with the capture";
  }
  model_ = Model();
}

// When the captured ids run without a gap, the take hands the model's record store over whole instead of moving
// each record: the slots must still read the records a copy gives, an edge whose curve stays behind must lose it as
// in a copy, and the records past the captured run must not show.
TEST_F(EntitySnapshotCaptureTest, ACaptureOfConsecutiveIdsTakesTheStoreWholeAndReadsAsACopy) {
  EntityId first_edge;
  EntityId curve;
  Write([&](MutationWriter& writer) {
    // The order of these writes fixes the ids: start is 0, middle is 1 and the first edge is 2,
    // which is the closure of that edge without a gap. The end vertex, the second edge and the
    // curve come later and so lie past the captured run.
    const EntityId start = WriteVertex(writer, {0, 0, 0});
    const EntityId middle = WriteVertex(writer, {1, 0, 0});
    first_edge = WriteEdge(writer, start, middle);
    const EntityId end = WriteVertex(writer, {2, 1, 0});
    const EntityId second_edge = WriteEdge(writer, middle, end);
    curve = WriteCurve(writer, std::vector<EntityId>{first_edge, second_edge});
  });
  const std::vector<DrawingElement> selection = {Element(first_edge)};
  const EntitySnapshot copied = Capture({first_edge});
  auto collection = EntitySnapshot::CollectForTaking(model_, selection);
  ASSERT_TRUE(collection.has_value()) << collection.error().message;
  auto taken = EntitySnapshot::CaptureTaking(std::move(model_), std::move(*collection));
  ASSERT_TRUE(taken.has_value()) << taken.error().message;
  const EntitySnapshot::Data& data = taken->GetData();
  // Makes sure the take went the way this test is about; with records moved one by one, the checks
  // below would pass without proving anything about a whole store.
  ASSERT_TRUE(data.records.TakenWhole()) << "the start, the middle and the edge are ids 0 to 2";
  ExpectSameCapture(data, copied.GetData());
  // The store handed over also holds the later vertex, edge and curve, yet the size must count
  // just the captured run, ids 0 to 2.
  EXPECT_EQ(data.records.size(), 3u);
  const uint32_t slot = data.SlotOf(first_edge);
  ASSERT_NE(slot, EntitySnapshot::Data::kMissing);
  EXPECT_FALSE(data.records[slot].payload.Get<detail::EdgeRecord>().curve.has_value());
  EXPECT_EQ(data.SlotOf(curve), EntitySnapshot::Data::kMissing);
  model_ = Model();
}

// The take's pass over a whole store asks the run's stop: an import cancelled there fails with the stop.
TEST_F(EntitySnapshotCaptureTest, ATakeOfAWholeStoreAskedToStopFailsWithTheStop) {
  EntityId face;
  Write([&](MutationWriter& writer) { face = WriteMesh(writer, Rectangle(0, 0, 1, 1), {{{0, 1, 2, 3}}}).faces[0]; });
  const std::vector<DrawingElement> selection = {Element(face)};
  auto collection = EntitySnapshot::CollectForTaking(model_, selection);
  ASSERT_TRUE(collection.has_value()) << collection.error().message;
  // The precondition of the test: slots that follow the ids mark the capture whose take passes
  // over the whole store.
  ASSERT_TRUE(collection->data->slots_follow_ids) << "the face's closure is the whole store";
  parallel::StopToken token;
  // The stop is requested after the collection has succeeded, so the failure below can come only
  // from the take.
  token.Stop(parallel::StopCause::kRequested);
  // The token is not passed to the take; the scope makes it the current one until the test ends.
  // It is declared after the token and so destroyed before it, which keeps its pointer valid.
  const parallel::StopScope scope(&token);
  auto taken = EntitySnapshot::CaptureTaking(std::move(model_), std::move(*collection));
  ASSERT_FALSE(taken.has_value());
  EXPECT_EQ(taken.error(), StoppedError());
  model_ = Model();
}

TEST_F(EntitySnapshotCaptureTest, RefusedSelections) {
  Mesh mesh;
  EntityId inner_edge;
  EntityId definition;
  Write([&](MutationWriter& writer) {
    mesh = WriteMesh(writer, Rectangle(0, 0, 1, 1), {{{0, 1, 2, 3}}});
    const uint64_t inner = writer.AddContext();
    inner_edge = WriteTriangle(writer, inner)[3];
    definition = WriteDefinition(writer, inner);
  });
  // Two rows pair the offending id with a valid face: one unsuitable element must refuse the whole
  // selection, not just be skipped. A vertex is refused as a selection of its own, although a face
  // brings its vertices along.
  const struct {
    std::string name;
    std::vector<EntityId> selection;
    std::string message;
  } rows[] = {
      {"nothing", {}, "Copy requires a nonempty valid selection"},
      {"a definition", {mesh.faces[0], definition}, "Unsupported clipboard element"},
      {"a vertex", {mesh.vertices[0]}, "Unsupported clipboard element"},
      {"an edge of another context", {mesh.faces[0], inner_edge}, "Copy selection is outside the active context"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<DrawingElement> elements;
    for (const EntityId id : row.selection) elements.push_back(Element(id));
    const auto snapshot = EntitySnapshot::Capture(model_.GetRootEntities(), elements);
    ASSERT_FALSE(snapshot.has_value());
    // All refusals share one error code, so the message is what tells the reasons apart.
    EXPECT_EQ(snapshot.error(), ModelError(ModelError::kInvalidEntity, row.message));
  }
}

// Ids far apart are looked up through a hash map, ids close together through the dense table.
TEST_F(EntitySnapshotCaptureTest, SparseCapturesAreHashedAndMissingIdsHaveNoSlot) {
  std::vector<EntityId> guides;
  Write([&](MutationWriter& writer) {
    const auto add_guide = [&](double x) {
      detail::GuideRecord record;
      record.position = {x, 0, 0};
      record.direction = {1, 0, 0};
      const EntityId guide = writer.Create(EntityType::kGuide, std::move(record));
      writer.AddToContext(0, guide);
      guides.push_back(guide);
    };
    add_guide(0);
    add_guide(1);
    // The vertices push the third guide's id at least 5000 past the second one's. The first two
    // stay neighbours, so one store yields both a dense and a sparse pair.
    for (int i = 0; i < 5000; ++i) WriteVertex(writer, {static_cast<double>(i), 5, 0});
    add_guide(2);
  });
  // Selected in descending order: so small a part of the store keeps the order of collection,
  // which gives guides[1] slot 0 and guides[0] slot 1.
  const EntitySnapshot dense = Capture({guides[1], guides[0]});
  EXPECT_TRUE(dense.GetData().hashed_slots.empty());
  EXPECT_EQ(dense.GetData().SlotOf(guides[0]), 1u);
  // This id lies far beyond the captured ones, so the lookup must answer for ids outside the dense
  // table as well.
  EXPECT_EQ(dense.GetData().SlotOf(guides[2]), EntitySnapshot::Data::kMissing);

  const EntitySnapshot sparse = Capture({guides[0], guides[2]});
  EXPECT_FALSE(sparse.GetData().hashed_slots.empty());
  EXPECT_EQ(sparse.GetData().SlotOf(guides[2]), 1u);
  // This id lies between the two captured ones, so being within their range is not enough to have
  // a slot.
  EXPECT_EQ(sparse.GetData().SlotOf(guides[1]), EntitySnapshot::Data::kMissing);
}

// A capture of less than an eighth of the store keeps the order it was collected in, and one of an eighth or more
// takes the ids in ascending order; either way each id finds its own slot, on both sides of the sixteenth of the
// store where the capture moves its slots from a hash map into a table over the store.
TEST_F(EntitySnapshotCaptureTest, ACaptureTakesIdOrderFromAnEighthOfTheStore) {
  std::vector<EntityId> guides;
  Write([&](MutationWriter& writer) {
    for (int i = 0; i < 400; ++i) {
      detail::GuideRecord record;
      record.position = {static_cast<double>(i), 0, 0};
      record.direction = {1, 0, 0};
      const EntityId guide = writer.Create(EntityType::kGuide, std::move(record));
      writer.AddToContext(0, guide);
      guides.push_back(guide);
    }
  });
  const uint64_t records = State().entities.Count();
  // Rounded up, to give the smallest count that is at least an eighth of the store. For 400
  // records, (400 + 7) / 8 is 50 and 400 / 16 is 25, so the counts tried are 25, 26, 49 and 50, on
  // either side of both limits.
  const size_t eighth = (records + 7) / 8;
  const size_t sixteenth = records / 16;
  for (const size_t count : {sixteenth, sixteenth + 1, eighth - 1, eighth}) {
    SCOPED_TRACE(std::to_string(count) + " of " + std::to_string(records) + " records");
    // Guides reference nothing, so the closure is the selection, collected in its order: descending ids.
    std::vector<EntityId> selection(guides.rbegin(), guides.rbegin() + static_cast<ptrdiff_t>(count));
    const EntitySnapshot snapshot = Capture(selection);
    const EntitySnapshot::Data& data = snapshot.GetData();
    // Below an eighth the descending selection must come back untouched; from an eighth on, the
    // same ids must come back ascending.
    EXPECT_EQ(data.ids, count >= eighth ? Sorted(selection) : selection);
    for (uint32_t slot = 0; slot < data.ids.size(); ++slot) EXPECT_EQ(data.SlotOf(data.ids[slot]), slot);
    // The selection is taken from the back of the guides and is far smaller than their number, so
    // the first guide is never part of it.
    EXPECT_EQ(data.SlotOf(guides.front()), EntitySnapshot::Data::kMissing);
  }
}

// A capture of a whole store in id order, as an import's, finds each record's slot from its id alone; a record
// left out in the middle of the ids has none, nor has any id beyond either end.
TEST_F(EntitySnapshotCaptureTest, EveryCapturedIdFindsItsOwnRecordAndNoOtherIdHasASlot) {
  for (const bool record_left_out : {false, true}) {
    SCOPED_TRACE(record_left_out ? "a record left out in the middle" : "the whole store");
    model_ = Model();
    EntityId group;
    std::optional<EntityId> left_out;
    Write([&](MutationWriter& writer) {
      const uint64_t inner = writer.AddContext();
      const std::vector<EntityId> triangle = WriteTriangle(writer, inner);
      if (record_left_out) {
        detail::GuideRecord guide;
        guide.direction = {1, 0, 0};
        // Created between the triangle and its face, so its id falls inside the range of captured
        // ids. It belongs to context 0 rather than to the group's definition, so the group does
        // not bring it along.
        left_out = writer.Create(EntityType::kGuide, std::move(guide));
        writer.AddToContext(0, *left_out);
      }
      WriteTriangleFace(writer, triangle, inner);
      detail::ContainerRecord placed;
      placed.definition = WriteDefinition(writer, inner);
      group = WriteContainer(writer, EntityType::kGroup, std::move(placed));
    });
    const EntitySnapshot snapshot = Capture({group});
    const EntitySnapshot::Data& data = snapshot.GetData();
    const auto [low, high] = std::ranges::minmax(data.ids);
    // Walks every id from the lowest to the highest captured one, not just the captured ids, so an
    // unexpected gap fails as well as a wrong slot.
    for (uint64_t value = low.GetValue(); value <= high.GetValue(); ++value) {
      const EntityId id(value);
      const uint32_t slot = data.SlotOf(id);
      if (left_out && id == *left_out) {
        EXPECT_EQ(slot, EntitySnapshot::Data::kMissing);
        continue;
      }
      ASSERT_NE(slot, EntitySnapshot::Data::kMissing) << value;
      EXPECT_EQ(data.ids[slot], id);
      EXPECT_TRUE(data.records[slot] == Record(id)) << value;
    }
    EXPECT_EQ(data.SlotOf(EntityId(high.GetValue() + 1)), EntitySnapshot::Data::kMissing);
    // Id 0 has no predecessor: the value is unsigned, and subtracting 1 would wrap round to the
    // largest id instead of testing the lower end.
    if (low.GetValue() > 0) {
      EXPECT_EQ(data.SlotOf(EntityId(low.GetValue() - 1)), EntitySnapshot::Data::kMissing);
    }
  }
  model_ = Model();
}

}  // namespace
}  // namespace model::test
