#include "interchange/MeshImport.h"

#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <array>
#include <assimp/Importer.hpp>
#include <cmath>
#include <exception>
#include <string>

#include "detail/FileName.h"
#include "interchange/AssimpSceneConversion.h"

namespace interchange {
namespace {

using openskp::ImportError;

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

constexpr std::array<double, 5> kMetresPerUnit{0.001, 0.01, 1.0, 0.0254, 0.3048};

// FBX states its own unit in centimetres per file unit; a missing or unusable one means centimetres.
double FbxScale(const aiScene& scene) {
  double factor = 1.0;
  const aiMetadata* metadata = scene.mMetaData;
  if (metadata != nullptr && metadata->mKeys != nullptr && metadata->mValues != nullptr) {
    for (unsigned i = 0; i < metadata->mNumProperties; ++i) {
      if (std::string_view(metadata->mKeys[i].C_Str()) != "UnitScaleFactor") continue;
      const aiMetadataEntry& entry = metadata->mValues[i];
      double value = 0.0;
      if (entry.mData != nullptr && entry.mType == AI_FLOAT) value = *static_cast<const float*>(entry.mData);
      if (entry.mData != nullptr && entry.mType == AI_DOUBLE) value = *static_cast<const double*>(entry.mData);
      if (value > 0.0 && std::isfinite(value)) factor = value;
      break;
    }
  }
  return factor * 0.01;
}

cgmath::Affine3<double> FileToModel(const aiScene& scene, const MeshImportFormat& format,
                                    const MeshImportOptions& options) {
  double m = 1.0;
  if (format.id == "fbx") {
    m = FbxScale(scene);
  } else if (format.offers_units && options.units >= 0 && options.units < 5) {
    m = kMetresPerUnit[options.units];
  }
  if (format.offers_up_axis && options.up_axis != 0) return cgmath::Affine3<double>::Scaling(m, m, m);
  // The file's +Y becomes the model's +Z, its +Z the model's -Y.
  return {{m, 0, 0}, {0, 0, m}, {0, -m, 0}, {}};
}

// Assimp's texts quote the path it was given; messages name only the file.
std::string WithoutFolder(std::string text, const std::filesystem::path& path, const std::string& name) {
  const std::string& full = path.native();
  if (full.empty() || full == name) return text;
  for (size_t at = text.find(full); at != std::string::npos; at = text.find(full, at + name.size())) {
    text.replace(at, full.size(), name);
  }
  return text;
}

}  // namespace

std::span<const MeshImportFormat> MeshImportFormats() {
  return kFormats;
}

const MeshImportFormat* FindMeshImportFormat(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  if (extension.starts_with('.')) extension.erase(0, 1);
  if (extension.size() < 3 || extension.size() > 4) return nullptr;
  for (char& c : extension) {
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
  if (format.id == "stl") options.units = 0;
  if (format.id == "obj") options.up_axis = 0;
  if (format.id == "3ds") options.units = 3;
  return options;
}

std::expected<openskp::ImportedModel, ImportError> ImportWithAssimp(const std::filesystem::path& path,
                                                                    const MeshImportOptions& options,
                                                                    std::string_view component_name) {
  const std::string name = materialfile::detail::DisplayFileName(path);
  const MeshImportFormat* format = FindMeshImportFormat(path);
  if (format == nullptr) return std::unexpected(ImportError{0, "'" + name + "' is not a mesh format Quarvel reads"});
  try {
    Assimp::Importer importer;
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    importer.SetPropertyInteger(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, 0);
    importer.SetPropertyInteger(AI_CONFIG_IMPORT_COLLADA_USE_COLLADA_NAMES, 1);
    const bool stl = format->id == "stl";
    const unsigned steps = stl ? aiProcess_SortByPType : aiProcess_JoinIdenticalVertices | aiProcess_SortByPType;
    const aiScene* scene = importer.ReadFile(path.string(), steps);
    if (scene == nullptr || scene->mRootNode == nullptr) {
      return std::unexpected(
          ImportError{1, "failed to read '" + name + "': " + WithoutFolder(importer.GetErrorString(), path, name)});
    }
    auto converted = ConvertAssimpScene(*scene, FileToModel(*scene, *format, options), options, !stl, component_name);
    if (!converted) {
      return std::unexpected(
          ImportError{converted.error().kind, "failed to import '" + name + "': " + converted.error().message});
    }
    return converted;
  } catch (const std::exception& error) {
    return std::unexpected(
        ImportError{1, "failed to import '" + name + "': " + WithoutFolder(error.what(), path, name)});
  }
}

}  // namespace interchange
