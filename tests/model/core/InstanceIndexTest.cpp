// The instance index after the edits that place, move or repaint many containers at once: its answers are the
// records' own, whether it takes the containers noted since its build one by one, merged per definition or by
// building again, and through undo and redo.
#include <gtest/gtest.h>

#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "BuilderShapes.h"
#include "core/detail/ModelState.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/EntitySnapshot.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"

namespace model::detail {
namespace {

using Affine = cgmath::Affine3<double>;

// The live instances and groups placing `definition`, ascending, read from every record.
std::vector<EntityId> ScannedInstances(const ModelState& state, EntityId definition) {
  // This is the slow reference answer. Walking the id values upwards yields an ascending list
  // without sorting.
  std::vector<EntityId> placing;
  for (uint64_t value = 0; value < state.entities.Count(); ++value) {
    const EntityRecord* record = state.entities.FindLive(EntityId{value});
    // The type is checked before the payload is read as a container, since other records carry
    // other payloads.
    if (record == nullptr || !IsContainerType(record->type)) continue;
    if (record->payload.Get<ContainerRecord>().definition == definition) placing.push_back(EntityId{value});
  }
  return placing;
}

// Every definition is compared, including those the edit did not touch and those it created, so an
// id left behind under its old definition shows up as well.
void ExpectIndexAnswersAsTheRecords(ModelState& state) {
  for (const EntityId definition : state.definitions) {
    SCOPED_TRACE(testing::Message() << "definition " << definition.GetValue());
    const std::span<const EntityId> indexed = state.InstancesOf(definition);
    // The span is copied because spans have no equality operator. Comparing vectors also checks
    // order, so the index must answer in ascending order without repeats.
    EXPECT_EQ(std::vector<EntityId>(indexed.begin(), indexed.end()), ScannedInstances(state, definition));
  }
}

// `count` instances of a box in the root, and a group whose definition places two more of them.
Model PlacedBoxes(int count) {
  // The box ends up placed count + 2 times: for 3, three times in the root and twice inside the
  // pair. The pair is placed once, by the group.
  ModelBuilder builder;
  const ComponentDefinition box = builder.AddComponentDefinition("box");
  test::AddClosedBox(builder, box.GetEntities(), 0.5);
  for (int i = 0; i < count; ++i) {
    builder.AddComponentInstance(builder.RootEntities(), "", box, Affine::Translation({i * 1.0, 0, 0}), std::nullopt,
                                 false);
  }
  // These two placements lie outside the root, so an index that looked only there would come out
  // two short.
  const ComponentDefinition pair = builder.AddComponentDefinition("pair");
  for (int i = 0; i < 2; ++i) {
    builder.AddComponentInstance(pair.GetEntities(), "", box, Affine::Translation({0, i * 1.0, 0}), std::nullopt,
                                 false);
  }
  builder.AddGroup(builder.RootEntities(), "pair", pair, Affine::Translation({0, -2, 0}), std::nullopt, false);
  auto built = builder.Build();
  // The message is streamed only when the check fails, so the error is not read from a successful
  // result.
  EXPECT_TRUE(built.has_value()) << built.error().message;
  // A function that returns a value cannot use the ASSERT macros, so a failed build is recorded
  // and an empty model returned.
  return built.has_value() ? std::move(*built) : Model();
}

std::vector<ComponentInstance> RootInstances(const Model& model) {
  return model.GetRootEntities().GetInstances();
}

using Edit = std::function<std::expected<void, ModelError>(Model& model, const ModelOperation& operation)>;

std::expected<void, ModelError> PasteEverything(const Model& from, Model& into, const ModelOperation& operation) {
  const Entities root = from.GetRootEntities();
  // The snapshot is captured before anything is pasted, so pasting a model into itself does not
  // pick up its own new copies.
  auto snapshot = EntitySnapshot::Capture(root, root.GetElements());
  if (!snapshot) return std::unexpected(snapshot.error());
  // The shift keeps the copies clear of the originals: boxes go from y 0 to 10, and the group from
  // -2 to 8.
  auto pasted = into.GetRootEntities().PasteEntities(operation, *snapshot, Affine::Translation({0, 10, 0}));
  if (!pasted) return std::unexpected(pasted.error());
  return {};
}

TEST(InstanceIndex, AnswersAsTheRecordsAfterEditsOfManyContainers) {
  struct Case {
    std::string name;
    Edit edit;
  };
  const std::vector<Case> cases{
      {"pasted into its own model",
       [](Model& model, const ModelOperation& operation) { return PasteEverything(model, model, operation); }},
      {"pasted from another model, as an import",
       [](Model& model, const ModelOperation& operation) {
         // This model is destroyed when the edit returns, before the index is checked, so the
         // answers cannot lean on it.
         const Model other = PlacedBoxes(static_cast<int>(RootInstances(model).size()));
         return PasteEverything(other, model, operation);
       }},
      {"moved onto a definition of their own",
       [](Model& model, const ModelOperation& operation) {
         const std::vector<ComponentInstance> instances = RootInstances(model);
         // Just over half move, 2 of 3 or 301 of 600, so the old definition keeps some placements
         // while the new one gains the rest.
         return MakeInstancesUnique(operation, std::span(instances).first(instances.size() / 2 + 1));
       }},
      {"painted",
       [](Model& model, const ModelOperation& operation) -> std::expected<void, ModelError> {
         // Painting changes the containers' records but not what they place, so the lists must
         // come out as they were.
         for (const ComponentInstance& instance : RootInstances(model)) {
           if (auto painted = instance.Paint(operation, Color{.red = 1.0f, .green = 0.0f, .blue = 0.0f}); !painted) {
             return painted;
           }
         }
         return {};
       }},
      {"erased",
       [](Model& model, const ModelOperation& operation) {
         const std::vector<ComponentInstance> instances = RootInstances(model);
         // A third plus one is erased, 2 of 3 or 201 of 600. The scan skips these records as no
         // longer live, and the index has to drop them too.
         const std::vector<DrawingElement> erased(instances.begin(), instances.begin() + instances.size() / 3 + 1);
         return model.GetRootEntities().EraseElements(operation, erased);
       }},
  };
  // A few notes go in one by one, a few hundred merged per definition, and thousands past the notes' limit build
  // the index again.
  for (const int count : {3, 600, 5000}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << count << " instances");
      // Each case gets a new model, so notes from one edit cannot change how the next is taken in.
      Model model = PlacedBoxes(count);
      ModelState& state = *model.GetState();
      // Asking before the edit makes sure an index exists, so the edit reaches it as notes.
      // Without this, the first question afterwards could be answered by a plain first build.
      ExpectIndexAnswersAsTheRecords(state);

      auto operation = model.BeginOperation(c.name);
      ASSERT_TRUE(operation.has_value());
      auto edited = c.edit(model, *operation);
      ASSERT_TRUE(edited.has_value()) << edited.error().message;
      ASSERT_TRUE(operation->Commit().has_value());
      ExpectIndexAnswersAsTheRecords(state);
      // The index is questioned after each step, so undo and redo each start from an index that
      // has caught up with the step before.
      ASSERT_TRUE(model.Undo().has_value());
      ExpectIndexAnswersAsTheRecords(state);
      ASSERT_TRUE(model.Redo().has_value());
      ExpectIndexAnswersAsTheRecords(state);
    }
  }
}

}  // namespace
}  // namespace model::detail
