// Reading what the conversion uses of Assimp's scene records without trusting their sizes: material properties are
// interpreted by their declared type and length, names are cut to their buffer and repaired to UTF-8.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Material.h"

struct aiMaterial;
struct aiMaterialProperty;
struct aiScene;
struct aiString;

namespace model {
class ModelBuilder;
}

namespace interchange::detail {

// The material properties the conversion reads, each the first of its key with semantic and index 0.
inline constexpr std::array<std::string_view, 6> kUsedMaterialKeys{
    "?mat.name", "$clr.base", "$clr.diffuse", "$mat.opacity", "$mat.metallicFactor", "$mat.roughnessFactor"};

// An Assimp text, at most as long as its buffer holds.
std::string_view AiText(const aiString& text);

// The property the conversion reads for the key: the first with semantic and index 0 that holds data; null if none.
const aiMaterialProperty* FindMaterialProperty(const aiMaterial& material, std::string_view key);

std::string NameOf(const aiString& name);

// One slot per scene material, by index; empty for "DefaultMaterial" (Assimp's stand-in for meshes without one).
std::vector<std::optional<model::Material>> AddSceneMaterials(const aiScene& scene, model::ModelBuilder& builder);

}  // namespace interchange::detail
