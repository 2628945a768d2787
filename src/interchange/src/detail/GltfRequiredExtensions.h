// The extensions a glTF file requires, read before the importer is given it, so that a file needing one that changes
// its geometry and is not read is refused with that reason rather than read wrong, and one needing only extensions
// that change how its textures or materials look, which the import does not keep, is read with a note of each.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace interchange::detail {

struct RequiredGltfExtensions {
  // The first required extension the import neither reads nor may leave out.
  std::optional<std::string> unread;
  // A note for each required extension left out ("The glTF extension EXT_texture_webp (textures in WebP form) was
  // left out: the import keeps no textures."), in the file's order, each named once.
  std::vector<std::string> left_out;
};

// The top-level extensionsRequired of a glTF's JSON (GltfJsonForScan). Nothing when it requires none, or when its
// JSON cannot be read (the importer then says what is wrong with the file).
RequiredGltfExtensions ScanRequiredGltfExtensions(std::string_view json);

}  // namespace interchange::detail
