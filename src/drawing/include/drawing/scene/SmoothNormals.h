// Shading normals at face corners: the average of the faces that meet at a position through a chain of smooth
// edges, each face first turned to agree with its neighbours' orientation.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "model/Edge.h"

namespace model {
class Face;
}

namespace drawing {

// Use: AddFace for every face, Compute once, then query. The model must not change between the last AddFace and
// Compute. Only the smooth flag of an edge decides; corners on no smooth edge answer with their face's normal.
class SmoothNormals {
 public:
  // Registers the face under the next face index; `normal` is its unit render normal.
  void AddFace(const model::Face& face, const cgmath::Vector3<double>& normal);
  void Compute();
  // The normal of the face with that index at an exact vertex position of it; expects an index that was added.
  [[nodiscard]] cgmath::Vector3<double> NormalAtIndex(uint32_t face_index, const cgmath::Point3<double>& point) const;
  // The same with the face found by id; throws std::out_of_range for a face that was never added.
  [[nodiscard]] cgmath::Vector3<double> NormalAt(const cgmath::Point3<double>& point, const model::Face& face) const;

 private:
  struct EdgeUseRecord {
    uint64_t edge_id = 0;
    uint32_t face_index = 0;
    bool flip = false;  // uses of one edge with equal flips belong to faces of opposite orientation
  };
  uint32_t CornerNode(const cgmath::Point3<double>& point, uint32_t face_index);
  // The slot holding that corner's node, or the empty slot where it belongs.
  [[nodiscard]] size_t FindCornerSlot(const cgmath::Point3<double>& point, uint32_t face_index) const;
  // Sizes the corner table for `count` corners without rehashing.
  void ReserveCorners(size_t count);
  // The node's root and whether its orientation is opposite to the root's; compresses the path.
  std::pair<uint32_t, bool> FindRoot(uint32_t node);
  // Later joins that contradict an earlier parity are dropped.
  void Join(uint32_t a, uint32_t b, bool opposite);
  void IndexCornersByFace();
  void JoinCornersAt(const cgmath::Point3<double>& point, const EdgeUseRecord* first, const EdgeUseRecord* last);

  std::vector<cgmath::Vector3<double>> face_normals_;
  std::vector<uint64_t> face_ids_;
  std::unordered_map<uint64_t, uint32_t> face_index_by_id_;  // only when the ids were not added in ascending order
  // Uses of smooth edges only, and those edges.
  std::vector<EdgeUseRecord> edge_uses_;
  std::vector<model::Edge> edges_;
  // Corners of faces that have a smooth edge, counted by AddFace: a bound on the nodes Compute makes.
  size_t smooth_face_corners_ = 0;
  // Open addressing over the nodes, so a million-face context needs no allocation per corner. A slot holds the high
  // half of the corner's hash and its node plus one; zero is empty. Coordinates compare exactly, +0.0 equal to -0.0.
  std::vector<uint64_t> corner_slots_;
  std::vector<cgmath::Point3<double>> node_points_;
  std::vector<uint32_t> node_face_;
  std::vector<uint32_t> node_parent_;
  std::vector<bool> node_parity_;
  std::vector<cgmath::Vector3<double>> node_normals_;
  // Filled by Compute: every face's corners with their normals side by side, so that a query scans its face's few
  // corners instead of hashing. Entries of face k run from face_corner_start_[k] to face_corner_start_[k + 1].
  std::vector<uint32_t> face_corner_start_;
  std::vector<cgmath::Point3<double>> face_corner_points_;
  std::vector<cgmath::Vector3<double>> face_corner_normals_;
};

}  // namespace drawing
