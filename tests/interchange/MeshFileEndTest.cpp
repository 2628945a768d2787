// A mesh file that ends early is named so in every format the import reads, whatever the importer makes of it; one
// declaring more than its size could hold is named damaged before anything is allocated for it; and faces whose
// every point is not finite are refused for their points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "FbxFanOut.h"
#include "GltfChain.h"
#include "TemporaryFolder.h"
#include "interchange/MeshImport.h"

namespace interchange {
namespace {

using materialfile::test::Bytes;

// Builds one small mesh per format in memory, then damages it and checks how ImportWithAssimp
// words the outcome. Le, Floats and Chunk assemble the binary pieces, and the format builders and
// text constants combine them into whole files. The tests cut those files short, raise their
// declared counts or swap their points, write them through TemporaryFolder and import them by
// path. Cuts, offsets and expected byte counts are written out as numbers, so changing even one
// character of a fixture can shift what they hit.
std::string Le(uint64_t value, size_t bytes) {
  std::string text;
  for (size_t i = 0; i < bytes; ++i) text.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
  return text;
}

// Copies each float as it lies in memory, four bytes apiece, so the result fits the little-endian
// layouts below only on a little-endian machine.
std::string Floats(std::initializer_list<float> values) {
  std::string text;
  for (const float value : values) text.append(reinterpret_cast<const char*>(&value), sizeof(value));
  return text;
}

// The stored size counts the chunk's own header, two bytes of id and four of size, as well as the
// body: a body of 4 bytes is declared as 10. Nested chunks must be built from the inside out,
// since the size is taken from the finished body.
std::string Chunk(uint16_t id, const std::string& body) {
  return Le(id, 2) + Le(6 + body.size(), 4) + body;
}

// One triangle in each form the import reads.
std::string ThreeDs() {
  const std::string vertices = Le(3, 2) + Floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
  const std::string faces = Le(1, 2) + Le(0, 2) + Le(1, 2) + Le(2, 2) + Le(0, 2);
  // The explicit length 4 keeps the zero byte that ends the object's name; built from the literal
  // alone, the string would stop before it and the next chunk would be read as part of the name.
  return Chunk(0x4D4D,
               Chunk(0x0002, Le(3, 4)) +
                   Chunk(0x3D3D, Chunk(0x4000, std::string("tri\0", 4) +
                                                   Chunk(0x4100, Chunk(0x4110, vertices) + Chunk(0x4120, faces)))));
}

const char* const kPlyVertices = "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n";
// This part ends the header, so it has to come after the vertex part and directly before the data.
// The text and the binary file share both parts, which leaves the format line as their only header
// difference.
const char* const kPlyFaces = "element face 1\nproperty list uchar int vertex_indices\nend_header\n";

std::string TextPly(const std::string& points = "0 0 0\n1 0 0\n0 1 0\n") {
  return std::string("ply\nformat ascii 1.0\n") + kPlyVertices + kPlyFaces + points + "3 0 1 2\n";
}

// After a header of 169 bytes come 36 bytes of points, one byte for the corner count and three
// 4-byte indices, 218 in all. The widths must agree with the uchar and int named in the header.
std::string BinaryPly() {
  return std::string("ply\nformat binary_little_endian 1.0\n") + kPlyVertices + kPlyFaces +
         Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}) + '\3' + Le(0, 4) + Le(1, 4) + Le(2, 4);
}

// The count of 2 sits at offset 80, behind the blank header. Each triangle takes 50 bytes: a
// normal and three points as 12 floats, then two zero bytes. The file is thus 80 + 4 + 2 * 50 =
// 184 bytes.
std::string BinaryStl() {
  std::string text = std::string(80, '\0') + Le(2, 4);
  for (const float x : {0.0f, 1.0f}) text += Floats({0, 0, 1, x, 0, 0, x + 1, 0, 0, x, 1, 0}) + Le(0, 2);
  return text;
}

std::string Glb() {
  std::string json =
      R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],"meshes":[{"primitives":)"
      R"([{"attributes":{"POSITION":0}}]}],"buffers":[{"byteLength":36}],"bufferViews":[{"buffer":0,"byteLength":36}],)"
      R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}]})";
  // GLB chunks must be multiples of four bytes long, and JSON is padded with spaces, which parsers
  // ignore; 5 bytes would become 8. This must happen before the lengths are written below. The 36
  // bytes of points need no padding.
  json.resize((json.size() + 3) / 4 * 4, ' ');
  const std::string bin = Floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
  return "glTF" + Le(2, 4) + Le(12 + 8 + json.size() + 8 + bin.size(), 4) + Le(json.size(), 4) + "JSON" + json +
         Le(bin.size(), 4) + std::string("BIN\0", 4) + bin;
}

const char* const kTextStl =
    "solid t\nfacet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n  vertex 0 1 0\n endloop\nendfacet\n"
    "endsolid t\n";

const char* const kCollada =
    R"(<?xml version="1.0"?><COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">)"
    R"(<library_geometries><geometry id="g"><mesh><source id="p"><float_array id="pa" count="9">0 0 0 1 0 0 0 1 0)"
    R"(</float_array><technique_common><accessor source="#pa" count="3" stride="3"><param name="X" type="float"/>)"
    R"(<param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>)"
    R"(<vertices id="v"><input semantic="POSITION" source="#p"/></vertices><triangles count="1">)"
    R"(<input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles></mesh></geometry>)"
    R"(</library_geometries><library_visual_scenes><visual_scene id="s"><node><instance_geometry url="#g"/></node>)"
    R"(</visual_scene></library_visual_scenes><scene><instance_visual_scene url="#s"/></scene></COLLADA>)";

// Accepts either way of reporting a cut: a refusal whose message says so, or a model that was
// still imported but carries a warning. Which of the two occurs may differ by format and by where
// the cut falls.
bool NamesItCutShort(const std::expected<ImportedModel, ImportError>& imported) {
  if (!imported) return imported.error().message.find(": it ends early: ") != std::string::npos;
  for (const ImportWarning& warning : imported->warnings) {
    if (warning.message.starts_with("The file ends early: ")) return true;
  }
  return false;
}

TEST(MeshFileEnd, AFileCutShortIsNamedSoInEveryFormat) {
  const materialfile::test::TemporaryFolder folder;
  const std::string gltf = bench_fixtures::GltfDocument(R"({"mesh":0})", "0");
  struct Case {
    std::string file;
    std::string bytes;
    std::vector<size_t> cuts;  // none: every 7th byte
  };
  // An OBJ file has no end but its last line: it is cut within lines. A text STL is whole once it closes its solid.
  const std::vector<Case> cases = {
      {"a.3ds", ThreeDs(), {}},
      {"text.stl", kTextStl, {5, 30, 60, 90, 104}},
      {"binary.stl", BinaryStl(), {0, 40, 84, 120, 183}},
      {"a.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 4 3\n", {3, 13, 28, 41, 43, 46}},
      {"text.ply", TextPly(), {10, 60, 150, 163, 172, 177}},
      {"binary.ply", BinaryPly(), {10, 100, 182, 200, 210, 217}},
      {"a.gltf", gltf, {1, 100, 200, 300, gltf.size() - 1}},
      {"a.glb", Glb(), {5, 20, 200, 300, Glb().size() - 1}},
      {"text.fbx", bench_fixtures::FbxFanOutText(1), {20, 200, 400, 600, 776}},
      {"binary.fbx", bench_fixtures::FbxFanOutBinary(1), {10, 30, 400, 800, 1100}},
      {"a.dae", kCollada, {10, 200, 500, 700, std::strlen(kCollada) - 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto whole = ImportWithAssimp(folder.Write(c.file, Bytes(c.bytes)), MeshImportOptions{}, "whole");
    ASSERT_TRUE(whole) << whole.error().message;
    // The whole file must import without the notice first; otherwise an importer that called every
    // file cut short would pass the checks below.
    EXPECT_FALSE(NamesItCutShort(whole));
    std::vector<size_t> cuts = c.cuts;
    for (size_t size = 1; cuts.empty() && size < c.bytes.size(); size += 7) cuts.push_back(size);
    if (c.cuts.empty()) cuts.push_back(c.bytes.size() - 1);
    for (const size_t size : cuts) {
      SCOPED_TRACE(size);
      // Guards the hand-picked sizes: if a fixture shrank, substr would quietly return the whole
      // file and the check would no longer be about a cut.
      ASSERT_LT(size, c.bytes.size());
      auto cut = ImportWithAssimp(folder.Write(c.file, Bytes(c.bytes.substr(0, size))), MeshImportOptions{}, "cut");
      EXPECT_TRUE(NamesItCutShort(cut)) << (cut ? "imported" : cut.error().message);
    }
  }
}

// A few hundred bytes declaring billions of elements: damaged, refused before the importer allocates for them.
TEST(MeshFileEnd, CountsPastWhatTheFileCanHoldAreNamedDamaged) {
  const materialfile::test::TemporaryFolder folder;
  // Changes the first occurrence only. If the text isn't found, find returns npos and replace
  // throws, so a fixture that no longer contains the pattern fails the test instead of being
  // imported unchanged.
  const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };
  struct Case {
    std::string file;
    std::string bytes;
    std::string message;
  };
  std::string huge_stl = BinaryStl();
  // Overwrites the four count bytes in place, so the file stays at 184 bytes. The text
  // replacements below instead add nine digits, which is why the 180-byte text PLY is reported as
  // 189 bytes.
  huge_stl.replace(80, 4, Le(4'000'000'000u, 4));
  const std::vector<Case> cases = {
      {"vertices.ply", replaced(TextPly(), "vertex 3", "vertex 4000000000"),
       "its header declares 4000000000 vertices, more than its 189 bytes can hold"},
      {"faces.ply", replaced(BinaryPly(), "face 1", "face 2147483648"),
       "its header declares 2147483648 faces, more than its 227 bytes can hold"},
      {"triangles.stl", huge_stl, "its header declares 4000000000 triangles, more than its 184 bytes can hold"},
      {"values.dae", replaced(kCollada, R"(count="9")", R"(count="4000000000")"),
       "its <float_array> declares 4000000000 entries, more than its 803 bytes can hold"},
      {"triangles.dae", replaced(kCollada, R"(<triangles count="1")", R"(<triangles count="2147483648")"),
       "its <triangles> declares 2147483648 entries, more than its 803 bytes can hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto imported = ImportWithAssimp(folder.Write(c.file, Bytes(c.bytes)), MeshImportOptions{}, "x");
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error().message, "failed to read '" + c.file + "': it is damaged: " + c.message);
  }
  // At the edge: a face takes at least its corner count's byte, so as many faces as the file has bytes may be a file
  // cut short; one more cannot be.
  const std::string placeholder = replaced(BinaryPly(), "face 1", "face ---");
  for (const size_t faces : {placeholder.size(), placeholder.size() + 1}) {
    SCOPED_TRACE(faces);
    const std::string file = replaced(placeholder, "---", std::to_string(faces));
    ASSERT_EQ(file.size(), placeholder.size());
    auto imported = ImportWithAssimp(folder.Write("edge.ply", Bytes(file)), MeshImportOptions{}, "x");
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error().message,
              faces == file.size()
                  ? "failed to read 'edge.ply': it ends early: its data stops short of the 3 vertices "
                    "and " +
                        std::to_string(faces) + " faces its header declares"
                  : "failed to read 'edge.ply': it is damaged: its header declares " + std::to_string(faces) +
                        " faces, more than its " + std::to_string(file.size()) + " bytes can hold");
  }
}

TEST(MeshFileEnd, FacesWhosePointsAreNotFiniteAreRefusedForTheirPoints) {
  const materialfile::test::TemporaryFolder folder;
  // One bad coordinate is enough, whether NaN or infinite. The header and the face line are intact
  // in each case, so the message has to blame the points and not an early end.
  for (const std::string points :
       {"nan nan nan\nnan nan nan\nnan nan nan\n", "0 0 0\n1 0 0\nnan 1 0\n", "inf 0 0\n1 0 0\n0 1 0\n"}) {
    SCOPED_TRACE(points);
    auto imported = ImportWithAssimp(folder.Write("x.ply", Bytes(TextPly(points))), MeshImportOptions{}, "x");
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error().message, "failed to read 'x.ply': mesh points must be finite");
  }
}

}  // namespace
}  // namespace interchange
