// Reading a file into a component the user then places: the worker of an import, which runs off the application
// thread on a model of its own.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "application/imports/ImportOptions.h"
#include "drawing/scene/BuildRenderScene.h"
#include "foundation/cgmath/Point.h"
#include "model/ComponentDefinition.h"
#include "model/EntitySnapshot.h"
#include "viewport/PreparedContextGeometry.h"

namespace application {

struct PendingImport {
  // The one component instance to place, with its definition and everything it uses.
  model::EntitySnapshot snapshot;
  // The middle of the bottom of the imported model's bounds, in its own coordinates.
  cgmath::Point3<double> anchor;
  // "<file name>: <message>" per warning of the import.
  std::vector<std::string> warnings;
  // The mesh format's label, or "SketchUp".
  std::string source_label;
  // By the imported model's drawing-context ids; empty when no preparation ran or it failed.
  drawing::PreparedMeshes prepared_meshes;
  // The pick geometry of every definition's contents by the same ids; empty when it could not be built.
  viewport::PreparedContextGeometries prepared_geometries;
};

using ImportResult = std::expected<PendingImport, std::string>;

// The base when no entry equals it exactly, else the first free "<base> (2)", "<base> (3)", ...
std::string MakeUniqueComponentName(std::string_view base, std::span<const std::string> names);
size_t CountEqualNames(std::span<const std::string> names, std::string_view name);

// Reads the file (a mesh format by its extension, any other path as an SKP file) into a model of its own, makes one
// component of it and captures that. `names` are the component definition names of the open model; the messages
// carry no prefix. A stop request ends a mesh file's read (an SKP file's read runs to its end).
ImportResult ImportMeshFile(const std::filesystem::path& path, std::vector<std::string> names,
                            const ImportOptions& options, std::stop_token stop = {});

// Builds one context's render meshes, as `drawing::PrepareContextMeshes` does.
using ContextMeshBuilder = std::function<decltype(drawing::PrepareContextMeshes)>;

// The render meshes of every definition's contents by context id, the first entry of an id kept. One failure
// empties the map (an escaping exception is also logged), so it is never partial. It only reads the model, as
// PrepareImportedGeometries does, so the two may run side by side on a model that no thread writes meanwhile and
// that no undo has touched: both read records and member lists only, never the lookup indices that a query fills
// on first use (edges at a vertex, uses of an edge, the face index), and a record read through a writable
// reference changes nothing unless an undo took its chunk out of the store.
drawing::PreparedMeshes PrepareImportedMeshes(std::span<const model::ComponentDefinition> definitions,
                                              const ContextMeshBuilder& build = drawing::PrepareContextMeshes);

// The pick geometry of every definition's contents by context id; empty after a failure, which is logged. It only
// reads the model (see PrepareImportedMeshes).
viewport::PreparedContextGeometries PrepareImportedGeometries(std::span<const model::ComponentDefinition> definitions);

}  // namespace application
