// Project paths, whole-file reading and atomic replacement of project files.
#include "model/project/ProjectFiles.h"

#include <fstream>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/detail/LargePages.h"
#include "foundation/files/AtomicFile.h"

namespace project {
namespace {

// The largest file read: the decoder accepts no larger one, and a size this large is refused before allocating.
constexpr uint64_t kMaxProjectFileSize = 2'147'483'646;

// From the last dot of the last component to its end; none for ".", "..", a name without a dot and one whose only
// dot is its first character.
std::optional<std::string> ProjectPathExtension(const std::filesystem::path& path) {
  // Only the last component counts, so a dot in a folder name, as in "plans.v2/house", gives no
  // extension.
  const std::string name = path.filename().string();
  // The last dot of ".." is at index 1, so the test for a leading dot below would let it through
  // with "." as its extension.
  if (name == "..") return std::nullopt;
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return name.substr(dot);
}

// True only for an existing regular file with no write bit for owner, group or others. A missing
// file or a failed status query gives false, so a new project can still be created.
bool IsReadOnlyFile(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error || !std::filesystem::is_regular_file(status)) return false;
  using std::filesystem::perms;
  return (status.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none;
}

}  // namespace

bool HasProjectExtension(const std::filesystem::path& path) {
  std::optional<std::string> extension = ProjectPathExtension(path);
  if (!extension) return false;
  // Folds ASCII letters only and ignores the locale, so ".QRVL" matches.
  for (char& c : *extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return *extension == ".qrvl";
}

// Appends the extension when there is none and otherwise keeps the name as given: "house" becomes
// "house.qrvl", "house.QRVL" stays, and "house.txt" is refused. "house." is refused too, because
// its lone final dot counts as an extension. A path ending in a separator has an empty filename
// and is refused.
std::expected<std::filesystem::path, std::string> NormalizeProjectPath(std::filesystem::path path) {
  if (path.empty() || path.filename().empty()) return std::unexpected(std::string("A project filename is required"));
  if (!ProjectPathExtension(path)) {
    path += ".qrvl";
  } else if (!HasProjectExtension(path)) {
    return std::unexpected(std::string("Project output must use the .qrvl extension"));
  }
  return path;
}

std::expected<DecodedProject, std::string> ReadProjectFile(const std::filesystem::path& path) {
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;
  {
    std::error_code error;
    std::ifstream stream;
    // Some platforms let a directory be opened as a stream, so directories are ruled out first.
    // Opening at the end makes the tellg below return the file's length.
    if (!std::filesystem::is_directory(path, error)) stream.open(path, std::ios::binary | std::ios::ate);
    if (!stream.is_open()) return std::unexpected("Could not open project '" + path.string() + "'");
    const std::streamoff length = stream.tellg();
    // tellg returns -1 on failure, so the sign is tested before the cast to unsigned, which would
    // turn it into a huge size.
    if (length < 0 || static_cast<uint64_t>(length) > kMaxProjectFileSize) {
      return std::unexpected(std::string("Project exceeds the supported file size"));
    }
    size = static_cast<size_t>(length);
    // Left unfilled: the read writes every byte.
    bytes = std::make_unique_for_overwrite<uint8_t[]>(size);
    model::detail::AdviseLargePages(bytes.get(), size);
    stream.seekg(0);
    if (!stream.read(reinterpret_cast<char*>(bytes.get()), length) || stream.gcount() != length) {
      return std::unexpected(std::string("Could not read the complete project"));
    }
  }
  // The stream went out of scope with the block above, so the file is already closed while its
  // bytes are decoded.
  return DecodeProject(std::span(bytes.get(), size));
}

std::expected<void, std::string> WriteProjectFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::expected<std::filesystem::path, std::string> target = NormalizeProjectPath(path);
  if (!target) return std::unexpected(std::move(target.error()));
  // A bare filename has an empty parent path, which is no directory, so the current folder stands
  // in for it.
  const std::filesystem::path folder = target->has_parent_path() ? target->parent_path() : ".";
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    return std::unexpected(std::string("Could not create a temporary file beside the project"));
  }
  const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The read-only test runs first, so a file without write bits is refused before any replacement
  // is tried.
  if (IsReadOnlyFile(*target) || !files::ReplaceFileAtomically(*target, content)) {
    return std::unexpected(std::string("Could not write or replace project; the existing file was preserved"));
  }
  return {};
}

}  // namespace project
