// Reading an SKP file from disk into memory, whole.
#include "openskp/ReadSkpFile.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "foundation/text/AsciiCase.h"

namespace openskp {

// Checks that the path exists, ends in ".skp" in any letter case, can be opened and is within the
// size ceiling, in that order, then returns the whole content. Each failed check throws.
std::vector<uint8_t> read_skp_file(const std::filesystem::path& path) {
  const std::filesystem::path absolute = std::filesystem::absolute(path);
  if (!std::filesystem::exists(absolute)) {
    throw std::filesystem::filesystem_error("File not found", absolute,
                                            std::make_error_code(std::errc::no_such_file_or_directory));
  }
  const std::string extension = AsciiLower(absolute.extension().string());
  if (extension != ".skp") throw std::invalid_argument("Expected a .skp file, got: " + extension);

  std::ifstream file(absolute, std::ios::binary | std::ios::ate);
  if (!file) throw std::runtime_error("Cannot open: " + absolute.string());
  // The stream was opened at its end, so the position is the size; the seek back to 0 must come
  // before the read.
  const std::streamoff size = file.tellg();
  if (size < 0) throw std::runtime_error("Cannot determine file size");
  if (static_cast<uint64_t>(size) > kMaxSkpFileBytes) {
    throw std::runtime_error("File exceeds the supported size of 4 GiB");
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  file.seekg(0);
  file.read(reinterpret_cast<char*>(bytes.data()), size);
  // An empty file is no error here and returns an empty vector.
  if (!file && size != 0) throw std::runtime_error("Cannot read: " + absolute.string());
  return bytes;
}

}  // namespace openskp
