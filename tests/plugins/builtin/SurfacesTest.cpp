// The built-in plugins' dialogs, panels, Properties sections and tools driven through the stand-in host: what they
// show, and what the user's entries do to the model.
#include <gtest/gtest.h>

#include <string>

#include "BuiltinScriptFixture.h"

namespace plugins {
namespace {

using SurfacesTest = testing::BuiltinScriptFixture;
using testing::StartPlugin;

// Draws a recorded surface with the given changes and prints its widgets.
constexpr std::string_view kDraw = R"js(
const draw = (draw, changes = {}) => {
  const { ui, widgets } = makeUi(changes);
  draw(ui);
  return widgets.join("\n");
};
)js";

// The refused wall of 0.5 equals the default radius of 0.5, so the limit is strict: an equal wall
// already disables Add. Entries and the button press go into one draw, which builds the tube from
// the values just typed. The group keeps its parameters as entity data, and the Properties section
// edits the tube through them. An edit that can't be drawn (radius 0.4, wall 0.4) leaves the
// geometry alone, so the width stays at 2 × 0.5 = 1.000. A radius of 1 then rebuilds the same
// group, 2.000 wide.
TEST_F(SurfacesTest, ShapesRefusesAThickWallAndAddsThenRebuildsATube) {
  EXPECT_EQ(
      Run(StartPlugin("shapes") + std::string(kDraw) + R"js(
record.commands.get("tube").run();
const dialog = record.surfaces.get("add");
console.log(dialog.title);
console.log(draw(dialog.draw, { Wall: 0.5 }).split("\n").filter((line) => /^(text|button)/.test(line)).join("\n"));
draw(dialog.draw, { Wall: 0.05, Height: 2, Add: true });
const group = model.selection.at(0);
console.log(group.name, group.entities.bounds.height, group.isSolid, JSON.stringify(context.entityData.get(group)));
const section = record.properties.get("shape");
console.log(section.when(model.selection));
model.operation("Changed", () => {});
draw(section.draw, { Radius: 0.4, Wall: 0.4 });
console.log(group.entities.bounds.width.toFixed(3), "kept while the draft can't be drawn");
draw(section.draw, { Radius: 1 });
console.log(group.entities.bounds.width.toFixed(3), JSON.stringify(context.entityData.get(group).parameters.radius));
)js"),
      "Tube\n"
      "text (warning) The wall must be thinner than the radius.\n"
      "button Add (disabled)\n"
      "button Cancel\n"
      "Tube 2 true {\"shape\":\"tube\",\"parameters\":{\"radius\":0.5,\"wall\":0.05,\"height\":2,\"segments\":24}}\n"
      "true\n"
      "1.000 kept while the draft can't be drawn\n"
      "2.000 1\n");
}

// The first level added is the ground floor at 0 and the next sits 3 m higher, while the table
// lists the highest first. Renaming changes the name only: `level-2` keeps its id and its
// elevation. In the side view the lines at 400 and 100 are 300 pixels apart for 3 m, so a metre is
// 100 pixels with y growing downwards, and each label sits 18 pixels above its line (400 - 18 =
// 382). The `text[ (]` in the filter keeps text lines but leaves out `textField`. Levels are
// removed in two ways, by the panel's button and by deleting the pickable item, and both must
// reach the document data.
TEST_F(SurfacesTest, LevelsPanelAddsRemovesAndRenamesLevels) {
  EXPECT_EQ(Run(StartPlugin("levels") + std::string(kDraw) + R"js(
const panel = record.surfaces.get("levels");
const show = () => console.log(draw(panel.draw).split("\n").filter((line) => /^(text[ (]|table )/.test(line)).join("\n"));
show();
draw(panel.draw, { "Add Level": true });
draw(panel.draw, { "Add Level": true });
show();
console.log(draw(panel.draw, { Levels: ["level-2"], Name: "First Floor" }).split("\n").filter((l) => /^textField/.test(l))[0]);
show();
// In a side view each level is a dashed line across the view with its label, a snap plane and a pickable item.
const calls = [];
const view = {
  lines: (points, style) => calls.push(`line at ${points[0][1]}, ${style.stipple} ${style.width}`),
  text: (text, at) => calls.push(`label ${text} at ${at[0]}, ${at[1]}`),
};
record.overlays[0](view);
console.log(calls.join("\n"));
console.log(record.snapProviders[0]().map((target) => target.label).join(", "));
console.log(record.pickables[0].items(context.viewport).map((item) => item.id).join(", "));
// Looking down from above, the lines and items go, and the panel says where they show.
context.viewport.camera = new quarvel.Camera([0, 0, 10], [0, 0, 0], { up: [0, 1, 0] });
calls.length = 0;
record.overlays[0](view);
console.log(calls.length, record.pickables[0].items(context.viewport).length, draw(panel.draw).split("\n").pop());
draw(panel.draw, { Levels: ["level-1"], Remove: true });
console.log(JSON.stringify(context.documentData.get()));
record.pickables[0].onDelete(["level-2"]);
console.log(JSON.stringify(context.documentData.get()));
)js"),
            "text (muted) No levels yet. Add the ground floor to start.\n"
            "table Levels: Level 1/+3.000 m, Ground Floor/+0.000 m\n"
            "textField Name: First Floor\n"
            "table Levels: First Floor/+3.000 m, Ground Floor/+0.000 m\n"
            "line at 400, dashed 1.5\n"
            "label Ground Floor +0.000 m at 12, 382\n"
            "line at 100, dashed 1.5\n"
            "label First Floor +3.000 m at 12, 82\n"
            "Ground Floor (+0.000 m), First Floor (+3.000 m)\n"
            "level-1, level-2\n"
            "0 0 text (muted) Level lines show in front, back and side views.\n"
            "{\"levels\":[{\"id\":\"level-2\",\"name\":\"First Floor\",\"elevation\":3}]}\n"
            "{\"levels\":[]}\n");
}

// The board turned into a component and the second instance of its definition make two parts,
// which share one row with a count of 2. The rectangle is loose in the model, in no group or
// component, so it isn't counted. It is also the only face at the top level, since the board's
// faces lie inside its group, so `ofType("Face")[0]` selects something that holds no part and the
// panel explains why. The test emits `modelChanged` and `selectionChanged` itself before it draws
// the panel again. Diagrams has nothing to lay out because the parts count as solid wood until the
// stock is changed.
TEST_F(SurfacesTest, CutListPanelCountsPartsOrExplainsAnEmptySelection) {
  EXPECT_EQ(Run(StartPlugin("cut-list") + std::string(kDraw) + R"js(
const panel = record.surfaces.get("cut-list");
model.operation("Parts", () => {
  const board = model.entities.addBox([0, 0, 0], 0.6, 0.3, 0.02);
  model.entities.addInstance(model.entities.addComponent([board], "Board").definition,
    quarvel.Transformation.translation([0, 1, 0]));
  model.entities.addRectangle([5, 0, 0], 1, 1);
});
record.emit("modelChanged");
console.log(draw(panel.draw).split("\n").filter((line) => /^(text |tab |table )/.test(line)).join("\n"));
model.selection.add(model.entities.ofType("Face")[0]);
record.emit("selectionChanged");
console.log(draw(panel.draw).split("\n")[0]);
)js"),
            "text 2 parts from the whole model.\n"
            "tab Parts\n"
            "table Parts: A/Board/2/0.600 m/0.300 m/0.020 m/No material\n"
            "tab Materials\n"
            "tab Diagrams\n"
            "text (muted) No sheets or boards to lay out.\n"
            "text The selection has no parts. Parts are groups and components with faces of their own.\n");
}

// Each `activate` call inspects what is selected at that moment, so the test calls it again after
// every change. Reversing one face leaves the box closed but turns that face's back outward, which
// is reported as one reversed face. The last draw both picks the error row and presses Fix All.
// Its widgets still list the error found before the fix, while the status and `isSolid`, read
// after the draw, show the result.
TEST_F(SurfacesTest, SolidInspectorSaysAClosedBoxIsASolid) {
  EXPECT_EQ(Run(StartPlugin("solid-inspector") + std::string(kDraw) + R"js(
const { definition, handle } = record.tools.get("inspect");
definition.activate();
console.log(handle.status);
const box = model.operation("Box", () => model.entities.addBox([0, 0, 0], 1, 1, 1));
model.selection.add(box);
definition.activate();
console.log(handle.status);
model.operation("Break", () => box.entities.ofType("Face")[0].reverse());
definition.activate();
console.log(draw(definition.options, { Errors: ["Reversed Faces"], "Fix All": true }).split("\n").slice(0, 4).join("\n"));
console.log(handle.status, box.isSolid);
)js"),
            "Nothing to inspect.\n"
            "No errors: it's a solid.\n"
            "text (muted) Inspecting a group.\n"
            "table Errors: Reversed Faces/1\n"
            "text Faces whose back turns outward. Fixing reverses them.\n"
            "button Fix Reversed Faces\n"
            "All errors fixed: it's a solid. true\n");
}

// The bar is 2 m long, so a drag of 2/π m makes a full circle and a quarter of that makes 90°; the
// 0.3 m the pointer also moves along x adds nothing. A refused value such as 400 leaves the 45° in
// place, and `12s` sets the subdivisions without touching the angle. The radius follows as 2 /
// (π/4) = 2.546 m. With the start held at x = 0, the outer side at y = 0.1 reaches (2.546 + 0.1) ×
// sin 45° = 1.871 and the end drops to 2.546 × (cos 45° - 1) = -0.746. Bending sets the angle back
// to 0.
TEST_F(SurfacesTest, TrueBendTakesTypedValuesAndBends) {
  EXPECT_EQ(Run(StartPlugin("true-bend") + std::string(kDraw) + R"js(
const { definition, handle } = record.tools.get("bend");
const bar = model.operation("Bar", () => model.entities.addBox([0, 0, 0], 2, 0.1, 0.1));
model.selection.add(bar);
definition.activate();
// Dragging a quarter of the way to a full circle (the reference length over π) towards the front bends it 90°.
const at = (x, y) => ({ point: { position: new quarvel.Point3d(x, y, 0) }, picked: null });
definition.onMouseDown(at(1, 0));
definition.onMouseMove(at(1.3, -2 / Math.PI / 4));
definition.onMouseUp(at(1.3, -2 / Math.PI / 4));
console.log("drag", handle.measurement.value);
for (const text of ["45", "400", "12s"]) {
  definition.onValue(text);
  console.log(text, handle.measurement.value, record.messages.pop() ?? "");
}
console.log(draw(definition.options).split("\n").filter((line) => /^(readOnly|integer)/.test(line)).join("\n"));
draw(definition.options, { Bend: true });
const b = bar.entities.bounds;
console.log(bar.isSolid, b.max.x.toFixed(3), b.min.y.toFixed(3), handle.measurement.value);
)js"),
            "drag 90.0°\n"
            "45 45.0° \n"
            "400 45.0° Can't bend by \"400\".\n"
            "12s 45.0° \n"
            "integer Subdivisions: 12\n"
            "readOnly Angle: 45.0°\n"
            "readOnly Radius: 2.546 m\n"
            "true 1.871 -0.746 0.0°\n");
}

// The single edge bounds no face, so it is the one thing to erase. The dialog's run removes it,
// which leaves `clean-again` and `stray-edges` with nothing to do; the order of the three runs
// therefore decides the messages. `clean-again` runs without the dialog being drawn again and
// keeps the "Clean Up:" prefix, while the single-purpose command reports without it. No option is
// changed in the dialog, so the settings compared at the end are the defaults, and a changed
// default shows up here.
TEST_F(SurfacesTest, CleanUpDialogRunsAndReports) {
  EXPECT_EQ(Run(StartPlugin("cleanup") + std::string(kDraw) + R"js(
model.operation("Mess", () => model.entities.addEdges([[0, 0, 0], [1, 0, 0]]));
record.commands.get("clean").run();
const dialog = record.surfaces.get("options");
console.log(dialog.title, dialog.modal);
draw(dialog.draw, { "Clean Up": true });
record.commands.get("clean-again").run();
record.commands.get("stray-edges").run();
console.log(record.messages.join("\n"));
console.log(JSON.stringify(context.settings.get("options")));
)js"),
            "Clean Up true\n"
            "Clean Up: Stray edges erased: 1\n"
            "Clean Up: The model was already clean.\n"
            "The model was already clean.\n"
            "{\"scope\":\"Whole model\",\"purge\":true,\"eraseHidden\":false,\"mergeFaces\":true,"
            "\"mergeDifferentMaterials\":false,\"mergeMaterials\":false,\"repairEdges\":true,\"strayEdges\":true,"
            "\"smoothAngle\":0}\n");
}

// The first `subtract` runs with nothing marked and must only give advice, leaving the block
// whole. The cutter overlaps the block in a 1 × 1 × 1 corner, so the volume goes from 8 to 7. The
// cutter is used up, but the block stays the same object with its name and remains selected. The
// union runs with no fresh marks: the block, selected first, is the target and the other box its
// modifier. Those two don't touch, yet they end up in one group with a volume of 7 + 1 = 8. The
// messages are printed together at the end, in the order they were given.
TEST_F(SurfacesTest, ModifySolidsSubtractsMarkedModifiersInPlace) {
  EXPECT_EQ(Run(StartPlugin("modify-solids") + R"js(
const run = (id) => record.commands.get(id).run();
let block, cutter, other;
model.operation("Boxes", () => {
  block = model.entities.addBox([0, 0, 0], 2, 2, 2);
  block.name = "Block";
  cutter = model.entities.addBox([1, 1, 1], 2, 2, 2);
  other = model.entities.addBox([10, 0, 0], 1, 1, 1);
});
model.selection.add(block);
run("subtract");
model.selection.clear();
model.selection.add(cutter);
run("mark-modifiers");
model.selection.clear();
model.selection.add(block);
console.log(record.commands.get("subtract").isEnabled());
run("subtract");
console.log(block.name, block.volume.toFixed(3), cutter.isValid, model.selection.at(0) === block);
model.selection.clear();
model.selection.add(block);
model.selection.add(other);
run("union");
console.log(record.messages.join("\n"));
console.log(model.entities.ofType("Group").length, block.volume.toFixed(3));
)js"),
            "true\n"
            "Block 7.000 false true\n"
            "Mark modifiers first, then select the solids to change.\n"
            "Marked 1 modifier. Now select the targets.\n"
            "Subtract: changed 1 solid with 1 modifier.\n"
            "Union: changed 1 solid with 1 modifier.\n"
            "1 8.000\n");
}

// Both plugins save under the key `options`, so OBJ gets a context of its own and the two can't
// mix their settings or surfaces. The import may stand in the middle of the script because import
// declarations are hoisted. For STL only the format is changed, and the other stored values are
// the defaults. For OBJ the same entries are made twice: with Cancel nothing is stored, hence
// `undefined`, and with OK they are.
TEST_F(SurfacesTest, ExportOptionsDialogsKeepTheChosenOptions) {
  EXPECT_EQ(Run(StartPlugin("stl") + std::string(kDraw) + R"js(
import * as obj from "./obj/index.js";
record.commands.get("options").run();
const stlDialog = record.surfaces.get("options");
console.log(stlDialog.title, stlDialog.modal, draw(stlDialog.draw, { Format: "ASCII", OK: true }).includes("close"));
console.log(JSON.stringify(context.settings.get("options")));
const objPlugin = makeContext({ id: "obj", name: "OBJ", version: "1.1.0" });
obj.activate(objPlugin.context);
objPlugin.record.commands.get("options").run();
const objDialog = objPlugin.record.surfaces.get("options");
draw(objDialog.draw, { Units: "Millimeters", "Y is up": false, Cancel: true });
console.log(objDialog.title, JSON.stringify(objPlugin.context.settings.get("options")));
draw(objDialog.draw, { Units: "Millimeters", "Y is up": false, OK: true });
console.log(JSON.stringify(objPlugin.context.settings.get("options")));
)js"),
            "STL Options true true\n"
            "{\"selectionOnly\":false,\"units\":\"Model Units\",\"format\":\"ASCII\"}\n"
            "OBJ Options undefined\n"
            "{\"units\":\"Millimeters\",\"yUp\":false}\n");
}

// Two boxes of 0.6 × 0.3 × 0.02 m need 0.0072 m³ as solid wood. As sheet goods the need is counted
// in sheets: 0.36 m² of parts on a sheet of 2.44 × 1.22 = 2.977 m² is 12% used. The sheet's size
// and grain fields appear only for that kind of stock. The choice is kept in the document data
// under `unassigned`, as the parts have no material. The report is checked for four fragments
// rather than as a whole; its row shows that the two equal, unnamed boxes are merged into part A
// with a count of 2.
TEST_F(SurfacesTest, CutListStockChangesAndTheReport) {
  EXPECT_EQ(Run(StartPlugin("cut-list") + std::string(kDraw) + R"js(
const panel = record.surfaces.get("cut-list");
model.operation("Parts", () => {
  model.entities.addBox([0, 0, 0], 0.6, 0.3, 0.02);
  model.entities.addBox([1, 0, 0], 0.6, 0.3, 0.02);
});
record.emit("modelChanged");
const materials = (changes) => draw(panel.draw, changes).split("\n").filter((line) => /^(dropdown|readOnly|length|checkbox)/.test(line));
console.log(materials({}).join("\n"));
draw(panel.draw, { "Bought as": "Sheet goods" });
record.emit("modelChanged");
console.log(materials({}).join("\n"));
console.log(JSON.stringify(context.documentData.get().unassigned.kind));
const report = makeFile("cut-list.html");
record.exporters.get("report").export(report);
console.log(["<h2>Shopping list</h2>", "<li><b>No material</b>: 1 sheet", "<svg", "<td>A</td><td>Part</td><td>2</td>"]
  .map((text) => report.written.includes(text)).join(" "));
)js"),
            "dropdown Grain: Along length (disabled)\n"
            "dropdown Bought as: Solid wood\n"
            "readOnly Need: 0.0072 m³\n"
            "length Saw kerf: 0.003\n"
            "length Edge trim: 0\n"
            "dropdown Grain: Along length (disabled)\n"
            "dropdown Bought as: Sheet goods\n"
            "length Sheet length: 2.44\n"
            "length Sheet width: 1.22\n"
            "checkbox Has grain: true\n"
            "readOnly Need: 1 sheet of 2.440 m × 1.220 m, 12% used\n"
            "length Saw kerf: 0.003\n"
            "length Edge trim: 0\n"
            "\"sheet\"\n"
            "true true true true\n");
}

// The order of the clicks matters, since the tool gives each pick its role from the step it has
// reached. The status is printed before each click, so the output shows the prompt that the click
// answers. `at` fills in either the face or the edge and leaves the other null, as a pick on that
// entity would. The profiles are unit squares 2 m apart and the rails join their matching lower
// corners, so the sweep is a straight 1 × 1 × 2 block with a volume of 2. After Enter the tool is
// back at its first step, ready for another sweep.
TEST_F(SurfacesTest, RailSweepToolPicksProfilesAndRailsAndSweeps) {
  EXPECT_EQ(Run(StartPlugin("rail-sweep") + R"js(
const { definition, handle } = record.tools.get("rail-sweep");
let start, end, rail1, rail2;
model.operation("Paths", () => {
  start = model.entities.addFace([[0, 0, 0], [1, 0, 0], [1, 0, 1], [0, 0, 1]]);
  end = model.entities.addFace([[0, 2, 0], [1, 2, 0], [1, 2, 1], [0, 2, 1]]);
  [rail1] = model.entities.addEdges([[0, 0, 0], [0, 2, 0]]);
  [rail2] = model.entities.addEdges([[1, 0, 0], [1, 2, 0]]);
});
const at = (what) => ({ point: { face: what.type === "Face" ? what : null, edge: what.type === "Edge" ? what : null,
  vertex: null, path: [] } });
definition.activate();
for (const pick of [start, end, rail1, rail2]) {
  console.log(handle.status);
  definition.onMouseDown(at(pick));
}
console.log(handle.status);
definition.onKeyDown({ key: "Enter" });
const groups = model.entities.ofType("Group");
console.log(groups.length, groups[0].isSolid, groups[0].volume.toFixed(3), handle.status);
)js"),
            "Pick the start profile.\n"
            "Pick the end profile. Pick the start profile again or press Enter to sweep a single profile.\n"
            "Pick rail 1.\n"
            "Pick rail 2.\n"
            "Press Enter or double-click to sweep.\n"
            "1 true 2.000 Pick the start profile.\n");
}

}  // namespace
}  // namespace plugins
