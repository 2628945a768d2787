// Every member of the entity classes, the drawing contexts, the model, its view and its selection refuses a receiver
// that is not its own kind of object before it reads or changes anything.
#include <gtest/gtest.h>

#include "ScriptFixture.h"

namespace scripting {
namespace {

using testing::ScriptFixture;

using ReceiverTest = ScriptFixture;

// The members are listed from the prototypes themselves, so a member added later is probed too. Each is called
// with a number, a plain object and an object of another kind; the table runs inside an operation, which must stay
// open for edits afterwards (no member reached `mutate`), and the model, its selection, view and scenes must be as
// before.
constexpr std::string_view kProbeScript = R"js(
const model = quarvel.activeModel;
const ents = model.entities;
const made = model.operation("Make", () => {
  const box = ents.addBox([0, 0, 0], 1, 1, 1);
  const face = ents.addRectangle([3, 0, 0], 1, 1);
  const circle = ents.addCircle([6, 0, 0], 1);
  const [curve] = ents.addCurve([[0, 5, 0], [1, 5, 0], [1, 6, 0]]);
  const instance = ents.addComponent([ents.addRectangle([9, 0, 0], 1, 1)], "Part");
  return {
    box, face, curve, instance,
    arc: circle.outerLoop.edges[0].curve,
    edge: face.outerLoop.edges[0],
    guide: ents.addGuidePoint([0, 0, 9]),
    text: ents.addText("Note", [0, 0, 2]),
    dimension: ents.addDimension([0, 0, 0], [1, 0, 0], [0, -1, 0]),
    section: ents.addSectionPlane([0, 0, 0.5], [0, 0, 1]),
    material: model.addMaterial("Unused"),
    layer: model.addLayer("Spare"),
  };
});
model.selection.add(made.box);

const samples = [made.edge.start, made.edge, made.face, made.face.outerLoop, made.face.outerLoop.edgeUses[0],
  made.curve, made.arc, made.box.definition, made.instance, made.box, made.material, made.layer, made.guide,
  made.text, made.dimension, made.section];
const entityClasses = ["Entity", "DrawingElement", "Vertex", "Edge", "Face", "Loop", "EdgeUse", "Curve", "ArcCurve",
  "ComponentDefinition", "ComponentInstance", "Group", "Material", "Layer", "Guide", "Text", "LinearDimension",
  "SectionPlane"];
const notEntity = "TypeError: Expected a Quarvel entity";
const wrongKind = "TypeError: Entity has the wrong type for this operation";
const owners = [];
for (const name of entityClasses) {
  const Kind = quarvel[name];
  const other = samples.find((sample) => !(sample instanceof Kind));
  const receivers = [[1, notEntity], [{}, notEntity], [Object.create(Kind.prototype), notEntity]];
  if (other !== undefined) receivers.push([other, wrongKind]);
  owners.push([name, Kind.prototype, receivers]);
}
const singles = [
  ["Model", quarvel.Model.prototype, "TypeError: Expected quarvel.activeModel"],
  ["View", quarvel.View.prototype, "TypeError: Expected quarvel.activeModel.activeView"],
  ["Selection", quarvel.Selection.prototype, "TypeError: Expected quarvel.activeModel.selection"],
  ["Entities", quarvel.Entities.prototype, "TypeError: Expected a quarvel.Entities collection"],
];
for (const [name, prototype, message] of singles) {
  const strangers = [1, {}, made.face, ...[model, model.activeView, model.selection, ents].filter(
    (object) => Object.getPrototypeOf(object) !== prototype)];
  owners.push([name, prototype, strangers.map((stranger) => [stranger, message])]);
}

// Objects made from a prototype refuse even their own toString.
const describe = (receiver) => {
  try {
    return String(receiver);
  } catch {
    return `an object made from ${receiver.constructor.name}.prototype`;
  }
};
const before = JSON.stringify([ents.length, model.materials.length, model.layers.length, model.definitions.length,
  model.scenes.length, model.selection.length, String(model.activeView.camera)]);
const probed = [];
const failures = [];
model.operation("Probe", () => {
  for (const [owner, prototype, receivers] of owners) {
    for (const key of Reflect.ownKeys(prototype)) {
      if (key === "constructor" || key === "type") continue;
      const descriptor = Object.getOwnPropertyDescriptor(prototype, key);
      const name = `${owner} ${String(key)}`;
      const forms = [];
      if (descriptor.get) forms.push([`${name} get`, (receiver) => descriptor.get.call(receiver)]);
      if (descriptor.set) forms.push([`${name} set`, (receiver) => descriptor.set.call(receiver, true)]);
      if (typeof descriptor.value === "function") forms.push([name, (receiver) => descriptor.value.call(receiver)]);
      for (const [form, call] of forms) {
        probed.push(form);
        for (const [receiver, message] of receivers) {
          let error;
          try {
            call(receiver);
          } catch (thrown) {
            error = thrown;
          }
          const said = error instanceof TypeError ? String(error) : `no TypeError but ${String(error)}`;
          if (said !== message) failures.push(`${form} on ${describe(receiver)}: ${said}`);
        }
      }
    }
  }
  // Had a member reached `mutate`, the operation would refuse this edit.
  try {
    ents.addEdges([[0, 0, 7], [1, 0, 7]]);
  } catch (error) {
    failures.push(`a member aborted the operation: ${error}`);
  }
});
const after = JSON.stringify([ents.length - (failures.length === 0 ? 1 : 0), model.materials.length, model.layers.length, model.definitions.length,
  model.scenes.length, model.selection.length, String(model.activeView.camera)]);
if (after !== before) failures.push(`the model changed: ${before} became ${after}`);
if (!model.selection.has(made.box)) failures.push("the selection changed");
for (const expected of ["DrawingElement bounds get", "Entity entityId get", "Loop edges get", "Loop edgeUses get",
  "Loop face get", "Model purgeUnused", "Selection clear", "Group transformation set", "Face extrude",
  "Entities addBox", "View camera set", "Entity toString"]) {
  if (!probed.includes(expected)) failures.push(`${expected} was not probed`);
}
if (failures.length > 0) throw new Error(failures.join("\n"));
console.log(`${probed.length} members refused foreign receivers`);
)js";

// The script pairs each prototype with receivers and the exact message each must cause. For Edge
// these are 1, a plain object and an object made from Edge.prototype, all "Expected a Quarvel
// entity", and the first sample that is no Edge, here a vertex, which gives "wrong type". A class
// that all samples belong to gets no such fourth receiver. Methods are called without arguments
// and setters with `true`, so a member that looked at its arguments before its receiver could
// answer with another message and fail the comparison.
TEST_F(ReceiverTest, EveryMemberRefusesAForeignReceiverBeforeItRuns) {
  // The script collects its failures and throws them joined at the end, so one run reports every
  // member that misbehaved instead of the first alone. It also requires a dozen named forms, such
  // as "Face extrude" and "View camera set", to be among those probed; without that, a walk over
  // the prototypes that found few members or none would pass unnoticed.
  const RunResult result = RunText(kProbeScript);
  // The message carries the whole list, with the member, the receiver and what was said instead.
  ASSERT_TRUE(result.has_value()) << result.error().message;
  // Shows that the script ran to its last line. The number printed before these words is left
  // unchecked, because it grows with the classes; it counts forms, so a property with both a
  // getter and a setter adds two.
  EXPECT_NE(runtime_->Output().find("members refused foreign receivers"), std::string::npos) << runtime_->Output();
}

// The check reads the receiver's kind, not whether its entity lives: a deleted entity still answers what it is.
TEST_F(ReceiverTest, OwnReceiversStillWork) {
  // The `bounds` getter is taken from DrawingElement and called on a face, so the check has to
  // accept derived kinds and not just the class that declares the member. The rectangle starts at
  // the origin and is 2 by 1, hence a maximum x of 2. After the erase, `isDeleted` and `type`
  // still answer, while `area` throws a ReferenceError about the deletion: the face passes the
  // check of its kind and is refused only for being gone, not with the TypeError that a foreign
  // receiver gets.
  const RunResult result = RunText(R"js(
const model = quarvel.activeModel;
const face = model.operation("Face", () => model.entities.addRectangle([0, 0, 0], 2, 1));
const bounds = Object.getOwnPropertyDescriptor(quarvel.DrawingElement.prototype, "bounds").get.call(face);
if (bounds.max.x !== 2) throw new Error(`bounds ${bounds}`);
const loop = face.outerLoop;
if (quarvel.Loop.prototype.toString.call(loop) !== `Loop(${loop.entityId})`) throw new Error("toString");
model.operation("Erase", () => model.entities.erase(face));
if (face.isDeleted !== true || face.type !== "Face") throw new Error("a deleted face lost its kind");
let message = "";
try { face.area; } catch (error) { message = String(error); }
if (message !== "ReferenceError: Entity has been deleted") throw new Error(message);
)js");
  // The script throws an error of its own at the first mismatch, so success of the run stands for
  // all its checks, and the message tells which one failed.
  ASSERT_TRUE(result.has_value()) << result.error().message;
}

}  // namespace
}  // namespace scripting
