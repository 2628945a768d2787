// What the import worker checks of a mesh file around the importer's read: what the importer would read wrong,
// refused beforehand with the reason, and faces that name vertices their mesh lacks, found before the post-processing
// reads past the vertices.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct aiScene;
namespace Assimp {
class IOSystem;
}

namespace interchange::detail {

struct BeforeRead {
  // Why the file is refused without reading it; nothing when the importer may read it.
  std::optional<std::string> refusal;
  // What the read will leave out, as notes for the user.
  std::vector<std::string> notes;
};

// What the file's bytes say before the importer reads it, through `files`.
BeforeRead ScreenBeforeRead(Assimp::IOSystem& files, const std::string& path, std::string_view format_id);

// The first face corner that names a vertex its mesh does not have, as a reason; nothing when there is none.
std::optional<std::string> MissingVertexFault(const aiScene& scene);

}  // namespace interchange::detail
