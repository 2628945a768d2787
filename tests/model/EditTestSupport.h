// Helpers for tests of editing: geometry written through the writer, and whole-state snapshots to compare.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "CheckLog.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "model/Model.h"

namespace model::test {

using detail::EntityRecord;
using detail::ListNumber;
using detail::MutationWriter;
using detail::Point3;

// Everything an edit can change, in a form that compares with ==.
struct StateSnapshot {
  std::vector<EntityRecord> records;
  std::vector<detail::ContextContents> contexts;
  detail::MemberIds definitions;
  detail::MemberIds materials;
  detail::MemberIds layers;
  std::vector<uint64_t> owners;  // one per record; slots beyond the table read as none
  units::UnitSettings units;
  std::vector<Scene> scenes;
  SceneTransition scene_transition;
  SunSettings sun;
  detail::PluginDataMap document_data;
  std::map<std::string, uint64_t, std::less<>> plugin_data_tally;

  friend bool operator==(const StateSnapshot&, const StateSnapshot&) = default;
};

inline StateSnapshot Snapshot(const detail::ModelState& state) {
  StateSnapshot snapshot;
  for (uint64_t id = 0; id < state.entities.Count(); ++id) {
    snapshot.records.push_back(state.entities[EntityId(id)]);
    snapshot.owners.push_back(id < state.owner_contexts.size() ? state.owner_contexts[id] : detail::kNoContext);
  }
  snapshot.contexts = state.contexts;
  snapshot.definitions = state.definitions;
  snapshot.materials = state.materials;
  snapshot.layers = state.layers;
  snapshot.units = state.units;
  snapshot.scenes = state.scenes;
  snapshot.scene_transition = state.scene_transition;
  snapshot.sun = state.sun;
  snapshot.document_data = state.document_data;
  snapshot.plugin_data_tally = state.plugin_data_tally;
  return snapshot;
}

// Where two snapshots first differ, for failure messages; empty when they are equal.
inline std::string FirstDifference(const StateSnapshot& a, const StateSnapshot& b) {
  if (a.records.size() != b.records.size()) return "record counts";
  for (size_t id = 0; id < a.records.size(); ++id) {
    if (!(a.records[id] == b.records[id])) return "record " + std::to_string(id);
    if (a.owners[id] != b.owners[id]) return "owner of " + std::to_string(id);
  }
  if (a.contexts.size() != b.contexts.size()) return "context counts";
  for (size_t c = 0; c < a.contexts.size(); ++c) {
    if (!(a.contexts[c] == b.contexts[c])) return "context " + std::to_string(c);
  }
  if (a.definitions != b.definitions || a.materials != b.materials || a.layers != b.layers) return "model-wide lists";
  if (!(a.units == b.units) || !(a.scenes == b.scenes) || !(a.scene_transition == b.scene_transition) ||
      !(a.sun == b.sun)) {
    return "settings";
  }
  if (a.document_data != b.document_data || a.plugin_data_tally != b.plugin_data_tally) return "plugin data";
  return {};
}

// The model reached again by undo or redo: the records and contexts that existed then are exactly as they were; those
// made later stay in place, deleted and empty, or not live.
// Inside an operation the records it deleted keep their payloads until the commit releases them.
inline void ExpectSameModelAs(const StateSnapshot& now, const StateSnapshot& then, bool released = true) {
  ASSERT_GE(now.records.size(), then.records.size());
  for (size_t id = 0; id < then.records.size(); ++id) {
    ASSERT_EQ(now.records[id], then.records[id]) << "record " << id;
    ASSERT_EQ(now.owners[id], then.owners[id]) << "owner of " << id;
  }
  for (size_t id = then.records.size(); id < now.records.size(); ++id) {
    ASSERT_TRUE(now.records[id].deleted) << "record " << id;
    ASSERT_TRUE(!released || now.records[id].payload.Holds<detail::EmptyPayload>()) << "record " << id;
  }
  ASSERT_GE(now.contexts.size(), then.contexts.size());
  for (size_t c = 0; c < then.contexts.size(); ++c) ASSERT_EQ(now.contexts[c], then.contexts[c]) << "context " << c;
  for (size_t c = then.contexts.size(); c < now.contexts.size(); ++c) {
    ASSERT_FALSE(now.contexts[c].live);
    ASSERT_EQ(now.contexts[c].vertices.size() + now.contexts[c].elements.size(), 0u);
  }
  ASSERT_EQ(now.units, then.units);
  ASSERT_EQ(now.document_data, then.document_data);
  ASSERT_EQ(now.plugin_data_tally, then.plugin_data_tally);
}

inline EntityId WriteVertex(MutationWriter& writer, Point3 position, uint64_t context = 0) {
  const EntityId id = writer.Create(EntityType::kVertex, detail::VertexRecord{position});
  writer.AddToContext(context, id);
  return id;
}

inline EntityId WriteEdge(MutationWriter& writer, EntityId start, EntityId end, uint64_t context = 0) {
  detail::EdgeRecord edge;
  edge.start = start;
  edge.end = end;
  const EntityId id = writer.Create(EntityType::kEdge, std::move(edge));
  writer.AddToContext(context, id);
  return id;
}

// A component definition whose contents are `context`, entered in the model-wide definitions list.
inline EntityId WriteDefinition(MutationWriter& writer, uint64_t context) {
  detail::ComponentDefinitionRecord definition;
  definition.context = context;
  const EntityId id = writer.Create(EntityType::kComponentDefinition, std::move(definition));
  writer.SetMember(0, ListNumber::kDefinitions, id, true);
  return id;
}

// A group or component instance (`type`) in `context`, entered in its own list and the elements list.
inline EntityId WriteContainer(MutationWriter& writer, EntityType type, detail::ContainerRecord container,
                               uint64_t context = 0) {
  const EntityId id = writer.Create(type, std::move(container));
  writer.SetMember(context, detail::MemberListOfType(type), id, true);
  writer.SetMember(context, ListNumber::kElements, id, true);
  return id;
}

// A triangle of three vertices and three edges; returns the vertices, then the edges.
inline std::vector<EntityId> WriteTriangle(MutationWriter& writer, uint64_t context = 0, double z = 0.0) {
  const EntityId a = WriteVertex(writer, {0, 0, z}, context);
  const EntityId b = WriteVertex(writer, {1, 0, z}, context);
  const EntityId c = WriteVertex(writer, {0, 1, z}, context);
  return {
      a, b, c, WriteEdge(writer, a, b, context), WriteEdge(writer, b, c, context), WriteEdge(writer, c, a, context)};
}

// A face whose one loop runs along the edges of a WriteTriangle result in their own direction.
inline EntityId WriteTriangleFace(MutationWriter& writer, const std::vector<EntityId>& triangle, uint64_t context = 0,
                                  std::optional<EntityId> material = std::nullopt) {
  const detail::LoopEdges loop{{triangle[3], triangle[4], triangle[5]}, {false, false, false}};
  return writer.CreateFace(context, std::span(&loop, 1), {.material = material}, false);
}

// Runs `edit` with one writer scope inside a new operation and commits it.
template <typename Edit>
ModelChangeSet CommitEdit(Model& model, std::string name, Edit edit) {
  auto operation = model.BeginOperation(std::move(name));
  EXPECT_TRUE(operation.has_value());
  {
    MutationWriter writer(*model.GetState());
    edit(writer);
    writer.Finish();
  }
  auto changes = operation->Commit();
  EXPECT_TRUE(changes.has_value());
  return std::move(*changes);
}

}  // namespace model::test
