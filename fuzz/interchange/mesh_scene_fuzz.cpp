// A scene as any mesh reader might hand it over: nodes nested deep, positions that are NaN, huge or repeated, faces
// of 0 to 1,000 indices pointing anywhere, material indices and properties of the wrong type or size. Converted, it
// gives a model the validator accepts and a project file keeps, or a refusal; never a crash.
#include <assimp/material.h>
#include <assimp/scene.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "SavesAgain.h"
#include "core/detail/ModelState.h"
#include "core/validation/detail/ValidateModel.h"
#include "interchange/AssimpSceneConversion.h"

namespace {

// Choices read from the input; once it is used up every read yields the low end, so the scene stays small.
class Input {
 public:
  // Only a view is kept, so the input bytes must outlive this object.
  explicit Input(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // Can't wrap below zero, since position_ advances only while it is less than the size.
  size_t Remaining() const { return bytes_.size() - position_; }
  // Past the end this gives 0 and leaves position_ where it is, so callers need no check of their
  // own.
  uint8_t Byte() { return position_ < bytes_.size() ? bytes_[position_++] : 0; }
  bool Bool() { return (Byte() & 1) != 0; }
  // Both ends are included, and low must not exceed high. It reads one byte for each byte the span
  // needs, and none when low equals high. For 0 to 1000 that is two bytes: 0x03 0xEA is 1002, and
  // 1002 % 1001 gives 1. For -4 to 4, a byte of 13 gives 13 % 9 = 4, so 0.
  template <typename T>
  T InRange(T low, T high) {
    const uint64_t span = static_cast<uint64_t>(high - low);
    uint64_t value = 0;
    for (uint64_t reach = span; reach > 0; reach >>= 8) value = (value << 8) | Byte();
    // With the full 64-bit span, span + 1 would wrap to 0 and the modulo would divide by zero.
    return static_cast<T>(low + static_cast<T>(span == UINT64_MAX ? value : value % (span + 1)));
  }
  // The length is drawn first, then the bytes, which may include NULs and invalid UTF-8.
  std::string Text(size_t most) {
    std::string text(InRange<size_t>(0, most), '\0');
    for (char& c : text) c = static_cast<char>(Byte());
    return text;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
};

// An odd byte picks from the awkward values, an even one a whole number from -4 to 4, so that many
// points coincide or line up. Once the input is used up, every coordinate is -4.
float Coordinate(Input& input) {
  constexpr float kSpecial[] = {0.0f,
                                -0.0f,
                                1.0f,
                                -1.0f,
                                0.5f,
                                1e-10f,
                                1e30f,
                                std::numeric_limits<float>::max(),
                                std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN()};
  if (input.Bool()) return kSpecial[input.InRange<size_t>(0, std::size(kSpecial) - 1)];
  return static_cast<float>(input.InRange<int>(-4, 4));
}

// The caller takes ownership; here the scene's material array does.
aiMaterial* MakeMaterial(Input& input) {
  auto* material = new aiMaterial();
  const unsigned properties = input.InRange<unsigned>(0, 6);
  for (unsigned i = 0; i < properties; ++i) {
    static const char* const kKeys[] = {"?mat.name",    "$clr.base",           "$clr.diffuse",
                                        "$mat.opacity", "$mat.metallicFactor", "$mat.roughnessFactor"};
    const char* key = kKeys[input.InRange<size_t>(0, std::size(kKeys) - 1)];
    if (input.Bool()) {
      const aiString name(input.Text(40));
      material->AddProperty(&name, key);
      continue;
    }
    // At least one byte, as aiMaterial doesn't take an empty property. The size is drawn without
    // regard to key or type, so 5 bytes may be declared as floats.
    std::vector<uint8_t> bytes(input.InRange<size_t>(1, 33));
    for (uint8_t& byte : bytes) byte = input.Byte();
    // 1 to 5 are the enumerators of aiPropertyTypeInfo. A property declared as a string holds
    // arbitrary bytes, so its length prefix may disagree with its size.
    const auto type = static_cast<aiPropertyTypeInfo>(input.InRange<int>(1, 5));
    material->AddBinaryProperty(bytes.data(), static_cast<unsigned>(bytes.size()), key, 0, 0, type);
  }
  return material;
}

// Counts and arrays are kept in step, because aiMesh's destructor frees the arrays with delete[];
// what the indices point at is left arbitrary. A mesh without vertices keeps a null mVertices and
// may still have faces.
aiMesh* MakeMesh(Input& input) {
  auto* mesh = new aiMesh();
  mesh->mName = aiString(input.Text(12));
  mesh->mPrimitiveTypes = aiPrimitiveType_POLYGON;
  mesh->mNumVertices = input.InRange<unsigned>(0, 64);
  if (mesh->mNumVertices > 0) {
    mesh->mVertices = new aiVector3D[mesh->mNumVertices];
    for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
      // The first vertex has none before it to repeat: v - 1 would wrap for v = 0.
      const bool repeat = v > 0 && input.Bool();
      mesh->mVertices[v] = repeat ? mesh->mVertices[input.InRange<unsigned>(0, v - 1)]
                                  : aiVector3D(Coordinate(input), Coordinate(input), Coordinate(input));
    }
    if (input.Bool()) {
      mesh->mNormals = new aiVector3D[mesh->mNumVertices];
      for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
        mesh->mNormals[v] = aiVector3D(Coordinate(input), Coordinate(input), Coordinate(input));
      }
    }
  }
  mesh->mNumFaces = input.InRange<unsigned>(0, 48);
  if (mesh->mNumFaces > 0) mesh->mFaces = new aiFace[mesh->mNumFaces];
  for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
    aiFace& face = mesh->mFaces[f];
    // Half the draws favour small faces, since an even spread up to 1000 would hardly ever give a
    // triangle or a quad.
    face.mNumIndices = input.Bool() ? input.InRange<unsigned>(0, 1000) : input.InRange<unsigned>(0, 6);
    if (face.mNumIndices == 0) continue;
    face.mIndices = new unsigned[face.mNumIndices];
    for (unsigned i = 0; i < face.mNumIndices; ++i) {
      // The top three values lie past the end: with 8 vertices, 8, 9 and 10 are out of range.
      face.mIndices[i] = input.InRange<unsigned>(0, mesh->mNumVertices + 2);
    }
  }
  // The scene has at most four materials, so 4 to 7 never exist.
  mesh->mMaterialIndex = input.InRange<unsigned>(0, 7);
  return mesh;
}

// Gives the identity, a uniform scale with a translation, a fixed quarter turn about z scaled by
// 0.01, or arbitrary upper rows. The scale may be zero, negative or NaN.
aiMatrix4x4 MakeTransform(Input& input) {
  switch (input.InRange<int>(0, 3)) {
    case 0:
      return {};
    case 1: {
      const float s = Coordinate(input);
      return aiMatrix4x4(s, 0, 0, Coordinate(input), 0, s, 0, Coordinate(input), 0, 0, s, Coordinate(input), 0, 0, 0,
                         1);
    }
    case 2:
      return aiMatrix4x4(0, -0.01f, 0, 0, 0.01f, 0, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 1);
    default: {
      // Starts as the identity, so the untouched last row stays 0, 0, 0, 1.
      aiMatrix4x4 m;
      for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 4; ++c) m[r][c] = Coordinate(input);
      }
      return m;
    }
  }
}

// A node may name the same mesh twice, or one that doesn't exist: with 5 meshes, 5 and 6 are out
// of range.
void GiveMeshes(Input& input, aiNode& node, unsigned scene_meshes) {
  node.mNumMeshes = input.InRange<unsigned>(0, 3);
  if (node.mNumMeshes == 0) return;
  node.mMeshes = new unsigned[node.mNumMeshes];
  for (unsigned i = 0; i < node.mNumMeshes; ++i) node.mMeshes[i] = input.InRange<unsigned>(0, scene_meshes + 1);
}

// aiNode's destructor frees its children recursively; a deep tree is taken apart here first.
void DeleteTree(aiNode* root) {
  std::vector<aiNode*> nodes{root};
  // Goes by index because push_back may move the vector's storage.
  for (size_t i = 0; i < nodes.size(); ++i) {
    aiNode* node = nodes[i];
    for (unsigned c = 0; c < node->mNumChildren; ++c) nodes.push_back(node->mChildren[c]);
    // Cleared only after the children are queued; otherwise each node's destructor would delete
    // them and the loop below would delete them again.
    node->mNumChildren = 0;
  }
  for (aiNode* node : nodes) delete node;
}

// The destructor's body runs before the unique_ptr frees the scene, so the root must be cleared or
// aiScene would delete it a second time. The root must be set by then, as DeleteTree reads it
// unchecked.
struct SceneOwner {
  std::unique_ptr<aiScene> scene = std::make_unique<aiScene>();
  ~SceneOwner() {
    DeleteTree(scene->mRootNode);
    scene->mRootNode = nullptr;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input input(std::span<const uint8_t>(data, size));
  SceneOwner owner;
  aiScene& scene = *owner.scene;
  scene.mRootNode = new aiNode("root");
  scene.mNumMaterials = input.InRange<unsigned>(0, 4);
  if (scene.mNumMaterials > 0) scene.mMaterials = new aiMaterial*[scene.mNumMaterials];
  for (unsigned i = 0; i < scene.mNumMaterials; ++i) scene.mMaterials[i] = MakeMaterial(input);
  scene.mNumMeshes = input.InRange<unsigned>(0, 5);
  if (scene.mNumMeshes > 0) scene.mMeshes = new aiMesh*[scene.mNumMeshes];
  for (unsigned i = 0; i < scene.mNumMeshes; ++i) scene.mMeshes[i] = MakeMesh(input);

  std::vector<aiNode*> nodes{scene.mRootNode};
  scene.mRootNode->mTransformation = MakeTransform(input);
  GiveMeshes(input, *scene.mRootNode, scene.mNumMeshes);
  const unsigned node_count = input.InRange<unsigned>(0, 40);
  // Stops when the input runs out, or the remaining nodes would all be the same empty child of the
  // root.
  for (unsigned i = 0; i < node_count && input.Remaining() > 0; ++i) {
    aiNode* parent = nodes[input.InRange<size_t>(0, nodes.size() - 1)];
    auto* child = new aiNode(input.Text(8));
    child->mTransformation = MakeTransform(input);
    GiveMeshes(input, *child, scene.mNumMeshes);
    // A chain below this node, to reach depths a recursive walk would not survive.
    if (input.InRange<int>(0, 15) == 0) {
      aiNode* tip = child;
      const unsigned depth = input.InRange<unsigned>(1, 3000);
      for (unsigned d = 0; d < depth; ++d) {
        auto* below = new aiNode();
        tip->addChildren(1, &below);
        tip = below;
      }
      // Meshes at the very bottom give the conversion a reason to go all the way down.
      GiveMeshes(input, *tip, scene.mNumMeshes);
    }
    parent->addChildren(1, &child);
    // Only the chain's top joins the candidates for parents; DeleteTree still reaches the rest
    // through its children.
    nodes.push_back(child);
  }

  interchange::MeshImportOptions options;
  options.merge_coplanar_faces = input.Bool();
  // From -0.5 to 2.0 in steps of 0.5, so a negative angle and zero are tried too.
  options.soften_angle = input.InRange<int>(-1, 4) * 0.5;
  const bool z_up = input.Bool();
  // Either a scaling by 0.001 that keeps the axes, or a quarter turn about x without scaling.
  const cgmath::Affine3<double> conversion = z_up ? cgmath::Affine3<double>::Scaling(0.001, 0.001, 0.001)
                                                  : cgmath::Affine3<double>({1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {});
  auto converted =
      interchange::ConvertAssimpScene(scene, conversion, options, input.Bool(), input.Bool() ? "Imported" : "");
  if (converted) {
    if (model::detail::ValidateModel(*converted->model.GetState(), 1)) __builtin_trap();
    RequireSavesAgain(converted->model);
    for (const interchange::ImportWarning& warning : converted->warnings) {
      if (warning.kind != 2) __builtin_trap();
    }
  } else if (converted.error().message.empty()) {
    __builtin_trap();
  }
  return 0;
}
