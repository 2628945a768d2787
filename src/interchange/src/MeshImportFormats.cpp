// The mesh formats the import reads, found by a file's extension, with the options each starts from. The import
// worker, which links nothing of the conversion, screens files by them too.
#include <array>
#include <string>

#include "interchange/MeshImport.h"

namespace interchange {
namespace {

// Extensions are written in lower case without the dot, the form FindMeshImportFormat brings a
// file's extension to before comparing.
constexpr std::array<std::string_view, 1> kStl{"stl"};
constexpr std::array<std::string_view, 1> kObj{"obj"};
constexpr std::array<std::string_view, 1> kPly{"ply"};
constexpr std::array<std::string_view, 1> k3ds{"3ds"};
constexpr std::array<std::string_view, 2> kGltf{"gltf", "glb"};
constexpr std::array<std::string_view, 1> kFbx{"fbx"};
constexpr std::array<std::string_view, 1> kDae{"dae"};

constexpr std::array<MeshImportFormat, 7> kFormats{{
    {"stl", "STL", kStl, true, true},
    {"obj", "OBJ", kObj, true, true},
    {"ply", "PLY", kPly, true, true},
    {"3ds", "3DS", k3ds, true, false},
    {"gltf", "glTF", kGltf, false, false},
    {"fbx", "FBX", kFbx, true, false},
    {"dae", "COLLADA", kDae, true, false},
}};

}  // namespace

std::span<const MeshImportFormat> MeshImportFormats() {
  return kFormats;
}

// The pointer returned points into the constant table, so it stays valid and is not the caller's
// to free.
const MeshImportFormat* FindMeshImportFormat(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  if (extension.starts_with('.')) extension.erase(0, 1);
  // Also turns away a path without an extension; a format with a shorter or longer extension needs
  // these bounds widened as well as a table row.
  if (extension.size() < 3 || extension.size() > 4) return nullptr;
  for (char& c : extension) {
    // Only ASCII letters are lowered, whatever the locale: "GLB" matches "glb".
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const MeshImportFormat& format : kFormats) {
    for (std::string_view known : format.extensions) {
      if (extension == known) return &format;
    }
  }
  return nullptr;
}

MeshImportOptions DefaultMeshImportOptions(const MeshImportFormat& format) {
  MeshImportOptions options;
  // An index into kMetresPerUnit: 0 is 0.001, so an STL coordinate of 250 becomes 0.25 in the
  // model.
  if (format.id == "stl") options.units = 0;
  // With 0, FileToModel turns the file's +Y into the model's +Z.
  if (format.id == "obj") options.up_axis = 0;
  // Index 3 is 0.0254, so 100 becomes 2.54.
  if (format.id == "3ds") options.units = 3;
  return options;
}

}  // namespace interchange
