// The read of a mesh file by Assimp, with the settings and post-processing steps every import uses.
#pragma once

#include <string>
#include <string_view>

struct aiScene;
namespace Assimp {
class Importer;
}

namespace interchange::detail {

// The scene the importer read from `path`, or null with its error string set; `format_id` is a row's id
// ("stl", "obj", ...). Throws what Assimp throws.
const aiScene* ReadMeshScene(Assimp::Importer& importer, const std::string& path, std::string_view format_id);

}  // namespace interchange::detail
