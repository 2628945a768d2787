// Seeded property test of operations: after random edits and revisions of the last step, undoing each operation
// gives back exactly the model as it was before it, and redoing gives back exactly the model as it was committed.
#include <gtest/gtest.h>

#include <initializer_list>
#include <random>

#include "EditTestSupport.h"
#include "core/detail/DerivedData.h"

namespace model::test {
namespace {

// Makes random edits from one seeded generator, choosing targets among whatever the model holds at
// that moment. A seed repeats the same edits only with the same standard library and compiler,
// because the language fixes neither the distribution's algorithm nor the order in which arguments
// that draw numbers are evaluated.
class RandomEditor {
 public:
  // With `position_edits`, a vertex is moved half the time through the writer's position edit, which journals
  // the position alone, so that it meets whole edits of the same vertex in every order and nesting.
  RandomEditor(Model& model, uint32_t seed, bool position_edits = false)
      : model_(model), random_(seed), position_edits_(position_edits) {}

  // One scope of a few random edits; nested scopes finish or roll back at random.
  void Edit(MutationWriter& writer, int depth = 0) {
    const int edits = Pick(1, 6);
    for (int i = 0; i < edits; ++i) {
      // Draws 8 and 9 go to the nested scope. A draw that finds nothing suitable in its context
      // does nothing, so a whole step can end without a change.
      switch (Pick(0, 9)) {
        case 0:
        case 1:
          WriteVertex(writer, {Coordinate(), Coordinate(), Coordinate()}, Context());
          break;
        case 2: {
          const uint64_t context = Context();
          const auto& vertices = State().contexts[context].vertices;
          if (vertices.size() >= 2) WriteEdge(writer, Any(vertices), Any(vertices), context);
          break;
        }
        case 3: {
          const auto& vertices = State().contexts[Context()].vertices;
          if (vertices.empty()) break;
          const EntityId vertex = Any(vertices);
          // The draw is made only with position edits on, so one seed gives different sequences in
          // the two modes. The position edit changes y and the whole edit below changes x, so a
          // vertex that meets both keeps a trace of each.
          if (position_edits_ && Pick(0, 1) == 0) {
            writer.EditPosition(vertex).y = Coordinate();
          } else {
            writer.Edit(vertex).payload.Get<detail::VertexRecord>().position.x = Coordinate();
          }
          break;
        }
        case 4: {
          const auto& edges = State().contexts[Context()].edges;
          if (!edges.empty()) {
            auto& edge = writer.Edit(Any(edges)).payload.Get<detail::EdgeRecord>();
            edge.hidden = !edge.hidden;
          }
          break;
        }
        case 5: {
          // As erasing does, an edge takes the faces it bounds along, and a face its loops.
          const uint64_t context = Context();
          const auto& elements = State().contexts[context].elements;
          if (elements.empty()) break;
          const EntityId element = Any(elements);
          if (State().entities[element].type == EntityType::kEdge) {
            const auto uses = State().EdgeUsesAtEdge(context, element);
            std::vector<EntityId> faces;
            // The faces are gathered before any is deleted, because deleting a face with its loops
            // also affects the edge uses being read here.
            for (const EntityId use : uses)
              faces.push_back(State().entities[use].payload.Get<detail::EdgeUseRecord>().face);
            for (const EntityId face : faces) {
              // One face can use the edge more than once and so be listed twice; the second time
              // it is already deleted and is passed over.
              if (!State().entities[face].deleted) writer.DeleteFaceWithLoops(face);
            }
          }
          if (State().entities[element].type == EntityType::kFace) {
            writer.DeleteFaceWithLoops(element);
          } else {
            writer.Delete(element);
          }
          break;
        }
        case 6: {
          const uint64_t context = Context();
          const auto& edges = State().contexts[context].edges;
          if (edges.size() >= 3) {
            // The three edges are drawn independently, so they may repeat and need not join up.
            // The tests compare states and do not ask for sound geometry.
            const detail::LoopEdges loop{{Any(edges), Any(edges), Any(edges)}, {false, true, false}};
            writer.CreateFace(context, std::span(&loop, 1), {}, false);
          }
          break;
        }
        case 7:
          if (Pick(0, 3) == 0) {
            writer.AddContext();
          } else {
            units::UnitSettings units = State().units;
            units.decimals = static_cast<uint32_t>(Pick(0, 6));
            writer.SetUnitSettings(units);
            // Only three keys exist, so later steps often meet a key that an earlier one wrote,
            // with a new value or with none.
            writer.SetPluginData("plugin." + std::to_string(Pick(0, 2)),
                                 Pick(0, 1) ? std::optional<std::string>(std::string(Pick(1, 40), 'x')) : std::nullopt);
          }
          break;
        default:
          // Scopes nest at most three deep, at depths 0, 1 and 2; a draw at depth 2 does nothing.
          if (depth < 2) {
            // The inner writer works on the same state while the outer one is still open. One time
            // in three it leaves its block without Finish, and only its own edits may then be
            // lost.
            MutationWriter inner(State());
            Edit(inner, depth + 1);
            if (Pick(0, 2) != 0) inner.Finish();
          }
          break;
      }
    }
  }

 private:
  detail::ModelState& State() { return *model_.GetState(); }
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  // Gives multiples of 0.5 from -25 to 25, which doubles hold exactly.
  double Coordinate() { return Pick(-50, 50) * 0.5; }
  // The list must not be empty: the upper bound would be -1, below the lower one, which the
  // distribution does not allow. Callers check the size first.
  EntityId Any(const detail::MemberIds& ids) {
    return ids[static_cast<size_t>(Pick(0, static_cast<int>(ids.size()) - 1))];
  }
  // A live context, the root more often than the others.
  uint64_t Context() {
    std::vector<uint64_t> live;
    for (uint64_t c = 0; c < State().contexts.size(); ++c) {
      if (State().contexts[c].live) live.push_back(c);
    }
    // With three live contexts the root comes up 7 times in 9: two thirds directly, and a third of
    // the remaining third.
    return Pick(0, 2) == 0 ? live[static_cast<size_t>(Pick(0, static_cast<int>(live.size()) - 1))] : 0;
  }

  Model& model_;
  std::mt19937 random_;
  bool position_edits_;
};

// Keeps committed[k] as the state with k entries on the undo stack, committed[0] being the empty
// model. Amending replaces the last snapshot, and an aborted or empty step adds none.
void RetraceEveryCommittedState(std::initializer_list<uint32_t> seeds, bool position_edits) {
  for (const uint32_t seed : seeds) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Model model;
    RandomEditor editor(model, seed, position_edits);
    std::mt19937 choices(seed * 7919);
    std::vector<StateSnapshot> committed{Snapshot(*model.GetState())};
    for (int step = 0; step < 40; ++step) {
      auto operation = model.BeginOperation("Random");
      // Now and then the last step is revised: written back, redone differently and amended into its entry.
      const uint64_t revision = model.GetRevision();
      // The first two conditions guard the call: with only the empty model committed there is
      // nothing to write back, and RestoreLastEdit already changes the model when it succeeds.
      const bool revise = committed.size() > 1 && choices() % 4 == 0 && operation->RestoreLastEdit(revision);
      if (revise) ExpectSameModelAs(Snapshot(*model.GetState()), committed[committed.size() - 2], false);
      {
        MutationWriter writer(*model.GetState());
        editor.Edit(writer);
        writer.Finish();
      }
      if (choices() % 6 == 0) {
        operation->Abort();
        // After a revision the abort must also bring back the step that was written back, so the
        // state expected here is the last one in either case.
        ExpectSameModelAs(Snapshot(*model.GetState()), committed.back());
        continue;
      }
      if (revise) {
        ASSERT_TRUE(operation->CommitAmending(revision).has_value());
        committed.back() = Snapshot(*model.GetState());
        continue;
      }
      const auto changes = operation->Commit();
      ASSERT_TRUE(changes.has_value());
      // A step that changed nothing leaves the revision as it was and makes no undo entry. Pushing
      // a snapshot for it would break the count asserted after the loop.
      if (changes->GetRevisionAfter() != changes->GetRevisionBefore()) {
        committed.push_back(Snapshot(*model.GetState()));
      } else {
        ExpectSameModelAs(Snapshot(*model.GetState()), committed.back());
      }
    }
    ASSERT_EQ(model.GetUndoCount() + 1, committed.size());
    // With three snapshots the undos must give committed[1] and committed[0], and the redos below
    // committed[1] and committed[2].
    for (size_t i = committed.size() - 1; i > 0; --i) {
      ASSERT_TRUE(model.Undo().has_value());
      ExpectSameModelAs(Snapshot(*model.GetState()), committed[i - 1]);
    }
    for (size_t i = 1; i < committed.size(); ++i) {
      ASSERT_TRUE(model.Redo().has_value());
      ExpectSameModelAs(Snapshot(*model.GetState()), committed[i]);
    }
  }
}

TEST(UndoRedoProperty, UndoAndRedoRetraceEveryCommittedState) {
  RetraceEveryCommittedState({1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}, false);
}

TEST(UndoRedoProperty, PositionEditsRetraceEveryCommittedState) {
  RetraceEveryCommittedState({1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 21u, 22u, 23u, 24u}, true);
}

// The derived data after an edit, an undo or a redo is exactly what a rebuild of every context from scratch gives.
void ExpectDerivedAsRebuiltWhole(detail::ModelState& state) {
  // The bounds kept up by the edits are copied first, since the rebuild overwrites them. The state
  // is left with the rebuilt data, so each call checks only what changed since the previous one.
  std::vector<std::optional<cgmath::BBox3<double>>> entities;
  for (uint64_t id = 0; id < state.element_bounds.Size(); ++id) {
    entities.push_back(state.element_bounds.Bounds(state.entities, EntityId(id)));
  }
  std::vector<std::optional<cgmath::BBox3<double>>> contexts;
  for (const auto& derived : state.context_derived) contexts.push_back(derived.bounds);
  for (uint64_t context = 0; context < state.contexts.size(); ++context) {
    detail::MarkContextStale(state, context, true);
  }
  state.RebuildDerivedData();
  for (uint64_t id = 0; id < entities.size(); ++id) {
    // The values are optional, so an entity without bounds must also have none after the rebuild.
    ASSERT_EQ(entities[id], state.element_bounds.Bounds(state.entities, EntityId(id)))
        << "entity " << id << " of type " << static_cast<int>(state.entities[EntityId(id)].type);
  }
  for (size_t context = 0; context < contexts.size(); ++context) {
    ASSERT_EQ(contexts[context], state.context_derived[context].bounds) << "context " << context;
  }
}

void FollowDerivedData(std::initializer_list<uint32_t> seeds, bool position_edits) {
  for (const uint32_t seed : seeds) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Model model;
    // The reference is held across commits, undos and redos, so the test relies on the model
    // keeping one state object throughout.
    detail::ModelState& state = *model.GetState();
    RandomEditor editor(model, seed, position_edits);
    std::mt19937 choices(seed);
    for (int step = 0; step < 60; ++step) {
      auto operation = model.BeginOperation("Random");
      {
        MutationWriter writer(state);
        editor.Edit(writer);
        writer.Finish();
      }
      if (choices() % 6 == 0) {
        operation->Abort();
      } else {
        ASSERT_TRUE(operation->Commit().has_value());
      }
      // A fatal failure in the helper returns only from the helper; this wrapper ends the run at
      // the first step that disagrees.
      ASSERT_NO_FATAL_FAILURE(ExpectDerivedAsRebuiltWhole(state));
      // Undo gives no value when nothing is left to undo, and the checks are then skipped. When no
      // redo follows, the next step edits from the earlier state.
      if (choices() % 4 == 0 && model.Undo().has_value()) {
        ASSERT_NO_FATAL_FAILURE(ExpectDerivedAsRebuiltWhole(state));
        if (choices() % 2 == 0 && model.Redo().has_value()) {
          ASSERT_NO_FATAL_FAILURE(ExpectDerivedAsRebuiltWhole(state));
        }
      }
    }
  }
}

TEST(UndoRedoProperty, DerivedDataFollowsEachChangeAsAWholeRebuildWould) {
  FollowDerivedData({11u, 12u, 13u, 14u, 15u, 16u}, false);
}

TEST(UndoRedoProperty, DerivedDataFollowsPositionEditsAsAWholeRebuildWould) {
  FollowDerivedData({11u, 12u, 13u, 14u, 15u, 16u}, true);
}

}  // namespace
}  // namespace model::test
