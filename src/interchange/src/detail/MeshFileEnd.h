// Whether a mesh file ends before what it declares or opens is whole: read when the importer refused the file, so
// that a file cut short is named as such rather than by the importer's reason, and before the read for what the
// importer would allocate for without looking at the file's size.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace interchange::detail {

// "it ends early: ..." for a file of the format (a row's id, "ply") that stops before what it declares or opens is
// whole, or "it is damaged: ..." for one declaring more than its size could hold; none when it reads as whole. For
// an OBJ file, only a last line that is cut short shows it: the format has no end.
std::optional<std::string> CutShortReason(std::span<const uint8_t> file, std::string_view format_id);

// The same for what the file's first bytes tell (`start`, of a file of `size` bytes): a PLY header whose elements
// need more than the file holds, and a 3DS file shorter than its main chunk. Cheap, for before the read.
std::optional<std::string> DeclaredPastEnd(std::span<const uint8_t> start, uint64_t size, std::string_view format_id);

// "The file ends early: ..., and the model may be incomplete.": what the end of a text file that the importer read
// shows (an OBJ file's last line cut short, a text STL without its closing line), as a note. `start` and `tail` are
// the first and last bytes of the file of `size` bytes.
std::optional<std::string> ReadFileCutShortNote(std::string_view start, std::string_view tail, uint64_t size,
                                                std::string_view format_id);

}  // namespace interchange::detail
