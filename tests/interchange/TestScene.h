// Small Assimp scenes built in code, as a reader would hand them over, for the conversion and face-building tests.
#pragma once

#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace interchange::test {

// Nothing checks these fields against each other. Normals, when given, need one entry per position
// because aiMesh keeps a single vertex count for both arrays, and the face indices count into
// positions.
struct TestMesh {
  std::string name;
  std::vector<aiVector3D> positions;
  std::vector<aiVector3D> normals;  // empty: none
  std::vector<std::vector<unsigned>> faces;
  unsigned material = 0;
};

// Every node, mesh and material is made with plain new and then belongs to the aiScene, so the
// references handed out are valid only while this object lives.
class TestScene {
 public:
  TestScene() : scene_(std::make_unique<aiScene>()) { scene_->mRootNode = new aiNode("root"); }
  TestScene(const TestScene&) = delete;
  TestScene& operator=(const TestScene&) = delete;
  // aiNode frees its children recursively; the tree is taken apart first so that deep scenes can be freed.
  ~TestScene() {
    std::vector<aiNode*> nodes{scene_->mRootNode};
    // The list grows while it is walked, hence an index and not an iterator, which push_back could
    // invalidate. Setting the child count to zero stops a node's destructor from deleting children
    // that the next loop deletes itself.
    for (size_t i = 0; i < nodes.size(); ++i) {
      for (unsigned c = 0; c < nodes[i]->mNumChildren; ++c) nodes.push_back(nodes[i]->mChildren[c]);
      nodes[i]->mNumChildren = 0;
    }
    for (aiNode* node : nodes) delete node;
    // aiScene's destructor deletes its root node too, so the pointer is cleared after the nodes
    // are gone.
    scene_->mRootNode = nullptr;
  }

  unsigned AddMesh(const TestMesh& source) {
    // aiMesh and aiFace free their arrays with delete[], so each one has to come from new[].
    auto* mesh = new aiMesh();
    mesh->mName = aiString(source.name);
    mesh->mNumVertices = static_cast<unsigned>(source.positions.size());
    mesh->mVertices = new aiVector3D[source.positions.size()];
    std::copy(source.positions.begin(), source.positions.end(), mesh->mVertices);
    if (!source.normals.empty()) {
      mesh->mNormals = new aiVector3D[source.normals.size()];
      std::copy(source.normals.begin(), source.normals.end(), mesh->mNormals);
    }
    mesh->mNumFaces = static_cast<unsigned>(source.faces.size());
    mesh->mFaces = new aiFace[source.faces.size()];
    for (size_t f = 0; f < source.faces.size(); ++f) {
      mesh->mFaces[f].mNumIndices = static_cast<unsigned>(source.faces[f].size());
      mesh->mFaces[f].mIndices = new unsigned[source.faces[f].size()];
      std::copy(source.faces[f].begin(), source.faces[f].end(), mesh->mFaces[f].mIndices);
    }
    mesh->mMaterialIndex = source.material;
    Append(scene_->mMeshes, scene_->mNumMeshes, mesh);
    return scene_->mNumMeshes - 1;
  }

  aiMaterial& AddMaterial(const std::string& name) {
    auto* material = new aiMaterial();
    const aiString text(name);
    material->AddProperty(&text, AI_MATKEY_NAME);
    Append(scene_->mMaterials, scene_->mNumMaterials, material);
    return *material;
  }

  aiNode& Root() { return *scene_->mRootNode; }

  // Replaces the node's list of mesh indices; a new node starts with a null array, which delete[]
  // accepts.
  static void GiveMeshes(aiNode& node, std::initializer_list<unsigned> meshes) {
    delete[] node.mMeshes;
    node.mNumMeshes = static_cast<unsigned>(meshes.size());
    node.mMeshes = new unsigned[meshes.size()];
    std::copy(meshes.begin(), meshes.end(), node.mMeshes);
  }

  static aiNode& AddNode(aiNode& parent, const std::string& name, std::initializer_list<unsigned> meshes = {},
                         const aiMatrix4x4& transform = {}) {
    auto* node = new aiNode(name);
    node->mTransformation = transform;
    GiveMeshes(*node, meshes);
    // addChildren sets the parent pointer and makes the parent the owner.
    parent.addChildren(1, &node);
    return *node;
  }

  const aiScene& Get() const { return *scene_; }

 private:
  // Grows the array by one and moves only pointers, so a material returned earlier by AddMaterial
  // stays where it is.
  template <typename T>
  static void Append(T**& array, unsigned& count, T* item) {
    T** grown = new T*[count + 1];
    std::copy(array, array + count, grown);
    grown[count] = item;
    delete[] array;
    array = grown;
    ++count;
  }

  std::unique_ptr<aiScene> scene_;
};

// One four-cornered face, not triangulated, counter-clockwise seen from +z.
inline TestMesh UnitSquareMesh(std::string name = "square", unsigned material = 0) {
  return {.name = std::move(name),
          .positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
          .normals = {},
          .faces = {{0, 1, 2, 3}},
          .material = material};
}

}  // namespace interchange::test
