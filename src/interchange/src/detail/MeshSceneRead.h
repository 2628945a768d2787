// The read of a mesh file by Assimp, with the settings and post-processing steps every import uses.
#pragma once

#include <expected>
#include <string>
#include <string_view>

struct aiScene;
namespace Assimp {
class Importer;
}

namespace interchange::detail {

// The scene the importer read from `path`, or why there is none: the importer's error string, or the face that names
// a vertex its mesh lacks, found before the post-processing would read past the vertices. `format_id` is a row's id
// ("stl", "obj", ...). Throws what Assimp throws.
std::expected<const aiScene*, std::string> ReadMeshScene(Assimp::Importer& importer, const std::string& path,
                                                         std::string_view format_id);

}  // namespace interchange::detail
