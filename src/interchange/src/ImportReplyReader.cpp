// Reads the import worker's reply back into a scene, refusing any count, size or index the bytes cannot hold.
#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "detail/AssimpMaterials.h"
#include "detail/ImportReply.h"
#include "foundation/text/Utf8.h"
#include "interchange/AssimpSceneConversion.h"

namespace interchange::detail {
namespace {

// Thrown at whatever depth the reading has reached when the bytes break the format.
// ReadImportReply catches it and returns a fault whose flag is false, where TooLarge and a failed
// allocation set it to true.
struct Damaged {
  const char* why;
};

// A count past what the reader takes, of a reply that may well be sound: the model is more than an import holds.
struct TooLarge {
  std::string why;
};

// Walks the reply from front to back. Every read goes through Take, so that one bounds check
// covers them all, and the views and pointers handed out point into the reply itself and last only
// as long as its bytes do.
class ReplyCursor {
 public:
  explicit ReplyCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t Remaining() const { return bytes_.size() - position_; }
  const uint8_t* Take(size_t size) {
    // Compared with what is left rather than by adding to position_, so a huge size cannot wrap
    // around and pass.
    if (size > Remaining()) throw Damaged{"it ends early"};
    const uint8_t* at = bytes_.data() + position_;
    position_ += size;
    return at;
  }
  template <typename T>
  T Value() {
    T value;
    // Copied out because a value may start at any byte: names of any length come before it, so its
    // address need not be aligned for T.
    std::memcpy(&value, Take(sizeof(T)), sizeof(T));
    return value;
  }
  // A count of items of `item_size` bytes each that the rest of the reply can still hold, at most `most` (`what`
  // names the items, "nodes").
  uint32_t Count(size_t item_size, uint64_t most, std::string_view what) {
    const auto count = Value<uint32_t>();
    // Tested before the bytes left, so a count past `most` is reported as too large even if the
    // reply is also too short for it.
    if (count > most) throw TooLarge{"more than " + std::to_string(most) + " " + std::string(what)};
    // Multiplied in 64 bits so the product cannot wrap. With 100 bytes left and items of 12, a
    // count of 8 passes (96) and 9 is refused (108). Callers may therefore allocate for the count
    // they get back.
    if (uint64_t{count} * item_size > Remaining()) throw Damaged{"a count exceeds its bounds"};
    return count;
  }
  std::string_view Text() {
    const uint32_t size = Count(1, kMaxReplyText, "bytes in a name or message");
    return {reinterpret_cast<const char*>(Take(size)), size};
  }
  void Copy(void* target, size_t size) { std::memcpy(target, Take(size), size); }

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
};

aiString ToAiString(std::string_view text) {
  aiString result;
  // One byte of the fixed array stays free for the terminating zero.
  result.Set(std::string(text.substr(0, MAXLEN - 1)));
  return result;
}

// A property's key travels as its index in kUsedMaterialKeys, so writer and reader must share the
// same table in the same order. The unique_ptr frees the half-read material if a later property
// throws.
aiMaterial* ReadMaterial(ReplyCursor& in) {
  auto material = std::make_unique<aiMaterial>();
  const auto properties = in.Value<uint8_t>();
  if (properties > kUsedMaterialKeys.size()) throw Damaged{"a material has too many properties"};
  for (uint8_t i = 0; i < properties; ++i) {
    const auto key = in.Value<uint8_t>();
    const auto type = in.Value<uint32_t>();
    const uint32_t length = in.Count(1, kMaxReplyPropertyBytes, "bytes in a material property");
    // The type is held between the first and last property types here because it is cast to that
    // enum below.
    if (key >= kUsedMaterialKeys.size() || length == 0 || type < aiPTI_Float || type > aiPTI_Buffer) {
      throw Damaged{"a material property is malformed"};
    }
    const std::string name(kUsedMaterialKeys[key]);
    material->AddBinaryProperty(in.Take(length), length, name.c_str(), 0, 0, static_cast<aiPropertyTypeInfo>(type));
  }
  return material.release();
}

aiMesh* ReadMesh(ReplyCursor& in, uint32_t materials, ReceivedScene& received) {
  auto mesh = std::make_unique<aiMesh>();
  mesh->mName = ToAiString(in.Text());
  mesh->mMaterialIndex = in.Value<uint32_t>();
  // With no materials at all, index 0 is still accepted; with three, 0 to 2 are.
  if (mesh->mMaterialIndex >= std::max(materials, 1u)) throw Damaged{"a mesh names a missing material"};
  const uint32_t vertices = in.Count(sizeof(aiVector3D), UINT32_MAX, "vertices");
  const auto normals = in.Value<uint8_t>();
  if (normals > 1) throw Damaged{"a mesh's normal flag is malformed"};
  if (vertices > 0) {
    mesh->mNumVertices = vertices;
    mesh->mVertices = new aiVector3D[vertices];
    in.Copy(mesh->mVertices, size_t{vertices} * sizeof(aiVector3D));
    if (normals == 1) {
      // Count has vouched for the positions only. The normals take as many bytes again, so they
      // are checked before memory is taken for them: 1000 vertices need another 12000 bytes.
      if (size_t{vertices} * sizeof(aiVector3D) > in.Remaining()) throw Damaged{"it ends early"};
      mesh->mNormals = new aiVector3D[vertices];
      in.Copy(mesh->mNormals, size_t{vertices} * sizeof(aiVector3D));
    }
  }
  const uint32_t faces = in.Count(sizeof(uint32_t), UINT32_MAX, "faces");
  if (faces == 0) return mesh.release();
  // The corners of all faces in one block: a million faces would otherwise be a million allocations. The faces,
  // four times the size of their smallest form in the reply, are made only once the reply has shown them all.
  std::vector<unsigned> indices;
  std::vector<uint32_t> corner_counts;
  // Guesses triangles, but never more corners than the bytes left could hold: 1000 faces suggest
  // 3000 corners, yet with 8000 bytes left only 2000 are reserved.
  indices.reserve(std::min(size_t{faces} * 3, in.Remaining() / sizeof(uint32_t)));
  corner_counts.reserve(faces);
  for (uint32_t f = 0; f < faces; ++f) {
    const uint32_t corners = in.Count(sizeof(uint32_t), UINT32_MAX, "corners in a face");
    const size_t first = indices.size();
    indices.resize(first + corners);
    in.Copy(indices.data() + first, size_t{corners} * sizeof(uint32_t));
    for (size_t c = first; c < indices.size(); ++c) {
      // Also refuses any corner in a mesh without vertices.
      if (indices[c] >= vertices) throw Damaged{"a face names a missing vertex"};
    }
    corner_counts.push_back(corners);
  }
  mesh->mFaces = new aiFace[faces];
  mesh->mNumFaces = faces;
  // From here to the return nothing throws, so the mesh is never destroyed on its own with faces
  // pointing into a block they do not own.
  unsigned* corner = received.AdoptFaceIndices(std::move(indices));
  for (uint32_t f = 0; f < faces; ++f) {
    aiFace& face = mesh->mFaces[f];
    face.mNumIndices = corner_counts[f];
    // Each face gets the next stretch of the block: counts of 3, 4 and 3 start at corners 0, 3 and
    // 7. A face without corners keeps its null pointer.
    if (face.mNumIndices > 0) face.mIndices = corner;
    corner += face.mNumIndices;
  }
  return mesh.release();
}

// The last section. Nodes are made only once the reply has shown all of them and ended with them: each takes far more
// memory than its smallest form in the reply.
void ReadNodes(ReplyCursor& in, ReceivedScene& received) {
  aiScene& scene = received.Get();
  // The parent, name length and mesh count plus the matrix, 12 + 64 = 76 bytes, so ten nodes need
  // at least 760 bytes left.
  constexpr size_t kSmallestNode = 3 * sizeof(uint32_t) + sizeof(aiMatrix4x4);
  const uint32_t count = in.Count(kSmallestNode, kMaxImportNodes, "nodes");
  if (count == 0) throw Damaged{"it holds no root node"};
  // A node as it lies in the reply. The pointers lead into the reply's bytes, which must not
  // change between the checks in the first loop and the copies in the second.
  struct Shown {
    uint32_t parent;
    std::string_view name;
    const uint8_t* transformation;
    const uint8_t* meshes;
    uint32_t mesh_count;
  };
  std::vector<Shown> shown;
  std::vector<uint32_t> children(count, 0);
  shown.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const auto parent = in.Value<uint32_t>();
    // The root states parent 0 and every other node a strictly earlier one, which rules out cycles
    // and a second root.
    if (i > 0 ? parent >= i : parent != 0) throw Damaged{"a node comes before its parent"};
    const std::string_view name = in.Text();
    const uint8_t* transformation = in.Take(sizeof(aiMatrix4x4));
    const uint32_t meshes = in.Count(sizeof(uint32_t), UINT32_MAX, "meshes in a node");
    if (meshes > scene.mNumMeshes) throw Damaged{"a count exceeds its bounds"};
    const uint8_t* mesh_indices = in.Take(size_t{meshes} * sizeof(uint32_t));
    for (uint32_t m = 0; m < meshes; ++m) {
      uint32_t mesh = 0;
      std::memcpy(&mesh, mesh_indices + size_t{m} * sizeof(uint32_t), sizeof(mesh));
      if (mesh >= scene.mNumMeshes) throw Damaged{"a node names a missing mesh"};
    }
    shown.push_back({parent, name, transformation, mesh_indices, meshes});
    if (i > 0) ++children[parent];
  }
  if (in.Remaining() != 0) throw Damaged{"bytes follow its end"};
  std::vector<aiNode*> nodes;
  nodes.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    auto* node = new aiNode(std::string(shown[i].name.substr(0, MAXLEN - 1)));
    // Handed over before its arrays are allocated, so Release frees the node if one of those
    // allocations throws.
    received.AdoptNode(node);
    if (i == 0) scene.mRootNode = node;
    std::memcpy(&node->mTransformation, shown[i].transformation, sizeof(aiMatrix4x4));
    if (shown[i].mesh_count > 0) {
      node->mMeshes = new unsigned[shown[i].mesh_count];
      node->mNumMeshes = shown[i].mesh_count;
      std::memcpy(node->mMeshes, shown[i].meshes, size_t{shown[i].mesh_count} * sizeof(uint32_t));
    }
    // Sized from the tally of the first loop, while mNumChildren stays 0 until the linking loop
    // fills the slots. Parents 0, 0, 0, 1 give tallies of 2, 1, 0, 0.
    if (children[i] > 0) node->mChildren = new aiNode*[children[i]];
    nodes.push_back(node);
  }
  for (uint32_t i = 1; i < count; ++i) {
    aiNode* parent = nodes[shown[i].parent];
    parent->mChildren[parent->mNumChildren++] = nodes[i];
    nodes[i]->mParent = parent;
  }
}

// Takes the sections in the order WriteSceneReply writes them. Nodes have to come after the
// meshes, since their mesh indices are checked against scene.mNumMeshes.
ImportReply ReadReply(ReplyCursor& in) {
  if (std::memcmp(in.Take(kReplyMagic.size()), kReplyMagic.data(), kReplyMagic.size()) != 0) {
    throw Damaged{"it does not start as a reply"};
  }
  ImportReply reply;
  const auto outcome = in.Value<uint8_t>();
  if (outcome > 2) throw Damaged{"its outcome is unknown"};
  reply.outcome = static_cast<ReplyOutcome>(outcome);
  if (reply.outcome != ReplyOutcome::kScene) {
    reply.message = RepairUtf8(in.Text());
    return reply;
  }
  reply.unit_scale_factor = in.Value<double>();
  // Written as a negated comparison so that NaN is refused too. Zero is valid and is what the
  // writer sends when the scene states no usable unit.
  if (!(reply.unit_scale_factor >= 0.0) || !std::isfinite(reply.unit_scale_factor)) {
    throw Damaged{"its unit is malformed"};
  }
  const uint32_t warnings = in.Count(sizeof(uint32_t), kMaxReplyWarnings, "warnings");
  for (uint32_t i = 0; i < warnings; ++i) reply.warnings.push_back(RepairUtf8(in.Text()));
  // Owned by the reply from the start, so an exception in any later section frees what has been
  // read so far.
  reply.scene = std::make_unique<ReceivedScene>();
  aiScene& scene = reply.scene->Get();
  const uint32_t materials = in.Count(1, kMaxReplyMaterials, "materials");
  scene.mMaterials = new aiMaterial*[std::max(materials, 1u)]();
  // The count rises only after a material is in its slot, so if ReadMaterial throws, the scene
  // counts just the finished ones. The meshes below work the same way.
  for (; scene.mNumMaterials < materials; ++scene.mNumMaterials) {
    scene.mMaterials[scene.mNumMaterials] = ReadMaterial(in);
  }
  // A lower bound for one mesh; even an empty one takes 17 bytes.
  const uint32_t meshes = in.Count(3 * sizeof(uint32_t), kMaxReplyMeshes, "meshes");
  scene.mMeshes = new aiMesh*[std::max(meshes, 1u)]();
  for (; scene.mNumMeshes < meshes; ++scene.mNumMeshes) {
    scene.mMeshes[scene.mNumMeshes] = ReadMesh(in, materials, *reply.scene);
  }
  ReadNodes(in, *reply.scene);
  return reply;
}

}  // namespace

ReceivedScene::ReceivedScene() : scene_(new aiScene()) {}

ReceivedScene::ReceivedScene(ReceivedScene&& other) noexcept
    : scene_(std::exchange(other.scene_, nullptr)),
      nodes_(std::move(other.nodes_)),
      face_indices_(std::move(other.face_indices_)) {}

// Release must run first, as it needs the old nodes and corner blocks to take the old scene apart.
ReceivedScene& ReceivedScene::operator=(ReceivedScene&& other) noexcept {
  if (this != &other) {
    Release();
    scene_ = std::exchange(other.scene_, nullptr);
    nodes_ = std::move(other.nodes_);
    face_indices_ = std::move(other.face_indices_);
  }
  return *this;
}

unsigned* ReceivedScene::AdoptFaceIndices(std::vector<unsigned> indices) {
  face_indices_.push_back(std::move(indices));
  // The pointer stays valid when the scene is moved, because moving a vector hands over its buffer
  // unchanged.
  return face_indices_.back().data();
}

ReceivedScene::~ReceivedScene() {
  Release();
}

// Assimp's node destructor frees its children recursively; each node is unlinked and freed here on its own instead.
// Its face destructor frees the face's corners, which live in the scene's blocks here.
void ReceivedScene::Release() noexcept {
  // Must precede deleting the scene, or each face would free a pointer into the middle of a block.
  // The null checks cover a moved-from object and a scene whose reading stopped early.
  for (unsigned m = 0; scene_ != nullptr && scene_->mMeshes != nullptr && m < scene_->mNumMeshes; ++m) {
    aiMesh* mesh = scene_->mMeshes[m];
    for (unsigned f = 0; mesh != nullptr && mesh->mFaces != nullptr && f < mesh->mNumFaces; ++f) {
      mesh->mFaces[f].mIndices = nullptr;
    }
  }
  face_indices_.clear();
  for (aiNode* node : nodes_) {
    // Freed by hand because the pointer is cleared next; the array may exist with a child count of
    // 0 if reading stopped before the linking.
    delete[] node->mChildren;
    node->mChildren = nullptr;
    node->mNumChildren = 0;
  }
  for (aiNode* node : nodes_) delete node;
  nodes_.clear();
  // The root was deleted with the other nodes, and the scene's destructor would delete it again.
  if (scene_ != nullptr) scene_->mRootNode = nullptr;
  delete scene_;
  scene_ = nullptr;
}

std::expected<ImportReply, ReplyFault> ReadImportReply(std::span<const uint8_t> bytes) {
  if (bytes.size() > kMaxReplyBytes) return std::unexpected(ReplyFault{true, ReplySizeText()});
  ReplyCursor in(bytes);
  try {
    return ReadReply(in);
  } catch (const Damaged& damaged) {
    return std::unexpected(ReplyFault{false, damaged.why});
  } catch (const TooLarge& too_large) {
    return std::unexpected(ReplyFault{true, too_large.why});
  } catch (const std::bad_alloc&) {
    // Running out of memory counts as too large, not as damage.
    return std::unexpected(ReplyFault{true, "the scene it holds does not fit in memory"});
  }
}

std::string ReplySizeText() {
  return "a reply of more than " + std::to_string(kMaxReplyBytes >> 20) + " MiB";
}

}  // namespace interchange::detail
