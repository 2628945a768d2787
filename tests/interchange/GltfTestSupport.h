// Exporting test models to glTF files and reading them back: the JSON, the binary buffer and typed views of it.
// Every file goes through WriteGltfExport into one folder; with QUARVEL_GLTF_KEEP set that folder is kept for the
// validator (interchange_gltf_validate), otherwise it is a temporary one.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "BuilderShapes.h"
#include "foundation/files/WholeFile.h"
#include "interchange/GltfExport.h"
#include "model/Model.h"

namespace interchange::test {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using model::test::P3;

// The folder the exports of this process go to; a temporary one goes when the process ends.
inline const fs::path& GltfFolder() {
  struct ExportFolder {
    fs::path path;
    bool temporary = false;
    ExportFolder() {
      const char* kept = std::getenv("QUARVEL_GLTF_KEEP");
      temporary = !(kept && *kept);
      path = temporary ? fs::temp_directory_path() / ("gltf-" + std::to_string(getpid())) : fs::path(kept);
      fs::create_directories(path);
    }
    ~ExportFolder() {
      std::error_code ignored;
      if (temporary) fs::remove_all(path, ignored);
    }
  };
  static const ExportFolder folder;
  return folder.path;
}

// A file name no other export of this run uses: the test's name and a count.
inline fs::path NextGltfPath(std::string_view extension) {
  static int count = 0;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return GltfFolder() / (std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(++count) +
                         std::string(extension));
}

struct ExportedGltf {
  Json json;
  std::vector<uint8_t> buffer;  // the BIN chunk or the decoded data URI
  std::vector<uint8_t> file;

  // The floats of an accessor's view.
  std::vector<float> Floats(uint64_t accessor) const { return Values<float>(accessor); }
  std::vector<uint32_t> Indices(uint64_t accessor) const { return Values<uint32_t>(accessor); }
  const Json& Primitive(uint64_t mesh, uint64_t primitive = 0) const {
    return json["meshes"][mesh]["primitives"][primitive];
  }
  // The bytes of an image's view.
  std::vector<uint8_t> ImageBytes(uint64_t image) const {
    const Json& view = json["bufferViews"][json["images"][image]["bufferView"].get<uint64_t>()];
    const auto begin = buffer.begin() + view["byteOffset"].get<std::ptrdiff_t>();
    return {begin, begin + view["byteLength"].get<std::ptrdiff_t>()};
  }

 private:
  template <typename T>
  std::vector<T> Values(uint64_t accessor) const {
    const Json& view = json["bufferViews"][json["accessors"][accessor]["bufferView"].get<uint64_t>()];
    std::vector<T> values(view["byteLength"].get<size_t>() / sizeof(T));
    std::memcpy(values.data(), buffer.data() + view["byteOffset"].get<size_t>(), values.size() * sizeof(T));
    return values;
  }
};

inline uint32_t ReadUint32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
         uint32_t{bytes[at + 3]} << 24;
}

inline std::vector<uint8_t> DecodeBase64(std::string_view text) {
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const char* at = std::strchr("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", c);
    if (c == '=' || !at) break;
    bits = bits << 6 | static_cast<uint32_t>(at - "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    if ((count += 6) >= 8) {
      count -= 8;
      bytes.push_back(static_cast<uint8_t>(bits >> count));
    }
  }
  return bytes;
}

// Reads a GLB or a .gltf text back; fails the test when the container is malformed.
inline ExportedGltf ReadGltf(std::vector<uint8_t> file) {
  ExportedGltf read;
  read.file = std::move(file);
  const std::vector<uint8_t>& bytes = read.file;
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0) {
    EXPECT_GE(bytes.size(), 28u);
    EXPECT_EQ(ReadUint32(bytes, 4), 2u);
    EXPECT_EQ(ReadUint32(bytes, 8), bytes.size());
    const uint32_t json_length = ReadUint32(bytes, 12);
    EXPECT_EQ(ReadUint32(bytes, 16), 0x4E4F534Au);
    read.json = Json::parse(bytes.begin() + 20, bytes.begin() + 20 + json_length);
    const size_t bin = 20 + json_length;
    EXPECT_EQ(ReadUint32(bytes, bin + 4), 0x004E4942u);
    read.buffer.assign(bytes.begin() + static_cast<std::ptrdiff_t>(bin + 8), bytes.end());
    EXPECT_EQ(read.buffer.size(), ReadUint32(bytes, bin));
  } else {
    read.json = Json::parse(bytes.begin(), bytes.end());
    const std::string uri = read.json["buffers"][0]["uri"];
    const std::string_view prefix = "data:application/octet-stream;base64,";
    EXPECT_TRUE(uri.starts_with(prefix));
    read.buffer = DecodeBase64(std::string_view(uri).substr(prefix.size()));
  }
  return read;
}

struct MeshSides {
  size_t triangles = 0;
  size_t open = 0;  // directed sides without a reverse twin, counted with multiplicity
};

// Each mesh of the file on its own: positions welded where they are equal, then every directed triangle side
// matched against the sides running the other way.
inline std::vector<MeshSides> SidesOf(const ExportedGltf& gltf) {
  std::vector<MeshSides> meshes;
  for (const Json& mesh : gltf.json["meshes"]) {
    std::map<std::array<float, 3>, uint32_t> welded;
    std::map<std::pair<uint32_t, uint32_t>, int> sides;  // +1 per side a -> b, -1 per side b -> a
    MeshSides counted;
    for (const Json& primitive : mesh["primitives"]) {
      const std::vector<float> positions = gltf.Floats(primitive["attributes"]["POSITION"]);
      std::vector<uint32_t> point_of(positions.size() / 3);
      for (size_t v = 0; v < point_of.size(); ++v) {
        const std::array<float, 3> p{positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]};
        point_of[v] = welded.try_emplace(p, static_cast<uint32_t>(welded.size())).first->second;
      }
      const std::vector<uint32_t> indices = gltf.Indices(primitive["indices"]);
      counted.triangles += indices.size() / 3;
      for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        for (size_t k = 0; k < 3; ++k) {
          const uint32_t a = point_of[indices[t + k]];
          const uint32_t b = point_of[indices[t + (k + 1) % 3]];
          if (a < b)
            ++sides[{a, b}];
          else
            --sides[{b, a}];
        }
      }
    }
    for (const auto& [side, balance] : sides) counted.open += static_cast<size_t>(std::abs(balance));
    meshes.push_back(counted);
  }
  return meshes;
}

inline std::vector<uint8_t> ReadFileBytes(const fs::path& path) {
  const std::string text = ReadFileToString(path);
  return {text.begin(), text.end()};
}

// Exports through WriteGltfExport into the validator's folder and reads the file back.
inline ExportedGltf ExportGltf(const model::Model& model, std::string_view extension = ".glb") {
  const fs::path path = NextGltfPath(extension);
  const auto written = WriteGltfExport(model, path);
  EXPECT_TRUE(written.has_value()) << written.error();
  if (!written) return {};
  return ReadGltf(ReadFileBytes(path));
}

inline model::Model BuildModel(model::ModelBuilder& builder) {
  auto built = builder.Build();
  EXPECT_TRUE(built.has_value()) << built.error().message;
  return std::move(*built);
}

}  // namespace interchange::test
