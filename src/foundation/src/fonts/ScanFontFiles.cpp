// Listing installed font faces from their headers, table directories and name tables only.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <string_view>

#include "fonts/detail/BigEndian.h"
#include "foundation/fonts/FontReader.h"
#include "foundation/fonts/InstalledFonts.h"

namespace fonts {
namespace {

namespace fs = std::filesystem;
using detail::ReadU16;
using detail::ReadU32;

// Builds the list of installed faces by reading small ranges of each font file instead of loading
// it whole. ScanFontFiles collects candidates by extension, ReadFontFile finds where each face
// starts, and ReadFace turns a face's table directory and names into an entry. A file or face that
// fails a test is left out without an error. Being listed does not mean a face will open:
// FontCache reads the file again, and OpenInstalledFace runs the full checks.
constexpr uint32_t kMaxCollectionFaces = 256;
constexpr uint64_t kMaxNameTableBytes = 1'048'576;

// The text needs at least four characters, which is why the tag "CFF " is written with its space.
constexpr uint32_t FourBytes(std::string_view text) {
  return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) | (uint32_t(uint8_t(text[2])) << 8) |
         uint32_t(uint8_t(text[3]));
}

// Exactly `length` bytes at `offset`, or nothing; a failed read leaves the stream usable for the next one.
std::optional<std::vector<uint8_t>> ReadFileRange(std::ifstream& stream, uint64_t offset, uint64_t length) {
  // An earlier read past the end leaves the fail bit set, and seekg would then fail for a good
  // range too.
  stream.clear();
  if (length == 0) return std::vector<uint8_t>();
  if (!stream.seekg(static_cast<std::streamoff>(offset))) return std::nullopt;
  // Allocated before the file is known to hold that much, so callers must bound `length`. The
  // largest requests here, 65535 table records or a name table at its limit, are about 1 MiB.
  std::vector<uint8_t> bytes(length);
  if (!stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(length))) return std::nullopt;
  return bytes;
}

bool IsFontFileName(const fs::path& path) {
  const std::string name = path.filename().string();
  const size_t dot = name.rfind('.');
  // A name such as ".ttf", with nothing before the dot, does not count as a font file.
  if (dot == std::string::npos || dot == 0) return false;
  std::string extension = name.substr(dot);
  for (char& byte : extension) byte = static_cast<char>(std::tolower(static_cast<unsigned char>(byte)));
  return extension == ".ttf" || extension == ".otf" || extension == ".ttc" || extension == ".otc";
}

void CollectFontFiles(const fs::path& directory, std::vector<fs::path>& files) {
  std::error_code error;
  fs::recursive_directory_iterator walk(directory, fs::directory_options::skip_permission_denied, error);
  // A folder that cannot be opened adds nothing, and an error during the walk ends it but keeps
  // the files found so far.
  for (const fs::recursive_directory_iterator end; !error && walk != end; walk.increment(error)) {
    std::error_code status_error;
    // symlink_status describes the link itself, so linked files are skipped. The iterator does not
    // follow directory links by default either, so links cannot make the walk loop.
    const fs::file_status status = walk->symlink_status(status_error);
    if (status_error || fs::is_symlink(status) || fs::is_directory(status)) continue;
    if (IsFontFileName(walk->path())) files.push_back(walk->path());
  }
}

std::optional<InstalledFont> ReadFace(std::ifstream& stream, const fs::path& path, uint64_t file_size,
                                      uint64_t face_offset, int32_t face_index) {
  const auto header = ReadFileRange(stream, face_offset, 12);
  if (!header) return std::nullopt;
  const uint32_t version = *ReadU32(*header, 0);
  if (version != 0x00010000 && version != FourBytes("OTTO") && version != FourBytes("true")) return std::nullopt;
  const uint64_t table_count = *ReadU16(*header, 4);
  const auto records = ReadFileRange(stream, face_offset + 12, 16 * table_count);
  if (!records) return std::nullopt;
  std::set<uint32_t> tags;
  uint64_t name_offset = 0, name_length = 0;
  for (uint64_t record = 0; record < table_count; ++record) {
    const uint32_t tag = *ReadU32(*records, 16 * record);
    const uint64_t offset = *ReadU32(*records, 16 * record + 8), length = *ReadU32(*records, 16 * record + 12);
    // Both values come from 32-bit fields, so their 64-bit sum cannot wrap. One table reaching
    // past the end of the file rejects the face, even if it is a table not needed here.
    if (offset + length > file_size) return std::nullopt;
    tags.insert(tag);
    if (tag == FourBytes("name")) name_offset = offset, name_length = length;
  }
  const auto has = [&tags](std::string_view tag) { return tags.contains(FourBytes(tag)); };
  const bool outlines = (has("glyf") && has("loca")) || has("CFF ");
  // A zero length also covers a face that has no name table.
  if (!outlines || !has("cmap") || !has("head") || !has("hhea") || !has("hmtx") || name_length == 0 ||
      name_length > kMaxNameTableBytes) {
    return std::nullopt;
  }
  const auto name_table = ReadFileRange(stream, name_offset, name_length);
  if (!name_table) return std::nullopt;
  const auto names = ReadFontNames(*name_table);
  if (!names || names->family.starts_with('.')) return std::nullopt;
  // FontLabel takes this form apart again, so the prefix and the slash must match what it expects.
  // FontCache finds the entry by this id.
  return InstalledFont{.id = "system/" + names->family + "/" + names->style,
                       .label = names->family + " " + names->style,
                       .path = path,
                       .faceIndex = face_index};
}

void ReadFontFile(const fs::path& path, std::vector<InstalledFont>& faces) {
  std::error_code error;
  const uint64_t file_size = fs::file_size(path, error);
  if (error) return;
  std::ifstream stream(path, std::ios::binary);
  const auto header = ReadFileRange(stream, 0, 12);
  if (!header) return;
  // A file that is not a collection has its one face at offset 0.
  std::vector<uint64_t> face_offsets{0};
  if (*ReadU32(*header, 0) == FourBytes("ttcf")) {
    const uint32_t count = *ReadU32(*header, 8);
    if (count < 1 || count > kMaxCollectionFaces) return;
    const auto offsets = ReadFileRange(stream, 12, 4 * uint64_t(count));
    if (!offsets) return;
    face_offsets.clear();
    for (uint32_t face = 0; face < count; ++face) face_offsets.push_back(*ReadU32(*offsets, 4 * uint64_t(face)));
  }
  for (size_t face = 0; face < face_offsets.size(); ++face) {
    // The index is the face's place in the collection, not among the accepted faces, because
    // OpenInstalledFace locates the face by it. If face 0 is rejected, the next one still gets
    // index 1.
    if (auto read = ReadFace(stream, path, file_size, face_offsets[face], static_cast<int32_t>(face))) {
      faces.push_back(std::move(*read));
    }
  }
}

// Bytes compared after lowering each with tolower, so A to Z equal a to z.
bool LabelLess(const InstalledFont& a, const InstalledFont& b) {
  // The cast is needed because tolower is undefined for negative values, which the bytes of
  // non-ASCII UTF-8 text are where char is signed.
  const auto lowered = [](char byte) { return std::tolower(static_cast<unsigned char>(byte)); };
  return std::ranges::lexicographical_compare(a.label, b.label, {}, lowered, lowered);
}

}  // namespace

std::vector<InstalledFont> ScanFontFiles(std::span<const std::filesystem::path> directories) {
  std::vector<fs::path> files;
  for (const fs::path& directory : directories) CollectFontFiles(directory, files);
  // Directory iteration has no fixed order, so sorting the paths makes the result repeatable. It
  // also means that the order of `directories` gives no priority.
  std::ranges::sort(files);
  std::vector<InstalledFont> faces;
  for (const fs::path& file : files) ReadFontFile(file, faces);
  // Faces with the same family and style have equal labels, and the stable sort leaves them in
  // path order. The pass below then keeps the first: /a/x.ttf wins over /b/x.ttf.
  std::ranges::stable_sort(faces, LabelLess);
  std::set<std::string> seen;
  std::erase_if(faces, [&seen](const InstalledFont& face) { return !seen.insert(face.id).second; });
  return faces;
}

}  // namespace fonts
