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

// Why a file the importer refused is cut short or damaged (CutShortReason), which is the refusal's reason then.
std::optional<std::string> CutShortFault(Assimp::IOSystem& files, const std::string& path, std::string_view format_id);

// Why a PLY file the importer read is cut short all the same: its data stops short of its header's counts, which
// the importer reads past without a word.
std::optional<std::string> CutShortPly(Assimp::IOSystem& files, const std::string& path);

// A note for a text OBJ or STL file the importer read whose end shows it cut short (ReadFileCutShortNote): what it
// holds is read.
std::optional<std::string> CutShortNote(Assimp::IOSystem& files, const std::string& path, std::string_view format_id);

// The first face corner that names a vertex its mesh does not have, as a reason; nothing when there is none.
std::optional<std::string> MissingVertexFault(const aiScene& scene);

// "mesh points must be finite" when every face uses a point that is not, which the post-processing would join to
// others, leaving faces without an area; where some faces are whole, the conversion judges the rest. Read after
// MissingVertexFault found every corner in its mesh.
std::optional<std::string> PointNotFiniteFault(const aiScene& scene);

}  // namespace interchange::detail
