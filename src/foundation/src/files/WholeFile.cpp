// Reading and writing a small file's whole content in one call.
#include "foundation/files/WholeFile.h"

#include <cstdio>
#include <memory>

#include "foundation/files/AtomicFile.h"

std::string ReadFileToString(const std::filesystem::path& path) {
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  const std::unique_ptr<std::FILE, Closer> file{std::fopen(path.c_str(), "rb")};
  if (!file) return {};

  std::string content;
  char chunk[65536];
  for (;;) {
    const size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    content.append(chunk, got);
    if (got < sizeof chunk) break;
  }
  if (std::ferror(file.get())) return {};
  return content;
}

std::expected<void, std::string> WriteStringToFile(const std::filesystem::path& path, std::string_view bytes) {
  auto replaced = files::ReplaceFileAtomically(path, bytes);
  if (!replaced) return std::unexpected(replaced.error().Message());
  return {};
}
