// Tests of finishing a writer scope: change categories by kind of change, no-op edits, payload equality.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "EditTestSupport.h"
#include "core/detail/ChangeClassification.h"
#include "core/detail/CommittedRangeCheck.h"
#include "core/detail/History.h"

namespace model::test {
namespace {

using detail::EdgeRecord;
using detail::FaceRecord;
using detail::PayloadsEqual;

// Short names for the table rows, which join them with | where one edit notes several categories.
constexpr auto kGeometry = ChangeCategory::kGeometry;
constexpr auto kContents = ChangeCategory::kContents;
constexpr auto kAppearance = ChangeCategory::kAppearance;
constexpr auto kTopology = ChangeCategory::kTopology;
constexpr auto kVisibility = ChangeCategory::kVisibility;
constexpr auto kMetadata = ChangeCategory::kMetadata;

// A model with a triangle in the root, a definition with its own context 1 and a face in the root.
class FinishTest : public testing::Test {
 protected:
  // The triangle comes first because the face is built from its ids. Everything is committed
  // before a test starts, so the scopes under test see these records as existing ones, not as
  // their own creations.
  void SetUp() override {
    CommitEdit(model_, "Setup", [&](MutationWriter& writer) {
      triangle_ = WriteTriangle(writer);
      const uint64_t context = writer.AddContext();
      definition_ = WriteDefinition(writer, context);
      face_ = WriteTriangleFace(writer, triangle_);
    });
  }

  // Returns the live state, not a snapshot, so a value that must outlast a later write has to be
  // copied.
  detail::ModelState& State() { return *model_.GetState(); }

  // Runs one finished scope in a fresh operation and returns what it noted; the operation is then aborted.
  detail::ActiveOperation Noted(const std::function<void(MutationWriter&)>& edit) {
    auto operation = model_.BeginOperation("Classify");
    // Copied before the writer runs, to tell afterwards whether finishing the scope moved the
    // stamp.
    const uint64_t stamp = State().edit_stamp;
    {
      // The inner block ends the writer's life before the operation is read and aborted.
      MutationWriter writer(State());
      edit(writer);
      writer.Finish();
    }
    stamp_advanced_ = State().edit_stamp != stamp;
    // Copied by value because the caller inspects it after Abort has ended the active operation.
    detail::ActiveOperation noted = *State().history.active;
    // Takes the edit back, so the next row starts again from the records of SetUp.
    operation->Abort();
    return noted;
  }

  Model model_;
  // The tests index this by position: 0 to 2 are vertices and 3 to 5 are edges.
  std::vector<EntityId> triangle_;
  EntityId definition_;
  EntityId face_;
  // Overwritten by each call of Noted, so it must be read before the next call.
  bool stamp_advanced_ = false;
};

TEST_F(FinishTest, EachKindOfChangeNotesItsCategoriesForItsContext) {
  struct Row {
    const char* name;
    std::function<void(MutationWriter&)> edit;
    // Compared for equality, so a category too many fails the row just as a missing one does.
    ChangeCategory categories;
    // Empty for a change that belongs to the model as a whole; the row then expects no changed
    // context at all.
    std::optional<uint64_t> context;
  };
  // The reference return type is spelled out because a plain lambda would return a copy, and the
  // row's edit would be lost.
  auto edge = [&](MutationWriter& writer) -> EdgeRecord& {
    return writer.Edit(triangle_[3]).payload.Get<EdgeRecord>();
  };
  auto definition = [&](MutationWriter& writer) -> detail::ComponentDefinitionRecord& {
    return writer.Edit(definition_).payload.Get<detail::ComponentDefinitionRecord>();
  };
  const Row rows[] = {
      {"edge softened", [&](MutationWriter& w) { edge(w).soft = true; }, kVisibility, 0},
      {"edge painted",
       [&](MutationWriter& w) { edge(w).attributes.Set(&detail::EdgeAttributes::material, triangle_[0]); }, kAppearance,
       0},
      {"edge end moved", [&](MutationWriter& w) { edge(w).end = triangle_[2]; }, kGeometry, 0},
      {"edge plugin data",
       [&](MutationWriter& w) {
         // Set through the same attributes object as the material above, yet noted as metadata
         // instead of appearance: the category depends on which attribute differs, not on the
         // record's type.
         edge(w).attributes.Set(&detail::EdgeAttributes::plugin_data,
                                detail::SharedPluginData::Make(detail::PluginDataMap{{"p", "v"}}));
       },
       kMetadata, 0},
      {"face placed",
       [&](MutationWriter& w) {
         // The transform is the identity, but setting it still counts as a change of appearance.
         w.Edit(face_).payload.Get<FaceRecord>().attributes.Set(&detail::FaceAttributes::uv_transform,
                                                                UvTransform{1, 0, 0, 0, 1, 0, 0, 0, 1});
       },
       kAppearance, 0},
      {"vertex moved",
       [&](MutationWriter& w) { w.Edit(triangle_[0]).payload.Get<detail::VertexRecord>().position.z = 1; },
       kGeometry | kTopology, 0},
      {"definition renamed", [&](MutationWriter& w) { definition(w).name = "Chair"; }, kMetadata, 1},
      {"definition faces the camera", [&](MutationWriter& w) { definition(w).facing_camera = true; },
       kMetadata | kTopology | kContents, 1},
      {"material added",
       [&](MutationWriter& w) {
         const EntityId material = w.Create(EntityType::kMaterial, detail::MaterialRecord{});
         // The material is listed under context 0, but the row expects no context to be noted for
         // it.
         w.SetMember(0, ListNumber::kMaterials, material, true);
       },
       kMetadata, std::nullopt},
      {"group added",
       [&](MutationWriter& w) {
         // The group places the definition that owns context 1, but the change is noted for
         // context 0, where the group itself is added.
         detail::ContainerRecord group;
         group.definition = definition_;
         WriteContainer(w, EntityType::kGroup, std::move(group));
       },
       kContents | kTopology, 0},
      {"units changed",
       [&](MutationWriter& w) {
         units::UnitSettings units;
         units.decimals = 1;
         w.SetUnitSettings(units);
       },
       kMetadata, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const detail::ActiveOperation noted = Noted(row.edit);
    EXPECT_EQ(noted.categories, row.categories);
    // Each of these rows touches a single context, so that context's categories must equal those
    // of the whole operation.
    if (row.context) {
      EXPECT_EQ(noted.changed_contexts, std::vector<uint64_t>{*row.context});
      EXPECT_EQ(noted.context_categories.at(*row.context), row.categories);
    } else {
      EXPECT_TRUE(noted.changed_contexts.empty());
    }
    EXPECT_TRUE(stamp_advanced_);
  }
}

// What counts is the difference between the start and the end of the scope, not the number of
// writes in between. Each row makes real edits and undoes them before Finish, which must leave no
// trace.
TEST_F(FinishTest, ChangesThatComeBackToTheirStartNoteNothing) {
  struct Row {
    const char* name;
    std::function<void(MutationWriter&)> edit;
  };
  const Row rows[] = {
      {"field set and set back",
       [&](MutationWriter& w) {
         // Both edits go through one writer. Had the scope been finished between them, the first
         // would have been noted as a visibility change.
         w.Edit(triangle_[3]).payload.Get<EdgeRecord>().hidden = true;
         w.Edit(triangle_[3]).payload.Get<EdgeRecord>().hidden = false;
       }},
      {"created and deleted",
       [&](MutationWriter& w) {
         w.Delete(WriteVertex(w, {4, 4, 4}));
       }},
      {"created, listed, unlisted",
       [&](MutationWriter& w) {
         const EntityId id = w.Create(EntityType::kGuide, detail::GuideRecord{});
         w.SetMember(0, ListNumber::kGuides, id, true);
         // Unlisting before the delete leaves no membership that refers to the id, so creation and
         // deletion can cancel out.
         w.SetMember(0, ListNumber::kGuides, id, false);
         w.Delete(id);
       }},
      {"face created and deleted",
       [&](MutationWriter& w) {
         // The span covers one local loop, so the face gets a single loop. The loop has to go
         // together with the face, since a leftover record would keep the journal from being
         // empty.
         const detail::LoopEdges loop{{triangle_[3], triangle_[4], triangle_[5]}, {true, true, true}};
         w.DeleteFaceWithLoops(w.CreateFace(0, std::span(&loop, 1), {}, false));
       }},
      {"member removed and added back",
       [&](MutationWriter& w) {
         w.SetMember(0, ListNumber::kVertices, triangle_[1], false);
         w.SetMember(0, ListNumber::kVertices, triangle_[1], true);
       }},
      {"settings and plugin data restored",
       [&](MutationWriter& w) {
         // A copy, not a reference: a reference into the state would follow the first SetSun, and
         // the second call would then write hour 9 again instead of the old value. The same holds
         // for the units, scenes and transition below.
         const SunSettings sun = State().sun;
         SunSettings other = sun;
         other.hour = 9;
         w.SetSun(other);
         w.SetSun(sun);
         const units::UnitSettings units = State().units;
         units::UnitSettings inches = units;
         inches.lengthUnit = 0;
         w.SetUnitSettings(inches);
         w.SetUnitSettings(units);
         const std::vector<Scene> scenes = State().scenes;
         Scene front;
         front.name = "Front";
         w.SetScenes({front});
         w.SetScenes(scenes);
         const SceneTransition transition = State().scene_transition;
         SceneTransition slow = transition;
         slow.glide_time = 5;
         w.SetSceneTransition(slow);
         w.SetSceneTransition(transition);
         w.SetPluginData("p", "x");
         // Passing nullopt removes the key, which the model did not have before this row.
         w.SetPluginData("p", std::nullopt);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto operation = model_.BeginOperation("Nothing");
    const uint64_t stamp = State().edit_stamp;
    {
      MutationWriter writer(State());
      row.edit(writer);
      writer.Finish();
    }
    // The three checks cover what a no-op could leave behind: a change reported by the operation,
    // a moved stamp and journal entries. They run before Abort, while the operation is still
    // active.
    EXPECT_FALSE(operation->HasChanges());
    EXPECT_EQ(State().edit_stamp, stamp);
    EXPECT_TRUE(State().history.active->changes.IsEmpty());
    operation->Abort();
  }
}

// Counterpart of the "created, listed, unlisted" row above. There the deleted id ends in no list
// and the creation vanishes; here the id is still in the guide list at Finish, so both the
// creation and the membership must stay in the journal.
TEST_F(FinishTest, ACreatedRecordLeftInAListKeepsTheCreation) {
  auto operation = model_.BeginOperation("Keep");
  {
    MutationWriter writer(State());
    const EntityId id = writer.Create(EntityType::kGuide, detail::GuideRecord{});
    writer.SetMember(0, ListNumber::kGuides, id, true);
    writer.Delete(id);
    writer.SetMember(0, ListNumber::kGuides, id, true);  // a deleted record still listed
    writer.Finish();
  }
  const detail::Journal& journal = State().history.active->changes;
  EXPECT_TRUE(journal.HasCreated());
  EXPECT_FALSE(journal.created_memberships.empty());
}

// Finish can drop an edit only if the old and new payloads compare equal, so these rows fix what
// counts as no change.
TEST(PayloadsEqual, ComparesFieldsTheWayChangesAreDetected) {
  const double nan = std::nan("");
  auto edge_with = [](detail::SharedPluginData data) {
    EdgeRecord edge;
    edge.attributes.Set(&detail::EdgeAttributes::plugin_data, std::move(data));
    return detail::EntityPayload(edge);
  };
  // Every call allocates its own texture, so two payloads never share a pointer and equal bytes
  // must be found by comparing content.
  auto material_with = [](std::vector<uint8_t> bytes) {
    detail::MaterialRecord material;
    material.texture = std::make_shared<const ImageTexture>(ImageTexture{std::move(bytes), 1.0, 1.0});
    return detail::EntityPayload(material);
  };
  struct Row {
    const char* name;
    detail::EntityPayload a;
    detail::EntityPayload b;
    bool equal;
  };
  // The first two rows rule out a bytewise comparison: it would call two identical NaNs equal and
  // tell +0 from -0, the reverse of what is expected here.
  const Row rows[] = {
      {"NaN never equals", detail::VertexRecord{{nan, 0, 0}}, detail::VertexRecord{{nan, 0, 0}}, false},
      {"+0 equals -0", detail::VertexRecord{{0.0, 0, 0}}, detail::VertexRecord{{-0.0, 0, 0}}, true},
      {"no plugin data equals an empty map", edge_with(nullptr), edge_with(detail::SharedPluginData::Make({})), true},
      {"plugin data by content", edge_with(detail::SharedPluginData::Make(detail::PluginDataMap{{"a", "1"}})),
       edge_with(detail::SharedPluginData::Make(detail::PluginDataMap{{"a", "1"}})), true},
      {"plugin data values differ", edge_with(detail::SharedPluginData::Make(detail::PluginDataMap{{"a", "1"}})),
       edge_with(detail::SharedPluginData::Make(detail::PluginDataMap{{"a", "2"}})), false},
      {"textures by bytes", material_with({1, 2, 3}), material_with({1, 2, 3}), true},
      {"textures differ", material_with({1, 2, 3}), material_with({1, 2}), false},
      {"placeholders", detail::EmptyPayload{}, detail::EmptyPayload{}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PayloadsEqual(row.a, row.b), row.equal);
  }
}

// Follows from "NaN never equals": the edit stores the value already there, but the comparison
// finds a difference, so the same categories are noted as for a moved vertex.
TEST_F(FinishTest, WritingNanOverNanStaysAChange) {
  // A named local, so that it stays alive through both the commit and the later scope; an unnamed
  // temporary would be gone after this statement.
  const detail::CommittedRangeWaiver nan_positions;
  const double nan = std::nan("");
  // Committed first so that the second write starts from a stored NaN, not from the ordinary
  // position of SetUp.
  CommitEdit(model_, "NaN",
             [&](MutationWriter& w) { w.Edit(triangle_[2]).payload.Get<detail::VertexRecord>().position.x = nan; });
  const detail::ActiveOperation noted =
      Noted([&](MutationWriter& w) { w.Edit(triangle_[2]).payload.Get<detail::VertexRecord>().position.x = nan; });
  EXPECT_EQ(noted.categories, kGeometry | kTopology);
}

}  // namespace
}  // namespace model::test
