// What each built-in plugin registers when it starts, and what its commands and file formats do, with a stand-in
// for the plugin host.
#include <gtest/gtest.h>

#include <string>

#include "BuiltinScriptFixture.h"

namespace plugins {
namespace {

using RegistrationTest = testing::BuiltinScriptFixture;
using testing::StartPlugin;

TEST_F(RegistrationTest, EachPluginRegistersWhatItOffers) {
  // The order here is the order of the blocks in the expected text, so a new plugin needs its id
  // and its block in the same place.
  const char* ids[] = {"cleanup",    "cut-list",       "face-area", "levels",          "modify-solids", "obj",
                       "rail-sweep", "select-similar", "shapes",    "solid-inspector", "stl",           "true-bend"};
  // Collects the output of separate runs, one for each plugin, so a block shows only what that
  // plugin registered.
  std::string output;
  for (const char* id : ids) {
    // Commands, tools, exporters, surfaces and properties print in the order the record's maps
    // hold them, so the order of registration matters within each kind. Listeners are sorted and
    // stripped of duplicates, so theirs doesn't. For overlays, snap providers and pickable items
    // only the presence is printed, not the number. A tool counts as snapping unless its snap is
    // exactly false, and a command is marked checked when it has an isChecked at all, whatever
    // that would answer.
    output += Run(StartPlugin(id) + R"js(
const flags = (c) => [c.when === "selection" ? "selection" : "", c.contextMenu ? "menu" : "", c.toolbar ? "toolbar" : "",
  c.icon ?? "", c.isChecked ? "checked" : ""].filter(Boolean).join(" ");
const lines = [
  ...[...record.commands.values()].map((c) => `command ${c.id} "${c.title}" ${flags(c)}`.trimEnd()),
  ...[...record.tools.values()].map(({ definition: t }) =>
    `tool ${t.id} "${t.title}"${t.snap === false ? " no snapping" : ""}${t.options ? " with options" : ""}`),
  ...[...record.exporters.values()].map((e) => `exporter ${e.id} "${e.name}" ${e.extensions.join(",")}`),
  ...[...record.surfaces.values()].map((s) => `${s.kind} ${s.id} "${s.title}"${s.width ? ` ${s.width}x${s.height}` : ""}`),
  ...[...record.properties.values()].map((p) => `properties ${p.id} "${p.title}"`),
];
const hooks = [["overlay", record.overlays], ["snap provider", record.snapProviders], ["pickable items", record.pickables]]
  .filter(([, list]) => list.length > 0).map(([name]) => name);
if (hooks.length > 0) lines.push(hooks.join(", "));
if (record.listeners.length > 0) lines.push(`listens to ${[...new Set(record.listeners)].sort().join(", ")}`);
console.log(`${context.id}:\n  ${lines.join("\n  ")}`);
)js");
  }
  // Parts a plugin doesn't use leave no line: face-area has no listeners and so ends after its
  // command. A panel shows a size only if it registered a width, which is why cut-list has 560x600
  // and levels has none.
  EXPECT_EQ(output,
            "cleanup:\n"
            "  command clean \"Clean Up...\"\n"
            "  command clean-again \"Clean Up with Last Settings\"\n"
            "  command purge \"Purge Unused\"\n"
            "  command merge-faces \"Merge Coplanar Faces\"\n"
            "  command merge-materials \"Merge Identical Materials\"\n"
            "  command repair-edges \"Repair Split Edges\"\n"
            "  command stray-edges \"Erase Stray Edges\"\n"
            "  command erase-hidden \"Erase Hidden Geometry\"\n"
            "cut-list:\n"
            "  command open \"Cut List\" toolbar icons/cut-list.svg\n"
            "  exporter csv \"Cut List (CSV)\" csv\n"
            "  exporter report \"Cut List Report (HTML)\" html\n"
            "  panel cut-list \"Cut List\" 560x600\n"
            "  overlay\n"
            "  listens to documentOpened, modelChanged, selectionChanged\n"
            "face-area:\n"
            "  command total-area \"Total Face Area\" selection menu\n"
            "levels:\n"
            "  command open \"Levels\"\n"
            "  panel levels \"Levels\"\n"
            "  overlay, snap provider, pickable items\n"
            "  listens to documentOpened, modelChanged\n"
            "modify-solids:\n"
            "  command mark-modifiers \"Mark Modifiers\" selection menu\n"
            "  command keep-modifiers \"Keep Modifiers\" checked\n"
            "  command union \"Union\" selection menu\n"
            "  command subtract \"Subtract\" selection menu\n"
            "  command trim \"Trim\" selection menu\n"
            "  command intersect \"Intersect\" selection menu\n"
            "obj:\n"
            "  command options \"OBJ Options...\"\n"
            "  exporter obj \"OBJ Model\" obj\n"
            "rail-sweep:\n"
            "  tool rail-sweep \"Rail Sweep\" no snapping with options\n"
            "  listens to activeContextChanged, documentOpened, modelChanged\n"
            "select-similar:\n"
            "  command coplanar-faces \"Select Coplanar Faces\" selection menu\n"
            "  command parallel-faces \"Select Parallel Faces\" selection\n"
            "  command same-direction-faces \"Select Faces Facing the Same Way\" selection\n"
            "  command same-material-faces \"Select Faces with the Same Material\" selection menu\n"
            "  command connected-planar-faces \"Select Connected Faces on the Same Plane\" selection menu\n"
            "  command keep-faces \"Keep Only Faces\" selection\n"
            "  command keep-edges \"Keep Only Edges\" selection\n"
            "  command keep-containers \"Keep Only Groups and Components\" selection\n"
            "shapes:\n"
            "  command box \"Box...\"\n"
            "  command cylinder \"Cylinder...\"\n"
            "  command cone \"Cone...\"\n"
            "  command torus \"Torus...\"\n"
            "  command tube \"Tube...\"\n"
            "  command prism \"Prism...\"\n"
            "  command pyramid \"Pyramid...\"\n"
            "  command dome \"Dome...\"\n"
            "  command sphere \"Sphere...\"\n"
            "  command helix \"Helix...\"\n"
            "  command helical-ramp \"Helical Ramp...\"\n"
            "  properties shape \"Shape\"\n"
            "solid-inspector:\n"
            "  tool inspect \"Solid Inspector\" no snapping with options\n"
            "  listens to activeContextChanged, documentOpened, modelChanged, selectionChanged\n"
            "stl:\n"
            "  command options \"STL Options...\"\n"
            "  exporter stl \"STL Model\" stl\n"
            "true-bend:\n"
            "  tool bend \"True Bend\" with options\n"
            "  listens to activeContextChanged, documentOpened, modelChanged\n");
}

// Starts the plugin with an empty list as the second argument in place of the default one. It must
// still start, but register no overlay; with the default, the registration test above finds one.
TEST_F(RegistrationTest, CutListDrawsItsOverlayOnlyWhereTheHostDrawsBoxes) {
  // Counting the record's overlays is enough here, because a failure while starting would also
  // spoil the printed 0.
  EXPECT_EQ(Run(StartPlugin("cut-list", "[]") + "console.log(record.overlays.length);\n"), "0\n");
}

// Runs the command twice, first with nothing selected and then with everything at the root
// selected. The first run must answer with a message instead of a total of zero.
TEST_F(RegistrationTest, FaceAreaTotalsTheSelectedFaces) {
  // The command is looked up and run through the record, as a host would do it, and reports
  // through messages. The loop selects whatever lies at the root, including the lone edge from x =
  // 9 to 10, which must not add to the number of faces.
  EXPECT_EQ(Run(StartPlugin("face-area") + R"js(
const run = () => record.commands.get("total-area").run();
run();
model.operation("Faces", () => {
  model.entities.addRectangle([0, 0, 0], 2, 3);
  const group = model.entities.addGroup([model.entities.addRectangle([5, 0, 0], 1, 1)]);
  group.transformation = quarvel.Transformation.scaling(2);
  model.entities.addEdges([[9, 0, 0], [10, 0, 0]]);
});
for (const element of model.entities) model.selection.add(element);
run();
console.log(record.messages.join("\n"));
)js"),
            "The selection has no faces.\nTotal area: 7.000 m² (2 faces)\n");
}

// Exports one cube through three plugins, each with its own context and record. The cube's 12
// triangles make 84 + 50 x 12 = 684 bytes. The settings change after the STL plugin has started
// and the same exporter then writes text, so it must read its options at each export. The solid's
// name, cube, comes from the file name, while the OBJ object and the cut list row carry the
// group's name, Cube. OBJ reports 6 faces because it doesn't split the sides into triangles.
// Popping each message keeps it from being read again for the next export.
TEST_F(RegistrationTest, ExportersWriteTheChosenFile) {
  // The STL exporter's binary file is 84 + 50 N bytes; the OBJ exporter names its objects; the cut list's CSV
  // starts with a byte order mark.
  EXPECT_EQ(Run(StartPlugin("stl") + R"js(
import * as obj from "./obj/index.js";
import * as cutList from "./cut-list/index.js";
model.operation("Box", () => model.entities.addBox([0, 0, 0], 1, 1, 1).name = "Cube");
const stl = makeFile("cube.stl");
record.exporters.get("stl").export(stl);
console.log(stl.written.length, record.messages.pop());
context.settings.set("options", { selectionOnly: false, units: "Meters", format: "ASCII" });
record.exporters.get("stl").export(stl);
console.log(stl.written.split("\n")[0], record.messages.pop());

const objPlugin = makeContext({ id: "obj", name: "OBJ", version: "1.1.0" });
obj.activate(objPlugin.context);
const objFile = makeFile("cube.obj");
objPlugin.record.exporters.get("obj").export(objFile);
console.log(objFile.written.split("\n").filter((line) => /^[#o]/.test(line)).join(" | "), objPlugin.record.messages.pop());

const cut = makeContext({ id: "cut-list", name: "Cut List", version: "1.0.0" });
cutList.activate(cut.context);
const csv = makeFile("parts.csv");
cut.record.exporters.get("csv").export(csv);
console.log(JSON.stringify(csv.written));
)js"),
            "684 Exported 12 triangles to cube.stl in meters.\n"
            "solid cube Exported 12 triangles to cube.stl in meters.\n"
            "# Exported by Quarvel | o Cube Exported 6 faces to cube.obj.\n"
            "\"\xEF\xBB\xBF"
            "Part,Name,Quantity,Length,Width,Thickness,Material,Grain\\r\\nA,Cube,1,1.000 m,1.000 m,1.000 "
            "m,No material,Along length\\r\\n\"\n");
}

}  // namespace
}  // namespace plugins
