// Reading a mesh file off the application thread into one component to place, named uniquely in the model.
#include "application/imports/ImportMeshFile.h"

#include <malloc.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <expected>
#include <optional>
#include <utility>

#include "application/selection/SelectableElements.h"
#include "foundation/parallel/WorkerPool.h"
#include "foundation/text/Utf8.h"
#include "interchange/MeshImport.h"
#include "model/ComponentInstance.h"
#include "model/Layer.h"
#include "model/Model.h"
#include "model/ModelOperation.h"
#include "model/StopCheck.h"
#include "openskp/ImportSkpFile.h"
#include "tools/ElementHandles.h"

namespace application {
namespace {

// Turns a file path into a PendingImport: a snapshot holding one component to place, its anchor
// point, warnings and prepared view data. The file is read by the mesh importer or the SKP reader,
// its bounds are checked, and its contents are reduced to one uniquely named component. Meshes,
// pick geometry and the snapshot's collection are then worked out in parallel while the model is
// still whole. Capturing the snapshot consumes that model, so everything needed from it must be
// read beforehand. Failures come back as message text.
std::string PathTextUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return RepairUtf8(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

// A path whose stem is empty falls back to a fixed name, so a component always gets a non-empty
// base name.
std::string BaseName(const std::filesystem::path& path) {
  std::string base = PathTextUtf8(path.stem());
  return base.empty() ? "Imported Component" : base;
}

// The fields are filled by position, so their order here must match the declaration of
// MeshImportOptions.
interchange::MeshImportOptions ToMeshOptions(const ImportOptions& options) {
  return {options.units, options.up_axis, options.merge_coplanar_faces, options.soften_angle};
}

// False as soon as one coordinate is infinite or not a number; the anchor computed from such a box
// would be unusable too.
bool IsFinite(const cgmath::BBox3<double>& box) {
  for (const double value : {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z}) {
    if (!std::isfinite(value)) return false;
  }
  return true;
}

ImportResult Failure(std::string message) {
  return std::unexpected(std::move(message));
}

// Wraps the root's whole contents, its texts, dimensions, section planes and guides too, into the one component to
// place; the mesh importer made it already.
std::expected<model::ComponentInstance, std::string> MakeComponentToPlace(model::Model& model, bool mesh_file,
                                                                          std::string_view base,
                                                                          std::span<const std::string> names) {
  auto operation = model.BeginOperation("Prepare import");
  if (!operation) return std::unexpected(std::move(operation.error().message));
  const model::Entities root = model.GetRootEntities();
  std::optional<model::ComponentInstance> instance;
  if (mesh_file) {
    // Takes the first root element without a check, so the caller must have made sure the root is
    // not empty. ImportMeshFile does this before calling.
    instance = tools::AsComponentInstance(root.GetElements().front());
    if (!instance) return std::unexpected("The imported file has no component to place");
    const model::ComponentDefinition definition = instance->GetDefinition();
    // The list already contains the imported model's own definitions, so this definition accounts
    // for one match. Only a second match is a clash: with "Chair" listed twice the component is
    // renamed, with "Chair" listed once it keeps its name.
    if (CountEqualNames(names, definition.GetName()) >= 2) {
      if (auto renamed = definition.SetName(*operation, MakeUniqueComponentName(base, names)); !renamed) {
        return std::unexpected(std::move(renamed.error().message));
      }
    }
  } else {
    auto made = root.MakeComponent(*operation, CollectContents(root), MakeUniqueComponentName(base, names));
    if (!made) return std::unexpected(std::move(made.error().message));
    instance = std::move(*made);
  }
  if (auto committed = operation->Commit(); !committed) return std::unexpected(std::move(committed.error().message));
  return std::move(*instance);
}

}  // namespace

// Tries the plain base first, then numbered forms starting at 2. With "Chair" and "Chair (2)"
// taken, the result is "Chair (3)". The loop ends because the list is finite and each suffix is
// new.
std::string MakeUniqueComponentName(std::string_view base, std::span<const std::string> names) {
  std::string name(base);
  for (uint64_t suffix = 2; CountEqualNames(names, name) > 0; ++suffix) {
    name = std::string(base) + " (" + std::to_string(suffix) + ")";
  }
  return name;
}

// Names are compared exactly, so "chair" and "Chair" count as different.
size_t CountEqualNames(std::span<const std::string> names, std::string_view name) {
  return static_cast<size_t>(std::ranges::count(names, name));
}

// Names is taken by value because the imported definitions are appended to it. It must arrive
// holding the names used in the destination model, so the new component's name differs from those
// as well.
ImportResult ImportMeshFile(const std::filesystem::path& path, std::vector<std::string> names,
                            const ImportOptions& options, std::stop_token stop) {
  const std::string base = BaseName(path);
  // A null format means the mesh importer does not know the file, and it then goes to the SKP
  // reader. The same test later selects how the component is made and which source label is shown.
  const interchange::MeshImportFormat* format = interchange::FindMeshImportFormat(path);
  auto imported = format != nullptr ? interchange::ImportWithAssimp(
                                          path, ToMeshOptions(options), MakeUniqueComponentName(base, names),
                                          interchange::MeshImportControl{.stop = std::move(stop)})
                                    : openskp::ImportSkpAsComponent(path);
  if (!imported) {
    if (!imported.error().details.empty()) spdlog::info("The SKP reader stopped at: {}", imported.error().details);
    return Failure(std::move(imported.error().message));
  }
  model::Model& model = imported->model;

  const model::Entities root = model.GetRootEntities();
  const std::optional<cgmath::BBox3<double>> bounds = root.GetBounds();
  // An empty root or missing bounds ends the import here, before MakeComponentToPlace reads the
  // first element and before the bounds are dereferenced.
  if (root.GetElements().empty() || !bounds) {
    return Failure("The file contains no drawable geometry with usable bounds");
  }
  if (!IsFinite(*bounds)) return Failure("The file contains no usable geometry bounds");

  // Must come before MakeComponentToPlace, whose clash count expects the imported names in the
  // list next to the destination's.
  for (const model::ComponentDefinition& definition : model.GetDefinitions()) names.push_back(definition.GetName());
  auto instance = MakeComponentToPlace(model, format != nullptr, base, names);
  if (!instance) return Failure(std::move(instance.error()));

  // The render meshes, the pick geometry and the capture's search for what to capture only read the finished
  // model, so they run side by side (see PrepareImportedMeshes for why that is safe); the capture then takes the
  // records out of it, since nothing reads the imported model afterwards.
  drawing::PreparedMeshes prepared;
  viewport::PreparedContextGeometries geometries;
  std::optional<std::expected<model::EntitySnapshot::Collection, model::ModelError>> collection;
  // Render meshes are prepared only when the imported model has no layers; otherwise the prepared
  // set stays empty and the import goes on without it.
  const bool meshes_wanted = model.GetLayers().empty();
  const std::vector<model::ComponentDefinition> definitions = model.GetDefinitions();
  const model::DrawingElement placed = *instance;
  // Each task writes to its own variable, and those are read only after Run returns, so the
  // results need no lock.
  parallel::WorkerPool::Shared().Run(3, [&](size_t task) {
    if (task == 0 && meshes_wanted) prepared = PrepareImportedMeshes(definitions);
    if (task == 1) geometries = PrepareImportedGeometries(definitions);
    if (task == 2) collection = model::EntitySnapshot::CollectForTaking(model, std::span(&placed, 1));
  });
  // The stop check comes before the collection is dereferenced, so a stopped import ends with the
  // stop message.
  if (model::StopRequested()) return Failure(model::StoppedError().message);
  if (!*collection) return Failure(std::move(collection->error().message));
  // Moves the model out of the import result. From here the model reference must not be used for
  // its contents; the bounds were copied earlier, and the warnings are a separate member that
  // stays readable.
  auto snapshot = model::EntitySnapshot::CaptureTaking(std::move(model), std::move(**collection));
  if (!snapshot) return Failure(std::move(snapshot.error().message));
  // The imported model is gone: the preview is that of the captured contents alone.
  if (!snapshot->HasPreviewGeometry(root)) return Failure("The file contains no drawable geometry");
  // What the conversion and the imported model freed stays with the allocator's per-thread arenas; it goes back
  // now, or the click's paste, which takes as much again in fresh records, would sit on top of it.
  malloc_trim(0);

  // The anchor is the middle of the box in x and y, at its lowest z. A box from (0, 0, 0) to (4,
  // 2, 3) gives (2, 1, 0), so the component is held by the centre of its underside.
  PendingImport pending{std::move(*snapshot),
                        {(bounds->min.x + bounds->max.x) / 2, (bounds->min.y + bounds->max.y) / 2, bounds->min.z},
                        {},
                        format != nullptr ? std::string(format->label) : std::string("SketchUp"),
                        std::move(prepared),
                        std::move(geometries)};
  const std::string file_name = PathTextUtf8(path.filename());
  for (const interchange::ImportWarning& warning : imported->warnings) {
    pending.warnings.push_back(file_name + ": " + warning.message);
  }
  return pending;
}

// All or nothing: if one context cannot be built or an exception is thrown, the partial result is
// dropped and an empty set returned. The import itself does not fail because of that.
drawing::PreparedMeshes PrepareImportedMeshes(std::span<const model::ComponentDefinition> definitions,
                                              const ContextMeshBuilder& build) {
  drawing::PreparedMeshes prepared;
  try {
    for (const model::ComponentDefinition& definition : definitions) {
      const model::Entities context = definition.GetEntities();
      auto meshes = build(context);
      if (!meshes) return {};
      // Definitions that share a context keep the first meshes stored, since try_emplace does not
      // overwrite.
      prepared.try_emplace(context.GetContext(), std::move(*meshes));
    }
  } catch (const std::exception& error) {
    spdlog::warn("Could not prepare the imported meshes: {}", error.what());
    return {};
  }
  return prepared;
}

viewport::PreparedContextGeometries PrepareImportedGeometries(std::span<const model::ComponentDefinition> definitions) {
  viewport::PreparedContextGeometries prepared;
  try {
    for (const model::ComponentDefinition& definition : definitions) {
      const model::Entities context = definition.GetEntities();
      // Looks the context up before building, so one that is already prepared is not built a
      // second time.
      if (!prepared.contains(context.GetContext())) {
        prepared.emplace(context.GetContext(), viewport::PreparedContextGeometry::Build(context));
      }
    }
  } catch (const std::exception& error) {
    spdlog::warn("Could not prepare the imported pick geometry: {}", error.what());
    return {};
  }
  return prepared;
}

}  // namespace application
