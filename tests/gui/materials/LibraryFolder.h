// A material library in a folder, as a library's publisher lays it out: index.json listing each material with the
// digest of its file, and a folder per material with its material file and thumbnail.
#pragma once

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "foundation/hash/Sha256.h"
#include "interchange/materialfile/MaterialFileIo.h"

namespace gui_test {

struct LibraryMaterial {
  materialfile::MaterialFile file;
  std::string category;
  std::vector<uint8_t> thumbnail;
  // Lists a digest other than the file's, as a tampered or stale download has.
  bool wrong_digest = false;
};

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteLibraryFolder(const std::filesystem::path& folder, const std::vector<LibraryMaterial>& materials) {
  nlohmann::json listed = nlohmann::json::array();
  for (const LibraryMaterial& material : materials) {
    const auto bytes = materialfile::WriteMaterialFile(material.file);
    if (!bytes) throw std::runtime_error(bytes.error());
    WriteBytes(folder / material.file.id / "material.qvmat", *bytes);
    if (!material.thumbnail.empty()) WriteBytes(folder / material.file.id / "thumbnail.jpg", material.thumbnail);
    std::string digest = hash::Sha256Hex(*bytes);
    if (material.wrong_digest) digest.replace(0, 4, digest.starts_with("0000") ? "1111" : "0000");
    listed.push_back({{"id", material.file.id},
                      {"name", material.file.name},
                      {"category", material.category},
                      {"sha256", digest},
                      {"size", bytes->size()}});
  }
  const std::string index =
      nlohmann::json{{"format", "quarvel-material-library"}, {"version", 1}, {"materials", listed}}.dump();
  WriteBytes(folder / "index.json", std::vector<uint8_t>(index.begin(), index.end()));
}

}  // namespace gui_test
