/*
 * Runs scripts against a small document drawn through the C++ model, and checks that the objects
 * scripts get for its entities keep their identity and validity while the model changes. Edits
 * come from both sides, script operations and direct model operations, and the next read from a
 * script has to show them. Names declared in one console input stay visible in later ones of the
 * same runtime, so steps build on each other and their order matters. The later tests bring in
 * garbage collection and memory budgets, where the number of wrappers still held decides the
 * outcome.
 */
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>

#include "ConsoleSteps.h"
#include "ScriptFixture.h"
#include "model/Edge.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/Entity.h"
#include "model/FaceFill.h"
#include "model/Group.h"
#include "model/Guide.h"
#include "model/Model.h"
#include "model/ModelOperation.h"

namespace scripting {
namespace {

using testing::ScriptFixture;
using testing::Step;

// A document with two loose edges and a guide point, and the console steps scripts take through it.
class EntityTest : public ScriptFixture {
 protected:
  // Draws everything in one committed operation, so the whole drawing is a single undo step. A
  // test that undoes once more than it edited therefore ends with 0 entities, not 2.
  void SetUp() override {
    ScriptFixture::SetUp();
    model::Model& model = document_.GetMutableModel();
    auto operation = model.BeginOperation("Draw");
    ASSERT_TRUE(operation.has_value());
    const model::Entities root = model.GetRootEntities();
    ASSERT_TRUE(root.AddEdge(*operation, {0, 0, 0}, {1, 0, 0}, std::nullopt, {}).has_value());
    ASSERT_TRUE(root.AddEdge(*operation, {0, 2, 0}, {1, 2, 0}, std::nullopt, {}).has_value());
    auto guide = root.AddGuide(*operation, {5, 5, 5}, {0, 0, 0});
    ASSERT_TRUE(guide.has_value());
    guide_ = *guide;
    ASSERT_TRUE(operation->Commit().has_value());
  }

  // The host is a parameter so that a test can pass a different document to the same runtime.
  // Console variables survive that change, which lets a script hold on to entities of the document
  // before.
  void RunSteps(document::TaskHost& host, std::span<const Step> steps) {
    testing::ExpectSteps(steps, *runtime_, [&](const char* input) { return runtime_->RunConsole(host, input, {}); });
  }

  // Erases from C++, outside any script, while a console variable may still refer to the guide.
  // The commit makes it an undo step of its own, which a later undo() from the console takes back.
  void EraseGuide() {
    model::Model& model = document_.GetMutableModel();
    auto operation = model.BeginOperation("Erase");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(model.GetRootEntities().EraseEntity(*operation, guide_).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
  }

  // Set in SetUp once the guide exists; EraseGuide needs it to name the entity without going
  // through a script.
  model::Entity guide_;
};

// Positions follow the order edge, edge, guide, so at(-1) is at(2), while at(3) and at(-4) fall
// just outside the three elements. The steps share `all`, `g` and `id`. The undo near the end
// takes back only the Hide operation, which is why the guide is still there to answer.
TEST_F(EntityTest, CollectionsAndElementsReadTheDocument) {
  const Step steps[] = {
      {"const all = quarvel.activeModel.entities; all.length", "3\n"},
      {"all.toArray().map((element) => element.type)", "[\"Edge\", \"Edge\", \"Guide\"]\n"},
      {"all === quarvel.activeModel.entities && all === quarvel.activeModel.activeEntities", "true\n"},
      {"all.at(-1) === all.at(2) && all.at(0) === all.toArray()[0]", "true\n"},
      {"[all.at(3), all.at(-4)]", "[undefined, undefined]\n"},
      {"all.at(1.7)", "TypeError: Index must be an integer", true},
      {"all.at('1')", "TypeError: Index must be an integer", true},
      {"[all.ofType('Edge').length, all.ofType('Face').length, [...all].length]", "[2, 0, 3]\n"},
      {"String(all)", "\"Entities(3)\"\n"},
      {"JSON.stringify(all) === JSON.stringify(all.toArray())", "true\n"},
      {"const g = all.at(2); const id = g.entityId; typeof id", "\"number\"\n"},
      {"[g instanceof quarvel.Guide, g instanceof quarvel.DrawingElement, g instanceof quarvel.Entity]",
       "[true, true, true]\n"},
      {"[all.at(0) instanceof quarvel.Edge, all.at(0) instanceof quarvel.Guide, quarvel.ArcCurve.prototype.type]",
       "[true, false, \"ArcCurve\"]\n"},
      {"String(g) === `Guide(${id})` && JSON.stringify(g) === `{\"type\":\"Guide\",\"entityId\":${id}}`", "true\n"},
      {"[g.isValid, g.isDeleted, g.hidden, g.visible]", "[true, false, false, true]\n"},
      {"g.hidden = true", "ModelError: Mutation requires an active model.operation()", true},
      {"quarvel.activeModel.operation('Hide', () => { g.visible = false }); [g.hidden, g.visible]", "[true, false]\n"},
      {"quarvel.activeModel.undo(); g.hidden", "false\n"},
      {"new quarvel.Entity(0)", "TypeError: Illegal constructor", true},
      {"new quarvel.Entities(0)", "TypeError: Illegal constructor", true},
  };
  RunSteps(document_, steps);
}

// Indexing reads the context as it is after every kind of edit within one run: one made, one erased, one rolled
// back by a failed operation, one undone and redone.
TEST_F(EntityTest, IndexingFollowsEveryEditWithinARun) {
  // Each look() joins the length, whether toArray() and at() agree from both ends, whether
  // at(length) is undefined, and the last type. With three elements, i = 0 is compared with at(0)
  // and at(-3). The look inside the failing operation comes before the throw, so it sees the edge
  // that the rollback then removes.
  const RunResult result = RunText(
      "const model = quarvel.activeModel, ents = model.entities;\n"
      "const look = () => {\n"
      "  const all = ents.toArray();\n"
      "  const agree = all.every((element, i) => element === ents.at(i) && element === ents.at(i - all.length));\n"
      "  return [ents.length, agree, ents.at(all.length) === undefined, ents.at(-1).type].join();\n"
      "};\n"
      "const seen = [look()];\n"
      "const [added] = model.operation('Add', () => ents.addEdges([[0, 4, 0], [1, 4, 0]]));\n"
      "seen.push(look());\n"
      "model.operation('Erase', () => ents.erase(ents.at(0)));\n"
      "seen.push(look());\n"
      "try { model.operation('Fail', () => { ents.addEdges([[0, 6, 0], [1, 6, 0]]); seen.push(look()); "
      "throw new Error('no'); }); } catch {}\n"
      "seen.push(look());\n"
      "model.undo();\n"
      "seen.push(look());\n"
      "model.redo();\n"
      "seen.push(look(), ents.toArray().includes(added));\n"
      "console.log(seen.join(' '));");
  ASSERT_TRUE(result.has_value()) << result.error().message;
  // The lengths run 3, 4 after the add, 3 after the erase, 4 inside the failing operation, 3 once
  // it is rolled back, 4 after undo and 3 after redo. The undo takes back the erase because the
  // failed operation left no step. The last type stays Guide throughout, as an added edge is
  // listed ahead of the guide. The final true says that the added edge outlived all this.
  EXPECT_EQ(runtime_->Output(),
            "3,true,true,Guide 4,true,true,Guide 3,true,true,Guide 4,true,true,Guide 3,true,true,Guide "
            "4,true,true,Guide 3,true,true,Guide true\n");
}

// The list indexing reads is handed out again while the model is unchanged, and reaches a script through the
// Array methods it replaced: whatever the script does to it, the next reads see the model.
TEST_F(EntityTest, AScriptThatTampersWithTheListIndexingReadsChangesNothing) {
  // The replaced methods tamper first and then delegate, so damage that got through would show in
  // the very read that caused it. Each change has its own try, since one that throws must not keep
  // the others from being tried. The real methods are put back before the last reads, which then
  // show whether any damage lasted.
  const RunResult result = RunText(
      "const ents = quarvel.activeModel.entities;\n"
      "const ownAt = Array.prototype.at, ownSlice = Array.prototype.slice;\n"
      "const tamper = (list) => {\n"
      "  for (const change of [() => list.reverse(), () => { list[0] = -1; }, () => { list.length = 0; },\n"
      "                        () => list.push(7)]) {\n"
      "    try { change(); } catch {}\n"
      "  }\n"
      "};\n"
      "Array.prototype.at = function (index) { tamper(this); return ownAt.call(this, index); };\n"
      "Array.prototype.slice = function (...range) { tamper(this); return ownSlice.apply(this, range); };\n"
      "const first = ents.at(0)?.type;\n"
      "const walked = [...ents].map((element) => element.type).join();\n"
      "Array.prototype.at = ownAt;\n"
      "Array.prototype.slice = ownSlice;\n"
      "console.log(first, walked, ents.length, ents.at(-1).type, ents.toArray().map((element) => "
      "element.type).join());");
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(runtime_->Output(), "Edge Edge,Edge,Guide 3 Guide Edge,Edge,Guide\n");
}

TEST_F(EntityTest, ADeletedEntityWorksAgainOnceUndoRestoresIt) {
  // `g` and `id` are kept from here for the steps after the erase, which compare the same object
  // before and after.
  const Step before[] = {
      {"const g = quarvel.activeModel.entities.at(2); const id = g.entityId; g.type", "\"Guide\"\n"},
  };
  RunSteps(document_, before);
  // Must run between the two groups of steps: the first needs the guide alive, the second starts
  // with it deleted.
  EraseGuide();
  // A deleted entity still answers type, number and validity, but reading its properties throws.
  // The undo in the later step reaches the erase made from C++, since the refused Hide operation
  // added no step above it.
  const Step after[] = {
      {"[g.isValid, g.isDeleted, g.entityId === id, String(g) === `Guide(${id})`]", "[false, true, true, true]\n"},
      {"g.hidden", "ReferenceError: Entity has been deleted", true},
      {"g.visible", "ReferenceError: Entity has been deleted", true},
      {"quarvel.activeModel.entities.length", "2\n"},
      // The refused edit inside the operation rolls it back: nothing it did stays, and no undo step is made.
      {"quarvel.activeModel.operation('Hide', () => { quarvel.activeModel.entities.at(0).hidden = true; "
       "g.hidden = true })",
       "ReferenceError: Entity has been deleted", true},
      {"quarvel.activeModel.entities.at(0).hidden", "false\n"},
      {"quarvel.activeModel.undo(); [g.isValid, g.isDeleted, g.hidden]", "[true, false, false]\n"},
      {"quarvel.activeModel.entities.at(2) === g", "true\n"},
  };
  RunSteps(document_, after);
}

TEST_F(EntityTest, AFailedEditRollsTheOperationBackAndRefusesLaterEdits) {
  // Catching the TypeError inside the body does not save the operation. The next assignment finds
  // it closed and throws the ModelError, which leaves m.operation() and lands in the outer catch,
  // hence two messages in this order.
  const Step steps[] = {
      {"const m = quarvel.activeModel; const [edge] = m.entities; const caught = [];\n"
       "try {\n"
       "  m.operation('Hide', () => {\n"
       "    edge.visible = false;\n"
       "    try { edge.visible = 'x' } catch (error) { caught.push(String(error)) }\n"
       "    edge.hidden = true;\n"
       "  });\n"
       "} catch (error) { caught.push(String(error)) }\n"
       "caught",
       "[\"TypeError: Expected a boolean\", \"ModelError: Mutation requires an active model.operation()\"]\n"},
      {"edge.hidden", "false\n"},
      // The failed operation left no step: undo takes back the drawing made before the console began.
      {"m.undo(); m.entities.length", "0\n"},
  };
  RunSteps(document_, steps);
}

TEST_F(EntityTest, ReferencesIntoAReplacedDocumentFail) {
  const Step before[] = {
      {"const g = quarvel.activeModel.entities.at(2); const all = quarvel.activeModel.entities; g.hidden", "false\n"},
  };
  RunSteps(document_, before);
  // An empty model, so the last step can tell its 0 entities from the three of the document
  // before.
  document::Document replacement{model::Model(), {}};
  // Type and number are still answered after the change of document, while anything that has to
  // ask the model throws. Even isValid throws here, although for an entity merely deleted it
  // answers false.
  const Step after[] = {
      {"g.hidden", "ReferenceError: Entity belongs to a document that is no longer open", true},
      {"g.isValid", "ReferenceError: Entity belongs to a document that is no longer open", true},
      {"[g.type, typeof g.entityId]", "[\"Guide\", \"number\"]\n"},
      {"all.length", "ReferenceError: Drawing context belongs to a document that is no longer open", true},
      {"[quarvel.activeModel.entities.length, quarvel.activeModel.entities === all]", "[0, false]\n"},
  };
  RunSteps(replacement, after);
}

// A long-lived console engine holds the last 1,024 entity objects it made or found, then lets the collector have
// them and hands their numbers back; the wrappers scripts still hold keep theirs and keep naming their entities.
TEST_F(EntityTest, CollectedWrappersFreeTheirNumbersWithoutDisturbingLiveOnes) {
  // `keep` holds the guide strongly, so of the three watched wrappers only the two edges can ever
  // be collected. That is why the tests below wait for 2 and not 3.
  const Step before[] = {
      {"const keep = quarvel.activeModel.entities.at(2); const keptId = keep.entityId;\n"
       "globalThis.collected = 0;\n"
       "const watch = new FinalizationRegistry(() => { collected += 1 });\n"
       "for (const element of quarvel.activeModel.entities) watch.register(element, 0);\n"
       "keep.type",
       "\"Guide\"\n"},
  };
  RunSteps(document_, before);
  // Garbage makes the collector run, and the next input runs the clean-ups; stops once `expected` wrappers went.
  const auto collect_until = [&](const char* expected, int rounds) {
    for (int input = 0; input < rounds; ++input) {
      // Each round drops 64 buffers of 1 MiB. The count is read by a separate input, after the
      // clean-ups have had a chance to run.
      ASSERT_TRUE(Console("for (let i = 0; i < 64; ++i) new ArrayBuffer(1 << 20); 0").has_value());
      ASSERT_TRUE(Console("collected").has_value());
      if (runtime_->Output() == expected) return;
    }
  };
  // Here the wait is meant to fail: all 8 rounds run, about 512 MiB of garbage, and the count must
  // still be 0.
  collect_until("2\n", 8);
  ASSERT_EQ(runtime_->Output(), "0\n") << "wrappers among the recent ones must stay";

  // A group of 100,000 guide points, looked at once, pushes the dropped wrappers out of the recent ones.
  model::Model& model = document_.GetMutableModel();
  // Declared outside the block because the group is erased in a later operation, after the script
  // has looked at it.
  std::optional<model::Group> bulk;
  {
    auto operation = model.BeginOperation("Bulk");
    ASSERT_TRUE(operation.has_value());
    auto group = model.GetRootEntities().AddGroup(*operation);
    ASSERT_TRUE(group.has_value());
    // The points go into the group's own context, so the root gains one element and not 100,000.
    const model::Entities inside = group->GetDefinition().GetEntities();
    for (int k = 0; k < 100000; ++k) ASSERT_TRUE(inside.AddGuide(*operation, {1.0 * k, 0, 0}, {0, 0, 0}).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
    bulk = *group;
  }
  // The array is dropped at once, but making it creates 100,000 wrappers, far more than the 1,024
  // held.
  const Step look[] = {{"quarvel.activeModel.entities.ofType('Group')[0].entities.toArray().length", "100000\n"}};
  RunSteps(document_, look);
  {
    // With the group gone the root holds two edges and the guide again, which the index 2 and the
    // three-element list below rely on.
    auto operation = model.BeginOperation("Erase");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(model.GetRootEntities().EraseEntity(*operation, *bulk).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
  }
  collect_until("2\n", 40);
  // The loop gives up silently after its last round, so this check is what reports a failure.
  ASSERT_EQ(runtime_->Output(), "2\n") << "the dropped wrappers were never collected";
  // The edges get new wrappers here. Hiding the first one must not touch `keep`, as it would if a
  // number handed back were still tied to the guide.
  const Step after[] = {
      {"[keep.isValid, keep.entityId === keptId, keep === quarvel.activeModel.entities.at(2)]", "[true, true, true]\n"},
      {"quarvel.activeModel.entities.toArray().map((element) => [element.type, element.isValid].join())",
       "[\"Edge,true\", \"Edge,true\", \"Guide,true\"]\n"},
      {"quarvel.activeModel.operation('Hide', () => { quarvel.activeModel.entities.at(0).hidden = true }); "
       "[quarvel.activeModel.entities.at(0).hidden, keep.hidden]",
       "[true, false]\n"},
  };
  RunSteps(document_, after);
}

// A walk keeps only what the script keeps: visiting 200,000 entities fits a budget far below what one object each,
// held to the end of the walk, would take.
TEST_F(EntityTest, AWalkOverManyEntitiesHoldsOnlyWhatTheScriptKeeps) {
  model::Model& model = document_.GetMutableModel();
  {
    auto operation = model.BeginOperation("Guides");
    ASSERT_TRUE(operation.has_value());
    const model::Entities root = model.GetRootEntities();
    // The points are 0.5 apart and end at x = 99,999.5, just inside the model's range of ±1e5 m.
    for (int k = 0; k < 200000; ++k) ASSERT_TRUE(root.AddGuide(*operation, {0.5 * k, 1, 0}, {0, 0, 0}).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
  }
  // 64 MiB shared among 200,003 entities is about 335 bytes each.
  const RunResult result = RunText(
      "let guides = 0;\n"
      "for (const element of quarvel.activeModel.entities) if (element.type === 'Guide') guides++;\n"
      "console.log(guides);",
      RunOptions{.memory_limit = 64ull << 20});
  ASSERT_TRUE(result.has_value()) << result.error().message;
  // The 200,000 new points and the one from SetUp; the two edges are not counted.
  EXPECT_EQ(runtime_->Output(), "200001\n");

  // An object the script keeps through walks that collect the others stays the one object of its entity.
  const RunResult kept = RunText(
      "const ents = quarvel.activeModel.entities;\n"
      "const kept = ents.at(1000);\n"
      "let found = 0;\n"
      "for (let pass = 0; pass < 2; pass++) for (const element of ents) if (element === kept) found++;\n"
      "console.log(found, kept === ents.at(1000), kept === ents.toArray()[1000], kept.isValid);",
      RunOptions{.memory_limit = 64ull << 20});
  ASSERT_TRUE(kept.has_value()) << kept.error().message;
  // One match in each of the two passes. A second wrapper made for the same entity would lower the
  // count or turn a comparison false.
  EXPECT_EQ(runtime_->Output(), "2 true true true\n");

  // Holding them all is what the budget counts, also when one native call makes the whole array.
  const RunResult all = RunText("console.log('walking');\nconsole.log(quarvel.activeModel.entities.toArray().length);",
                                RunOptions{.memory_limit = 8ull << 20});
  // 8 MiB leaves about 42 bytes for each of the 200,003 elements, too little for an object apiece.
  ASSERT_FALSE(all.has_value());
  const std::string message = "InternalError: out of memory\nScripts may use up to 8 MiB of JavaScript memory";
  EXPECT_EQ(all.error().message, message);
  // What was printed before the failure stays in the output, and the error message follows it.
  EXPECT_EQ(runtime_->Output(), "walking\n" + message);
}

}  // namespace
}  // namespace scripting
