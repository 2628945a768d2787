// Tests of member-list addressing, the owner table and the plugin-data tally.
#include <gtest/gtest.h>

#include <memory>

#include "TestModel.h"

namespace model::detail {
namespace {

using test::TestModel;

// Checks how ModelState finds its member lists and keeps the data derived from lists and records
// in step. The owner table maps an entity to the context whose list holds it, and the tally counts
// plugin-data bytes per plugin. Most list tests change membership through TestModel, which updates
// the owner along with the list. Some write to a list or the entity store directly, so that the
// table falls behind, and then call the update or rebuild under test.
TEST(MemberList, ListNumbersAddressContextAndModelWideLists) {
  TestModel model;
  model.AddDefinition();
  ModelState& state = *model;
  for (const ContextListEntry& entry : kContextLists) {
    SCOPED_TRACE(static_cast<uint32_t>(entry.list));
    // Compares addresses, not contents: two empty lists would be equal even if the number led to
    // the wrong one.
    EXPECT_EQ(&state.MemberList(1, entry.list), &(state.contexts[1].*entry.member));
  }
  // Model-wide lists ignore the context.
  EXPECT_EQ(&state.MemberList(0, ListNumber::kDefinitions), &state.definitions);
  EXPECT_EQ(&state.MemberList(1, ListNumber::kMaterials), &state.materials);
  // There is no context 7 here, so this also shows that a model-wide list is found without
  // indexing the contexts.
  EXPECT_EQ(&state.MemberList(7, ListNumber::kLayers), &state.layers);
}

TEST(MemberList, OwnerTableFollowsOwningLists) {
  TestModel model;
  model.AddDefinition();
  const EntityId vertex = model.AddVertex({}, 0);
  EXPECT_EQ(model->FindOwnerContext(vertex), 0u);

  // Moving into context 1 before leaving context 0: the removal must not clear the new owner.
  model.SetMember(1, ListNumber::kVertices, vertex, true);
  EXPECT_EQ(model->FindOwnerContext(vertex), 1u);
  // The owner is cleared only if it is still the context being left. The table says 1 by now, so
  // leaving 0 changes nothing.
  model.SetMember(0, ListNumber::kVertices, vertex, false);
  EXPECT_EQ(model->FindOwnerContext(vertex), 1u);
  model.SetMember(1, ListNumber::kVertices, vertex, false);
  EXPECT_FALSE(model->FindOwnerContext(vertex));
}

TEST(MemberList, ElementsAndModelWideListsNeverOwn) {
  TestModel model;
  const EntityId layer = model.Add(EntityType::kLayer, LayerRecord{});
  // Appended straight to the store, so the edge starts out in no list and without an owner.
  const EntityId loose = model->entities.Append({EntityType::kEdge, false, EdgeRecord{}});
  // Grows the table to cover the new edge, so the lookups below read a real entry and do not get
  // their empty answer from an id past the end.
  model->owner_contexts.resize(model->entities.Count(), kNoContext);
  for (const ListNumber list : {ListNumber::kElements, ListNumber::kLayers, ListNumber::kDefinitions}) {
    SCOPED_TRACE(static_cast<uint32_t>(list));
    model.SetMember(0, list, loose, true);
    EXPECT_FALSE(model->FindOwnerContext(loose));
  }
  EXPECT_TRUE(model->layers.Contains(layer));
  EXPECT_FALSE(model->FindOwnerContext(layer));
}

TEST(MemberList, FindOwnerContextBeyondTheTable) {
  TestModel model;
  const EntityId vertex = model.AddVertex({});
  // Appended after the table was last grown.
  const EntityId appended = model->entities.Append({EntityType::kVertex, false, VertexRecord{}});
  EXPECT_EQ(model->FindOwnerContext(vertex), 0u);
  EXPECT_FALSE(model->FindOwnerContext(appended));
  // The null id must also give an empty answer and not be used as an index.
  EXPECT_FALSE(model->FindOwnerContext(EntityId::None()));
  // The next owner update grows the table to the record count first.
  model->contexts[0].vertices.Insert(appended);
  // The vertex's id lies past the end of the table here, so the update has to grow it before it
  // can write the owner.
  model->UpdateOwner(0, ListNumber::kVertices, appended, true);
  EXPECT_EQ(model->owner_contexts.size(), model->entities.Count());
  EXPECT_EQ(model->FindOwnerContext(appended), 0u);
}

TEST(MemberList, RebuildOwnerTableLetsTheLaterContextWin) {
  TestModel model;
  model.AddDefinition();
  model.AddDefinition();
  const EntityId shared = model.AddVertex({}, 1);
  const EntityId root_edge = model.AddEdge(shared, shared, 0);
  // Bypasses the owner update, which leaves the vertex in the lists of contexts 1 and 2 at once.
  model->contexts[2].vertices.Insert(shared);
  // With the table emptied, each owner found below can only come from the rebuild.
  model->owner_contexts.clear();
  model->RebuildOwnerTable();
  EXPECT_EQ(model->owner_contexts.size(), model->entities.Count());
  // Both contexts list the vertex, and the entry from context 2 replaces the one from context 1.
  EXPECT_EQ(model->FindOwnerContext(shared), 2u);
  EXPECT_EQ(model->FindOwnerContext(root_edge), 0u);
  EXPECT_FALSE(model->FindOwnerContext(EntityId{0}));  // the first definition lives in a model-wide list
}

TEST(MemberList, MembershipNotesReachTheQueryIndices) {
  TestModel model;
  const uint64_t stamp = model->IndexOf(0).stamp;
  struct Case {
    ListNumber list;
    bool raises;
  };
  const Case cases[] = {
      {ListNumber::kVertices, true}, {ListNumber::kEdges, true},   {ListNumber::kEdgeUses, true},
      {ListNumber::kLoops, true},    {ListNumber::kFaces, true},   {ListNumber::kElements, false},
      {ListNumber::kGuides, false},  {ListNumber::kCurves, false}, {ListNumber::kGroups, false},
  };
  uint64_t expected = stamp;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<uint32_t>(c.list));
    // Only sends the note and changes no list, so a rise of the stamp comes from the note itself.
    // The five geometry lists raise it by one each, up to stamp + 5, and the other four leave it
    // there.
    model->NoteMembership(0, c.list, EntityId{0});
    expected += c.raises ? 1 : 0;
    EXPECT_EQ(model->IndexOf(0).stamp, expected);
  }
}

TEST(PluginDataTally, AddsTakesAndSaturates) {
  ModelState state;
  // Adding 0 bytes must not create an entry, since a plugin without data has none.
  state.TallyPluginData("a", 0, true);
  EXPECT_TRUE(state.plugin_data_tally.empty());
  state.TallyPluginData("a", 6, true);
  state.TallyPluginData("b", 3, true);
  state.TallyPluginData("a", 0, false);
  EXPECT_EQ(state.plugin_data_tally.at("a"), 6u);
  // Only 6 bytes are counted, and 6 - 10 would wrap around in an unsigned count. The tally stops
  // at zero and drops the entry.
  state.TallyPluginData("a", 10, false);
  EXPECT_FALSE(state.plugin_data_tally.contains("a"));
  state.TallyPluginData("b", 3, false);
  EXPECT_TRUE(state.plugin_data_tally.empty());
  // Taking from a plugin that was never counted must not create an entry either.
  state.TallyPluginData("c", 4, false);
  EXPECT_TRUE(state.plugin_data_tally.empty());
}

TEST(PluginDataTally, DocumentDataSize) {
  ModelState state;
  state.document_data["plugin"] = "12345";
  EXPECT_EQ(state.DocumentDataSize("plugin"), 5u);
  EXPECT_EQ(state.DocumentDataSize("other"), 0u);
}

TEST(PluginDataTally, RecordsByPayload) {
  const PluginDataMap data{{"p", "abcd"}, {"q", "xy"}};
  // Edges and faces refer to shared plugin data through their attributes, while the other records
  // below hold the map themselves. The tally has to read both forms.
  const auto shared = SharedPluginData::Make(data);
  EdgeRecord edge;
  edge.attributes.Set(&EdgeAttributes::plugin_data, shared);
  FaceRecord face;
  face.attributes.Set(&FaceAttributes::plugin_data, shared);
  ComponentDefinitionRecord definition;
  definition.plugin_data = data;
  ContainerRecord container;
  container.plugin_data = data;
  MaterialRecord material;
  material.plugin_data = data;
  struct Case {
    const char* name;
    EntityRecord record;
    bool counts;
  };
  // The deleted face carries data but must not count. The placeholder calls itself an edge yet has
  // no payload, so the type alone does not tell whether there is data to read.
  const Case cases[] = {
      {"edge", {EntityType::kEdge, false, edge}, true},
      {"face", {EntityType::kFace, false, face}, true},
      {"definition", {EntityType::kComponentDefinition, false, definition}, true},
      {"group", {EntityType::kGroup, false, container}, true},
      {"material", {EntityType::kMaterial, false, material}, true},
      {"deleted face", {EntityType::kFace, true, face}, false},
      {"edge without data", {EntityType::kEdge, false, EdgeRecord{}}, false},
      {"vertex", {EntityType::kVertex, false, VertexRecord{}}, false},
      {"placeholder", {EntityType::kEdge, false, EmptyPayload{}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelState state;
    state.TallyRecordPluginData(c.record, true);
    if (c.counts) {
      // Only the values are counted, not the keys: "abcd" gives 4 and "xy" gives 2.
      EXPECT_EQ(state.plugin_data_tally, (std::map<std::string, uint64_t, std::less<>>{{"p", 4}, {"q", 2}}));
    } else {
      EXPECT_TRUE(state.plugin_data_tally.empty());
    }
    // Taking the record back must undo the addition exactly, and for a record that never counted
    // it must remain without effect.
    state.TallyRecordPluginData(c.record, false);
    EXPECT_TRUE(state.plugin_data_tally.empty());
  }
}

}  // namespace
}  // namespace model::detail
