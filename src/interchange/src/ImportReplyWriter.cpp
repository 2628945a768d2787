// Writes the import worker's reply: the scene's materials, meshes and nodes as the conversion reads them.
#include <assimp/material.h>
#include <assimp/scene.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "detail/AssimpMaterials.h"
#include "detail/ImportReply.h"

namespace interchange::detail {
namespace {

// Vectors and matrices are copied as raw memory on both sides, so they must be plain floats
// without padding: 12 and 64 bytes.
static_assert(sizeof(aiVector3D) == 3 * sizeof(float) && sizeof(aiMatrix4x4) == 16 * sizeof(float));

// Collects small pieces and hands them on in large ones.
class ReplyWriter {
 public:
  // Keeps a reference to the sink, which must outlive the writer. The destructor does not flush,
  // so whoever writes a reply has to end with Flush.
  explicit ReplyWriter(const ReplySink& sink) : sink_(sink), buffer_(new uint8_t[kChunk]) {}
  ~ReplyWriter() = default;
  ReplyWriter(const ReplyWriter&) = delete;
  ReplyWriter& operator=(const ReplyWriter&) = delete;

  void Bytes(const void* data, size_t size) {
    // Callers pass a null pointer along with size 0, as for a node without meshes, and memcpy may
    // not be given one.
    if (size == 0) return;
    if (size >= kChunk) {
      // What is already buffered goes first, or the large piece would overtake it.
      Flush();
      sink_({static_cast<const uint8_t*>(data), size});
      return;
    }
    std::memcpy(Room(size), data, size);
  }
  template <typename T>
  void Value(T value) {
    // The argument's type sets the width in the reply, so it has to match the type the reader asks
    // for at that place.
    Bytes(&value, sizeof(value));
  }
  void Text(std::string_view text) {
    // Cut to the longest text the reader takes, which would otherwise refuse the whole reply.
    text = text.substr(0, kMaxReplyText);
    Value(static_cast<uint32_t>(text.size()));
    Bytes(text.data(), text.size());
  }
  // Where the next `size` bytes go, less than a piece's size: a million faces are written into it directly.
  uint8_t* Room(size_t size) {
    // With 1048570 bytes used, a request for 12 exceeds the 1048576 of a piece, so the buffer is
    // emptied and the request starts at its front. The caller must fill the room before writing
    // anything else.
    if (used_ + size > kChunk) Flush();
    uint8_t* at = buffer_.get() + used_;
    used_ += size;
    return at;
  }
  void Flush() {
    // The buffer is reused right afterwards, so the sink must be done with the bytes when it
    // returns.
    if (used_ > 0) sink_({buffer_.get(), used_});
    used_ = 0;
  }
  static constexpr size_t kChunk = size_t{1} << 20;

 private:
  const ReplySink& sink_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t used_ = 0;
};

// The first entry with this key decides, even if its value is unusable. Zero stands for no unit: a
// missing key, another type, or a value that is negative, zero, infinite or NaN.
double StatedUnitScale(const aiScene& scene) {
  const aiMetadata* metadata = scene.mMetaData;
  if (metadata == nullptr || metadata->mKeys == nullptr || metadata->mValues == nullptr) return 0.0;
  for (unsigned i = 0; i < metadata->mNumProperties; ++i) {
    if (std::string_view(metadata->mKeys[i].C_Str()) != "UnitScaleFactor") continue;
    const aiMetadataEntry& entry = metadata->mValues[i];
    double value = 0.0;
    if (entry.mData != nullptr && entry.mType == AI_FLOAT) value = *static_cast<const float*>(entry.mData);
    if (entry.mData != nullptr && entry.mType == AI_DOUBLE) value = *static_cast<const double*>(entry.mData);
    return value > 0.0 && std::isfinite(value) ? value : 0.0;
  }
  return 0.0;
}

// The properties are gathered first because their number precedes them. A null material is written
// with none, so that later materials keep the indices the meshes use.
void WriteMaterial(ReplyWriter& out, const aiMaterial* material) {
  std::vector<std::pair<uint8_t, const aiMaterialProperty*>> found;
  for (size_t key = 0; material != nullptr && key < kUsedMaterialKeys.size(); ++key) {
    const aiMaterialProperty* property = FindMaterialProperty(*material, kUsedMaterialKeys[key]);
    // An oversized property is left out alone, since the reader would turn down the entire reply
    // over it.
    if (property != nullptr && property->mDataLength <= kMaxReplyPropertyBytes) {
      found.emplace_back(static_cast<uint8_t>(key), property);
    }
  }
  out.Value(static_cast<uint8_t>(found.size()));
  for (const auto& [key, property] : found) {
    out.Value(key);
    out.Value(static_cast<uint32_t>(property->mType));
    out.Value(property->mDataLength);
    out.Bytes(property->mData, property->mDataLength);
  }
}

// A null mesh is written as an empty one to keep the numbering that nodes refer to. Without
// vertices the faces are dropped too, as the reader refuses corners that name missing vertices.
void WriteMesh(ReplyWriter& out, const aiMesh* mesh) {
  const bool usable = mesh != nullptr && mesh->mVertices != nullptr;
  out.Text(mesh != nullptr ? AiText(mesh->mName) : std::string_view());
  out.Value<uint32_t>(mesh != nullptr ? mesh->mMaterialIndex : 0);
  const uint32_t vertices = usable ? mesh->mNumVertices : 0;
  const bool normals = usable && mesh->mNormals != nullptr;
  out.Value(vertices);
  out.Value<uint8_t>(normals ? 1 : 0);
  if (vertices > 0) out.Bytes(mesh->mVertices, size_t{vertices} * sizeof(aiVector3D));
  if (normals) out.Bytes(mesh->mNormals, size_t{vertices} * sizeof(aiVector3D));
  const uint32_t faces = usable && mesh->mFaces != nullptr ? mesh->mNumFaces : 0;
  out.Value(faces);
  for (uint32_t f = 0; f < faces; ++f) {
    const aiFace& face = mesh->mFaces[f];
    const uint32_t corners = face.mIndices != nullptr ? face.mNumIndices : 0;
    const size_t size = sizeof(uint32_t) + size_t{corners} * sizeof(uint32_t);
    // A face of 262143 corners takes 4 + 1048572 bytes, exactly a piece, and goes through Bytes;
    // one corner fewer still fits into Room.
    if (size >= ReplyWriter::kChunk) {
      out.Value(corners);
      out.Bytes(face.mIndices, size - sizeof(uint32_t));
      continue;
    }
    uint8_t* at = out.Room(size);
    std::memcpy(at, &corners, sizeof(corners));
    if (corners > 0) std::memcpy(at + sizeof(corners), face.mIndices, size - sizeof(corners));
  }
}

// Pre-order, children in their order, each node after its parent; walked with a stack of its own.
void WriteNodes(ReplyWriter& out, const aiScene& scene) {
  std::vector<std::pair<const aiNode*, uint32_t>> order;
  // Each entry pairs a node with its parent's position in `order`; the root carries 0, as the
  // reader demands. The scene must have a root node.
  std::vector<std::pair<const aiNode*, uint32_t>> stack{{scene.mRootNode, 0}};
  while (!stack.empty()) {
    const auto entry = stack.back();
    stack.pop_back();
    order.push_back(entry);
    const aiNode* node = entry.first;
    if (node->mChildren == nullptr) continue;
    // Pushed last to first so that the first child is popped first. For a root A with children B
    // and C, and D under B, the order is A, B, D, C with parents 0, 0, 1, 0.
    for (unsigned i = node->mNumChildren; i-- > 0;) {
      if (node->mChildren[i] != nullptr) stack.emplace_back(node->mChildren[i], order.size() - 1);
    }
  }
  out.Value(static_cast<uint32_t>(order.size()));
  for (const auto& [node, parent] : order) {
    out.Value(parent);
    out.Text(AiText(node->mName));
    out.Bytes(&node->mTransformation, sizeof(aiMatrix4x4));
    const uint32_t meshes = node->mMeshes != nullptr ? node->mNumMeshes : 0;
    out.Value(meshes);
    out.Bytes(node->mMeshes, size_t{meshes} * sizeof(uint32_t));
  }
}

}  // namespace

// The sequence of sections is the format itself: a change here needs the same change in ReadReply.
void WriteSceneReply(const aiScene& scene, std::span<const std::string> warnings, const ReplySink& sink) {
  ReplyWriter out(sink);
  out.Bytes(kReplyMagic.data(), kReplyMagic.size());
  out.Value(ReplyOutcome::kScene);
  out.Value(StatedUnitScale(scene));
  warnings = warnings.first(std::min<size_t>(warnings.size(), kMaxReplyWarnings));
  out.Value(static_cast<uint32_t>(warnings.size()));
  for (const std::string& warning : warnings) out.Text(warning);
  const uint32_t materials = scene.mMaterials != nullptr ? std::min(scene.mNumMaterials, kMaxReplyMaterials) : 0;
  out.Value(materials);
  for (uint32_t i = 0; i < materials; ++i) WriteMaterial(out, scene.mMaterials[i]);
  const uint32_t meshes = scene.mMeshes != nullptr ? std::min(scene.mNumMeshes, kMaxReplyMeshes) : 0;
  out.Value(meshes);
  for (uint32_t i = 0; i < meshes; ++i) WriteMesh(out, scene.mMeshes[i]);
  WriteNodes(out, scene);
  // Hands on the last, partly filled piece, which would otherwise be lost with the writer.
  out.Flush();
}

// The outcome must not be kScene, after which the reader expects a unit and the scene's sections
// instead of a message.
void WriteFailureReply(ReplyOutcome outcome, std::string_view message, const ReplySink& sink) {
  ReplyWriter out(sink);
  out.Bytes(kReplyMagic.data(), kReplyMagic.size());
  out.Value(outcome);
  out.Text(message);
  out.Flush();
}

}  // namespace interchange::detail
