// Reading what the conversion uses of Assimp's scene records without trusting their sizes: material properties are
// interpreted by their declared type and length, names are cut to their buffer and repaired to UTF-8.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/Material.h"

struct aiMaterial;
struct aiScene;
struct aiString;

namespace model {
class ModelBuilder;
}

namespace interchange::detail {

std::string NameOf(const aiString& name);

// One slot per scene material, by index; empty for "DefaultMaterial" (Assimp's stand-in for meshes without one).
std::vector<std::optional<model::Material>> AddSceneMaterials(const aiScene& scene, model::ModelBuilder& builder);

}  // namespace interchange::detail
