// Scripts as a user or an agent may hand them in: the input is cut at lines "//@module NAME" into modules that the
// module reader serves, the first part runs as the main module of a fresh engine, then the whole input runs as
// console input, all over a document with faces, a group and a layer. Exceptions and stops are expected; a run that
// ends long after its time limit, or leaves a model the kernel's validator refuses, is a fault.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "application/document/Document.h"
#include "model/ModelBuilder.h"
#include "model/project/DecodeProject.h"
#include "model/project/EncodeProject.h"
#include "scripting/Engine.h"
#include "scripting/Runtime.h"

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kModuleMarker = "//@module ";
constexpr auto kTimeLimit = 200ms;
constexpr auto kLateness = 1s;

struct Parts {
  std::string main;
  std::map<std::string, std::string, std::less<>> modules;
};

Parts SplitModules(std::string_view input) {
  Parts parts;
  std::string* current = &parts.main;
  while (!input.empty()) {
    const size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end == std::string_view::npos ? input.size() : end + 1);
    input.remove_prefix(line.size());
    if (line.starts_with(kModuleMarker)) {
      std::string_view name = line.substr(kModuleMarker.size());
      while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.remove_suffix(1);
      current = &parts.modules[(std::filesystem::path("/fuzz") / name).lexically_normal().string()];
      continue;
    }
    current->append(line);
  }
  return parts;
}

using Point = cgmath::Point3<double>;

model::Face AddSquareFace(model::ModelBuilder& builder, const model::Entities& context, double x0, double z) {
  const Point corners[] = {{x0, 0, z}, {x0 + 1, 0, z}, {x0 + 1, 1, z}, {x0, 1, z}};
  std::vector<model::Vertex> vertices;
  for (const Point& corner : corners) vertices.push_back(builder.AddVertex(context, corner));
  std::vector<model::EdgeUse> uses;
  for (int i = 0; i < 4; ++i) {
    const model::Edge edge =
        builder.AddEdge(context, vertices[i], vertices[(i + 1) % 4], std::nullopt, false, false, false);
    uses.push_back(builder.AddEdgeUse(context, edge, false));
  }
  const model::Loop loop = builder.AddLoop(context, uses);
  return builder.AddFace(context, std::span(&loop, 1), std::nullopt, false, std::nullopt);
}

// Two faces at the root, one of them on a layer, and a group holding a third.
model::Model FuzzModel() {
  model::ModelBuilder builder(4);
  const model::Entities root = builder.RootEntities();
  const model::Layer layer = builder.AddLayer("Fuzz layer", {0.2f, 0.4f, 0.6f, 1.0f}, true);
  const model::Face face = AddSquareFace(builder, root, 0, 0);
  AddSquareFace(builder, root, 2, 0);
  if (!builder.SetElementLayer(face, layer)) __builtin_trap();
  const model::ComponentDefinition definition = builder.AddComponentDefinition("Group#1");
  AddSquareFace(builder, definition.GetEntities(), 0, 1);
  builder.AddGroup(root, "Group", definition, cgmath::Affine3<double>(), std::nullopt, false);
  auto built = builder.Build();
  if (!built) __builtin_trap();
  return std::move(*built);
}

// Whatever the scripts did, the model still passes the checks a project file is read with.
void CheckModel(const document::Document& document) {
  const auto bytes = model::project::EncodeProject(document.GetModel(), std::nullopt);
  if (!bytes || !model::project::DecodeProject(*bytes)) __builtin_trap();
}

scripting::RunOptions FuzzOptions() {
  return scripting::RunOptions{.time_limit = kTimeLimit, .memory_limit = 64ull << 20};
}

void CheckTimely(std::chrono::steady_clock::time_point started) {
  if (std::chrono::steady_clock::now() - started > kTimeLimit + kLateness) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const Parts parts = SplitModules(input);
  document::Document document(FuzzModel(), {});
  auto runtime = scripting::Runtime::Create();
  if (!runtime) __builtin_trap();

  // The limit counts from the start of the script, after the engine's set-up, and so does the check.
  const auto result = (*runtime)->Execute(
      document, FuzzOptions(), "fuzz", [&](scripting::Lease& lease, const scripting::RunOptions& options) {
        scripting::Engine engine;
        if (engine.SetupError()) __builtin_trap();
        engine.SetModuleReader([&](const std::filesystem::path& path) -> std::optional<std::string> {
          const auto found = parts.modules.find(path.string());
          if (found == parts.modules.end()) return std::nullopt;
          return found->second;
        });
        const auto started = std::chrono::steady_clock::now();
        auto outcome = engine.RunModule(lease, options, "/fuzz/main.js", parts.main);
        CheckTimely(started);
        return outcome;
      });
  if (!result && result.error().kind < scripting::ScriptError::kScriptFailed) __builtin_trap();

  // Makes the console's engine, so that only the input is timed.
  (*runtime)->IsConsoleInputComplete("");
  const auto started = std::chrono::steady_clock::now();
  const auto console = (*runtime)->RunConsole(document, input, FuzzOptions());
  CheckTimely(started);
  if (!console && console.error().kind < scripting::ScriptError::kScriptFailed) __builtin_trap();
  CheckModel(document);
  return 0;
}
