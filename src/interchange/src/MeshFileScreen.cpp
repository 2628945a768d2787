// Screening a mesh file's bytes before Assimp reads them: NUL bytes in a text format, a PLY header that never
// ends, and COLLADA fan-outs.
#include "detail/MeshFileScreen.h"

#include <algorithm>
#include <assimp/IOStream.hpp>
#include <cstdint>
#include <cstring>
#include <vector>

#include "detail/MeshFileEnd.h"
#include "interchange/MeshImport.h"

namespace interchange::detail {
namespace {

constexpr size_t kPiece = size_t{1} << 20;

// A byte-order mark of UTF-16 or UTF-32: text whose ASCII characters hold NUL bytes, which Assimp converts.
bool StartsWithWideMark(std::string_view start) {
  return start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF") ||
         start.starts_with(std::string_view("\0\0\xFE\xFF", 4));
}

// Assimp reads an STL file as text when it starts with "solid" and its size is not what a binary file of the face
// count its header states would have (a binary header may start with "solid" too).
bool IsTextStl(std::string_view start, size_t size) {
  if (size >= 84 && start.size() >= 84) {
    uint32_t faces = 0;
    std::memcpy(&faces, start.data() + 80, sizeof(faces));
    if (static_cast<uint32_t>(faces * 50u + 84u) == size) return false;
  }
  const size_t first = start.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && start.substr(first).starts_with("solid");
}

// How much of the file is text in the format, judged from its first piece: all of it, its header only (PLY, up to
// and including "end_header"; all of it in the ASCII form), or none.
size_t TextExtent(std::string_view format_id, std::string_view start, size_t size) {
  if (StartsWithWideMark(start)) return 0;
  if (format_id == "obj" || format_id == "dae") return size;
  if (format_id == "stl") return IsTextStl(start, size) ? size : 0;
  if (format_id == "ply") {
    const size_t header_end = start.find("end_header");
    if (header_end == std::string_view::npos) return start.size();
    const std::string_view header = start.substr(0, header_end);
    return header.find("format ascii") != std::string_view::npos ? size : header_end;
  }
  return 0;
}

// "it holds a NUL byte at byte 0, where an OBJ file holds text".
std::string NulRefusal(size_t offset, std::string_view format_id) {
  const MeshImportFormat* format = nullptr;
  for (const MeshImportFormat& row : MeshImportFormats()) {
    if (row.id == format_id) format = &row;
  }
  const std::string_view label = format != nullptr ? format->label : format_id;
  const bool vowel_sound = format_id == "obj" || format_id == "stl";
  return "it holds a NUL byte at byte " + std::to_string(offset) + ", where " + (vowel_sound ? "an " : "a ") +
         std::string(label) + " file holds text";
}

}  // namespace

std::optional<std::string> ScreenMeshFile(Assimp::IOStream& file, std::string_view format_id) {
  const size_t size = file.FileSize();
  std::vector<char> piece(std::min(size, kPiece));
  std::string collada;  // the whole text, for the expansion count
  size_t extent = 0;
  for (size_t offset = 0; offset < size;) {
    const size_t got = file.Read(piece.data(), 1, std::min(piece.size(), size - offset));
    if (got == 0) break;
    const std::string_view bytes(piece.data(), got);
    if (offset == 0) extent = TextExtent(format_id, bytes, size);
    if (offset >= extent) break;
    const std::string_view text = bytes.substr(0, std::min(got, extent - offset));
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) return NulRefusal(offset + nul, format_id);
    // Assimp waits for a PLY header's end without bound; no real header comes near a piece in length.
    if (offset == 0 && format_id == "ply" && bytes.find("end_header") == std::string_view::npos) {
      if (got == size) return CutShortReason({reinterpret_cast<const uint8_t*>(bytes.data()), got}, format_id);
      return std::string("its header never ends: there is no \"end_header\" line in its first MiB");
    }
    if (format_id == "dae") collada.append(text);
    offset += got;
  }
  if (format_id == "dae" && extent > 0) {
    const std::span<const uint8_t> text(reinterpret_cast<const uint8_t*>(collada.data()), collada.size());
    if (std::optional<std::string> past = DeclaredPastEnd(text, size, format_id)) return past;
    return ScreenColladaExpansion(collada);
  }
  return std::nullopt;
}

}  // namespace interchange::detail
