// The import worker's checks around the importer's read: required glTF extensions, glTF and FBX node graphs, PLY
// triangle strips and faces that name missing vertices.
#include "detail/MeshFileChecks.h"

#include <assimp/scene.h>

#include <algorithm>
#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "detail/FbxNodeGraph.h"
#include "detail/GltfJsonText.h"
#include "detail/GltfNodeGraph.h"
#include "detail/GltfRequiredExtensions.h"
#include "detail/MeshFileEnd.h"

namespace interchange::detail {
namespace {

// A PLY header is a few lines; one this long is no header this check reads.
constexpr size_t kMaxPlyHeaderBytes = size_t{64} << 10;
// The 12-byte file header, then the length and the type of the first chunk, four bytes each.
constexpr size_t kGlbPrefixBytes = 20;
// Enough of a text file's start and end to see its kind and its last line.
constexpr size_t kEndBytesRead = 512;

// Closes a stream through the IOSystem that opened it, which must therefore outlive the stream. A
// unique_ptr skips its deleter on null, so a failed open needs no extra care.
struct StreamCloser {
  Assimp::IOSystem* files;
  void operator()(Assimp::IOStream* stream) const { files->Close(stream); }
};
using Stream = std::unique_ptr<Assimp::IOStream, StreamCloser>;

// Reads from the stream's current position, so a second call continues where the first stopped.
// The request is capped at what the file still holds before memory is allocated: a declared length
// of 4 GB in a 1 KB file allocates at most 1 KB. The inner min keeps the subtraction from
// wrapping.
std::vector<uint8_t> ReadUpTo(Assimp::IOStream& stream, size_t bytes) {
  std::vector<uint8_t> read(std::min(bytes, stream.FileSize() - std::min(stream.FileSize(), stream.Tell())));
  // Read may deliver less than was asked, and the result shrinks to what arrived.
  read.resize(read.empty() ? 0 : stream.Read(read.data(), 1, read.size()));
  return read;
}

// The JSON of a glTF text, or the header and the JSON chunk of a binary glTF, without its binary chunk.
std::vector<uint8_t> GltfJsonPart(Assimp::IOStream& stream) {
  // In a text glTF these bytes are already JSON, so they stay at the front and the rest is
  // appended to them.
  std::vector<uint8_t> bytes = ReadUpTo(stream, kGlbPrefixBytes);
  const bool binary =
      bytes.size() == kGlbPrefixBytes && bytes[0] == 'g' && bytes[1] == 'l' && bytes[2] == 'T' && bytes[3] == 'F';
  // The JSON chunk's length, little-endian: bytes 10 02 00 00 (hex) give 528. For text the whole
  // size is more than remains after the prefix, and ReadUpTo cuts it down.
  const size_t rest =
      binary ? (uint32_t{bytes[12]} | uint32_t{bytes[13]} << 8 | uint32_t{bytes[14]} << 16 | uint32_t{bytes[15]} << 24)
             : stream.FileSize();
  const std::vector<uint8_t> more = ReadUpTo(stream, rest);
  bytes.insert(bytes.end(), more.begin(), more.end());
  return bytes;
}

// Whether the header declares an element "tristrips" with any entries.
bool DeclaresTriangleStrips(const std::vector<uint8_t>& header) {
  const std::string_view text(reinterpret_cast<const char*>(header.data()), header.size());
  const size_t end = text.find("end_header");
  // `end` is npos when the header does not finish in these bytes; the min then scans what there
  // is.
  for (size_t at = 0; at < std::min(end, text.size());) {
    const size_t line_end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, line_end - at);
    at = line_end + 1;
    if (!line.starts_with("element tristrips ")) continue;
    line.remove_prefix(std::string_view("element tristrips ").size());
    // One nonzero digit makes the count nonzero: "element tristrips 0" declares nothing to refuse,
    // "element tristrips 10" does.
    if (line.find_first_of("123456789") != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

// An empty result lets the read go ahead; it is also the answer for a format not screened here and
// for a file that does not open.
BeforeRead ScreenBeforeRead(Assimp::IOSystem& files, const std::string& path, std::string_view format_id) {
  if (format_id != "gltf" && format_id != "ply" && format_id != "fbx" && format_id != "3ds") return {};
  const Stream stream(files.Open(path.c_str(), "rb"), StreamCloser{&files});
  if (!stream) return {};
  // A 3DS chunk header is six bytes, a two-byte id and a four-byte length, which is as much as the
  // check reads.
  if (format_id == "3ds") return {.refusal = DeclaredPastEnd(ReadUpTo(*stream, 6), stream->FileSize(), format_id)};
  if (format_id == "fbx") return {.refusal = ScreenFbxNodeGraph(ReadUpTo(*stream, stream->FileSize()))};
  if (format_id == "gltf") {
    const std::string json = GltfJsonForScan(GltfJsonPart(*stream));
    RequiredGltfExtensions required = ScanRequiredGltfExtensions(json);
    if (required.unread) {
      return {.refusal = "the model needs the glTF extension " + *required.unread + ", which Quarvel does not read"};
    }
    // Runs after the extension check, so an unread extension is the reason given when both would
    // refuse.
    if (std::optional<std::string> refusal = ScreenGltfNodeGraph(json)) return {.refusal = std::move(refusal)};
    // The extensions left out are passed on as notes when neither check refused the file.
    return {.notes = std::move(required.left_out)};
  }
  const std::vector<uint8_t> header = ReadUpTo(*stream, kMaxPlyHeaderBytes);
  if (DeclaresTriangleStrips(header)) {
    return {.refusal = "its faces are triangle strips (the PLY element 'tristrips'), which Quarvel does not read"};
  }
  // Compares the declared counts with the real file size, though just the header's bytes were
  // read. A header that does not end within them gives no refusal.
  return {.refusal = DeclaredPastEnd(header, stream->FileSize(), format_id)};
}

// Reads the whole file into memory, since the structure is judged up to its last byte. No value
// means no sign of a cut was found, or that the file did not open.
std::optional<std::string> CutShortFault(Assimp::IOSystem& files, const std::string& path, std::string_view format_id) {
  const Stream stream(files.Open(path.c_str(), "rb"), StreamCloser{&files});
  if (!stream) return std::nullopt;
  return CutShortReason(ReadUpTo(*stream, stream->FileSize()), format_id);
}

std::optional<std::string> CutShortPly(Assimp::IOSystem& files, const std::string& path) {
  const Stream stream(files.Open(path.c_str(), "rb"), StreamCloser{&files});
  if (!stream) return std::nullopt;
  return CutShortReason(ReadUpTo(*stream, stream->FileSize()), "ply");
}

// Looks at no more than the first and the last 512 bytes, so its cost does not grow with the file.
std::optional<std::string> CutShortNote(Assimp::IOSystem& files, const std::string& path, std::string_view format_id) {
  if (format_id != "obj" && format_id != "stl") return std::nullopt;
  const Stream stream(files.Open(path.c_str(), "rb"), StreamCloser{&files});
  if (!stream) return std::nullopt;
  const size_t size = stream->FileSize();
  const std::vector<uint8_t> start = ReadUpTo(*stream, kEndBytesRead);
  // Moves to the last 512 bytes: a file of 2000 bytes is read again from 1488. A file of 512 bytes
  // or fewer is already whole in `start`, which then serves as the tail too.
  if (size > kEndBytesRead && stream->Seek(size - kEndBytesRead, aiOrigin_SET) != aiReturn_SUCCESS) return std::nullopt;
  const std::vector<uint8_t> tail = size > kEndBytesRead ? ReadUpTo(*stream, kEndBytesRead) : start;
  const auto text = [](const std::vector<uint8_t>& bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  return ReadFileCutShortNote(text(start), text(tail), size, format_id);
}

// Reports the first index out of range. It has to pass before PointNotFiniteFault runs, which
// looks points up by these indices without checking them.
std::optional<std::string> MissingVertexFault(const aiScene& scene) {
  for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
    const aiMesh* mesh = scene.mMeshes[m];
    if (mesh == nullptr) continue;
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      const aiFace& face = mesh->mFaces[f];
      for (unsigned k = 0; k < face.mNumIndices; ++k) {
        // Indices count from 0, so with 3 vertices 2 is the last valid one and 3 is reported.
        if (face.mIndices[k] < mesh->mNumVertices) continue;
        return "a face uses vertex " + std::to_string(face.mIndices[k]) + ", but its mesh has only " +
               std::to_string(mesh->mNumVertices) + " vertices (numbered from 0)";
      }
    }
  }
  return std::nullopt;
}

// A fault only when the scene has faces with corners and not one of them has finite points
// throughout. A single finite face is enough to accept the scene, so the search stops there.
std::optional<std::string> PointNotFiniteFault(const aiScene& scene) {
  bool not_finite = false;
  for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
    const aiMesh* mesh = scene.mMeshes[m];
    if (mesh == nullptr) continue;
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      const aiFace& face = mesh->mFaces[f];
      // A face without corners counts neither as finite nor as not finite.
      bool finite = face.mNumIndices > 0;
      for (unsigned k = 0; k < face.mNumIndices && finite; ++k) {
        const aiVector3D& point = mesh->mVertices[face.mIndices[k]];
        finite = std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
      }
      if (finite) return std::nullopt;
      not_finite = not_finite || face.mNumIndices > 0;
    }
  }
  // Reached without a finite face; a scene with no faces, or with empty ones alone, is no fault
  // here.
  if (!not_finite) return std::nullopt;
  return std::string("mesh points must be finite");
}

}  // namespace interchange::detail
