// Mesh files read through Assimp: the table of formats, their default options, and the import of one file into a
// new model whose content is wrapped in one component. Assimp runs in a worker process of its own, so that a file
// that crashes, hangs or exhausts it costs only that import.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <numbers>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "interchange/ImportedModel.h"

namespace interchange {

struct MeshImportFormat {
  std::string_view id;  // lower case
  std::string_view label;
  std::span<const std::string_view> extensions;  // without the dot
  bool offers_units = false;
  bool offers_up_axis = false;
};

struct MeshImportOptions {
  // 0 millimetres, 1 centimetres, 2 metres, 3 inches, 4 feet; any other value imports at scale 1.
  int32_t units = 2;
  // 0 Y up, otherwise Z up.
  int32_t up_axis = 1;
  bool merge_coplanar_faces = false;
  // Radians; edges between faces meeting at less than this are softened where the file gives no shading.
  double soften_angle = 25.0 * std::numbers::pi / 180.0;
  friend bool operator==(const MeshImportOptions&, const MeshImportOptions&) = default;
};

// How the import worker runs: beyond either limit, or once `stop` is requested, it is ended.
struct MeshImportControl {
  std::stop_token stop;
  std::chrono::seconds time_limit{300};
  // Address space the worker may take beyond what it holds at its start.
  uint64_t memory_limit = uint64_t{8} << 30;
  // For tests only: the worker "crash"es, "loop"s, "hang"s or "allocate"s without end instead of reading the file,
  // or does so once its reply is whole ("crash after reply" and so on); "await seal after reply" ends well only once
  // the program sealed the reply; "out of memory" reads as if an allocation had passed `memory_limit`.
  std::string fault_for_tests;
};

// The seven rows: STL, OBJ, PLY, 3DS, glTF (".gltf" and ".glb"), FBX, COLLADA.
[[nodiscard]] std::span<const MeshImportFormat> MeshImportFormats();
// The row of the path's extension (ASCII case ignored); null when it names none. The content is not looked at.
[[nodiscard]] const MeshImportFormat* FindMeshImportFormat(const std::filesystem::path& path);
[[nodiscard]] MeshImportOptions DefaultMeshImportOptions(const MeshImportFormat& format);

// Reads the file in the worker and converts what it sends back. Failures name only the file name: kind 0 "'a.txt' is
// not a mesh format Quarvel reads", kind 1 "failed to read 'a.obj': <reader's text>" (also "the importer stopped
// unexpectedly", "the importer took longer than N s and was stopped", "the import was cancelled"), else "failed to
// import 'a.obj': <why>" with kind 1 or the kernel's code + 2. An empty `component_name` puts the content straight
// into the root context. Notes, and what the file refers to outside its folder, are warnings of kind 2.
[[nodiscard]] std::expected<ImportedModel, ImportError> ImportWithAssimp(const std::filesystem::path& path,
                                                                         const MeshImportOptions& options,
                                                                         std::string_view component_name,
                                                                         const MeshImportControl& control = {});

// The worker's entry: `quarvel-import-worker <file> <format id> <seconds> <bytes> [fault]`, replying on descriptor 3
// and saying on descriptor 4 that the reply is whole.
int RunMeshImportWorker(int argc, const char* const* argv);

}  // namespace interchange
