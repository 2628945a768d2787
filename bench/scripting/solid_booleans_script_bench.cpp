// Booleans of two spheres of radius 1 through a script, as a user writes them: each sphere one addMesh into its own
// group, the second turned about x by 0.3, y by 0.2 and z by 0.1 radians and moved by (0.5, 0.3, 0.2), then the union
// or the difference in its own model.operation, commit included. 10,000 triangles or 10,000 planar faces each.
// Beside the model's stage table, the scripts time their own stages: the operands' addMesh calls and the end of
// their operation, the boolean call and the end of its operation (the commit and what follows it).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "ScriptFile.h"
#include "StageTable.h"
#include "application/document/Document.h"
#include "model/Model.h"
#include "scripting/Runtime.h"

namespace {

using bench_fixtures::ScriptFile;

// A clock for the scripts' own stage lines ("stage NAME MS" printed), in milliseconds.
constexpr const char* kClock =
    "const now = () => (typeof performance === 'object' ? performance.now() : Date.now());\n";

// The two spheres: rings of 100 points; 51 rings of triangles or 100 rings of quads, fans of triangles at the poles.
std::string SpheresScript(bool quads) {
  return std::string(kClock) +
         "const m = quarvel.activeModel;\n"
         "const rings = " +
         (quads ? "100" : "51") + ", segments = 100, quads = " + (quads ? "true" : "false") +
         ";\n"
         "const mesh = new quarvel.MeshBuilder();\n"
         "const at = [mesh.addPoint([0, 0, 1])];\n"
         "for (let r = 1; r < rings; r++) {\n"
         "  const polar = Math.PI * r / rings;\n"
         "  for (let s = 0; s < segments; s++) {\n"
         "    const azimuth = 2 * Math.PI * s / segments;\n"
         "    at.push(mesh.addPoint([Math.sin(polar) * Math.cos(azimuth), Math.sin(polar) * Math.sin(azimuth),\n"
         "                           Math.cos(polar)]));\n"
         "  }\n"
         "}\n"
         "const south = mesh.addPoint([0, 0, -1]);\n"
         "const p = (r, s) => 1 + (r - 1) * segments + (s % segments);\n"
         "for (let s = 0; s < segments; s++) {\n"
         "  mesh.addPolygon([0, p(1, s), p(1, s + 1)]);\n"
         "  for (let r = 1; r + 1 < rings; r++) {\n"
         "    if (quads) {\n"
         "      mesh.addPolygon([p(r, s), p(r + 1, s), p(r + 1, s + 1), p(r, s + 1)]);\n"
         "    } else {\n"
         "      mesh.addPolygon([p(r, s), p(r + 1, s), p(r + 1, s + 1)]);\n"
         "      mesh.addPolygon([p(r, s), p(r + 1, s + 1), p(r, s + 1)]);\n"
         "    }\n"
         "  }\n"
         "  mesh.addPolygon([south, p(rings - 1, s + 1), p(rings - 1, s)]);\n"
         "}\n"
         "const T = quarvel.Transformation;\n"
         "const turn = (axis, angle) => T.rotation([0, 0, 0], axis, angle);\n"
         "const placement = T.translation([0.5, 0.3, 0.2])\n"
         "  .multiply(turn([0, 0, 1], 0.1).multiply(turn([0, 1, 0], 0.2).multiply(turn([1, 0, 0], 0.3))));\n"
         "let meshes = 0, ended = 0;\n"
         "m.operation('Spheres', () => {\n"
         "  for (const placed of [false, true]) {\n"
         "    const group = m.entities.addGroup();\n"
         "    const began = now();\n"
         "    group.definition.entities.addMesh(mesh);\n"
         "    meshes += now() - began;\n"
         "    if (placed) group.transformation = placement;\n"
         "  }\n"
         "  ended = now();\n"
         "});\n"
         "console.log(`stage operands' addMesh ${meshes}`);\n"
         "console.log(`stage operands' operation's end ${now() - ended}`);\n";
}

std::string BooleanScript(bool subtract) {
  return std::string(kClock) +
         "const m = quarvel.activeModel;\n"
         "const [a, b] = m.entities.ofType('Group');\n"
         "let began = 0, ended = 0;\n"
         "const result = m.operation('Boolean', () => {\n"
         "  began = now();\n"
         "  const made = " +
         (subtract ? "m.entities.subtract(a, b)" : "m.entities.union([a, b])") +
         ";\n"
         "  ended = now();\n"
         "  return made;\n"
         "});\n"
         "console.log(`stage the boolean ${ended - began}`);\n"
         "console.log(`stage the operation's end ${now() - ended}`);\n"
         "if (!result.isSolid) throw new Error('not a solid');\n";
}

// The "stage NAME MS" lines a script printed, as one line after the label.
void PrintScriptStages(std::string_view label, std::string_view output) {
  std::fprintf(stderr, "script stages of %.*s (ms):", static_cast<int>(label.size()), label.data());
  constexpr std::string_view kMark = "stage ";
  for (size_t at = output.find(kMark); at != std::string_view::npos; at = output.find(kMark, at + 1)) {
    const size_t end = std::min(output.find('\n', at), output.size());
    const std::string_view line = output.substr(at + kMark.size(), end - at - kMark.size());
    const size_t space = line.rfind(' ');
    if (space == std::string_view::npos) continue;
    std::fprintf(stderr, " %.*s %.1f,", static_cast<int>(space), line.data(),
                 std::strtod(std::string(line.substr(space + 1)).c_str(), nullptr));
  }
  std::fprintf(stderr, "\n");
}

// range(0): 0 union, 1 subtract; range(1): 1 for the quad spheres. A fresh document per repetition; the figure is
// the boolean script's run alone.
void BM_ScriptSphereBoolean(benchmark::State& state) {
  const bool subtract = state.range(0) == 1;
  const bool quads = state.range(1) == 1;
  const ScriptFile spheres("solid-booleans", "spheres.js", SpheresScript(quads));
  const ScriptFile boolean("solid-booleans", "boolean.js", BooleanScript(subtract));
  for (auto _ : state) {
    state.PauseTiming();
    document::Document document(model::Model(), {});
    auto runtime = scripting::Runtime::Create();
    if (!(*runtime)->RunFile(document, spheres.Path(), {})) std::abort();
    const std::string operands = (*runtime)->Output();
    bench_fixtures::StageTable table;
    state.ResumeTiming();
    if (auto ran = (*runtime)->RunFile(document, boolean.Path(), {}); !ran) {
      state.SkipWithError(ran.error().message.c_str());
    }
    state.PauseTiming();
    const char* label = subtract ? (quads ? "script subtract, quads" : "script subtract, triangles")
                                 : (quads ? "script union, quads" : "script union, triangles");
    table.Print(label);
    PrintScriptStages(label, operands + (*runtime)->Output());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ScriptSphereBoolean)
    ->ArgNames({"subtract", "quads"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
