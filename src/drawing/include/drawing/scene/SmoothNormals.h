// Shading normals at face corners: the average of the faces that meet at a position through a chain of smooth
// edges, each face first turned to agree with its neighbours' orientation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "foundation/parallel/UnsetVector.h"
#include "model/Face.h"

namespace drawing {

// Use: AddFace for every face, Compute once, then query. The model must not change between the last AddFace and
// Compute. Only the smooth flag of an edge decides; corners on no smooth edge answer with their face's normal.
class SmoothNormals {
  struct EdgeUseRecord;

 public:
  // The records of a run of faces made by whoever reads those faces, for AddFaces to take in order: a pass that
  // walks each face's loops once for its polygon and its smooth edge uses together (model::Face::LoopPolygons).
  class FaceRun {
   public:
    // The face at `position` of the run's faces in AddFaces, with its unit render normal and its uses of smooth
    // edges as model::Face::AppendSmoothEdgeUses gives them; faces are added in order.
    void Add(const model::Face& face, const cgmath::Vector3<double>& normal, size_t position,
             std::span<const model::SmoothEdgeUse> uses);

   private:
    friend class SmoothNormals;
    parallel::UnsetVector<EdgeUseRecord> records_;
  };

  // Registers the face under the next face index; `normal` is its unit render normal.
  void AddFace(const model::Face& face, const cgmath::Vector3<double>& normal);
  // AddFace for each face in order, `normal_of(i)` the normal of faces[i]; many faces are read on several threads,
  // so `normal_of` must be safe to call from them.
  void AddFaces(std::span<const model::Face> faces,
                const std::function<const cgmath::Vector3<double>&(size_t)>& normal_of);
  // The same with the faces' uses read already into `runs`, which hold all of `faces` in order, one run after
  // another, any of them empty; the runs are left empty.
  void AddFaces(std::span<const model::Face> faces,
                const std::function<const cgmath::Vector3<double>&(size_t)>& normal_of, std::span<FaceRun> runs);
  void Compute();
  // The unit render normal the face with that index was added with; expects an index that was added.
  [[nodiscard]] const cgmath::Vector3<double>& FaceNormalAtIndex(uint32_t face_index) const {
    return face_normals_[face_index];
  }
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
  // Room for `count` more faces' normals and ids, their pages mapped in at once; written by the caller.
  void GrowFaceLists(size_t count);
  // Appends the lists' records in order, each face index moved up by `base`, and frees the lists.
  void JoinRecords(std::span<parallel::UnsetVector<EdgeUseRecord>> lists, uint32_t base);
  // A face's corner at a point, asked for by a use of a smooth edge that ends there: the point is that of an edge
  // end, held once for all the edge's uses.
  struct CornerAsk {
    uint32_t face_index = 0;
    uint32_t end = 0;  // into the edge ends' points
  };
  // Appends the face's uses of smooth edges as records of face `face_index`; `scratch` is reused between faces.
  static void AppendEdgeUseRecords(const model::Face& face, const cgmath::Vector3<double>& normal, uint32_t face_index,
                                   std::vector<model::SmoothEdgeUse>& scratch,
                                   parallel::UnsetVector<EdgeUseRecord>& records);
  // The same from the face's uses as read already.
  static void AppendEdgeUseRecordsOf(const model::Face& face, const cgmath::Vector3<double>& normal,
                                     uint32_t face_index, std::span<const model::SmoothEdgeUse> uses,
                                     parallel::UnsetVector<EdgeUseRecord>& records);
  // Makes one node per face and point asked for, the nodes of each face side by side, and returns each ask's node.
  parallel::UnsetVector<uint32_t> MakeCornerNodes(std::span<const CornerAsk> asks,
                                                  std::span<const cgmath::Point3<double>> end_points);
  // A node's link: its parent's number, shifted up, and whether its orientation is opposite to the parent's.
  static constexpr uint32_t kMaxNodes = UINT32_MAX >> 1;
  static constexpr uint32_t Link(uint32_t parent, bool opposite) { return parent << 1 | (opposite ? 1u : 0u); }
  static constexpr uint32_t ParentOf(uint32_t link) { return link >> 1; }
  static constexpr bool ParityOf(uint32_t link) { return (link & 1u) != 0; }
  // Every node its own root.
  void ResetNodes();
  // The node's root and whether its orientation is opposite to the root's.
  [[nodiscard]] std::pair<uint32_t, bool> RootOf(uint32_t node) const;
  // The same, compressing the path.
  std::pair<uint32_t, bool> FindRoot(uint32_t node);
  // Later joins that contradict an earlier parity are dropped.
  void Join(uint32_t a, uint32_t b, bool opposite);
  // The joins `each_join(begin, end, join)` makes for runs [begin, end), made on several threads; false, with the
  // links to be made again, when a join contradicts the parities of others, which one pass in order would settle.
  template <typename EachJoin>
  bool JoinInParallel(size_t runs, const EachJoin& each_join);

  parallel::UnsetVector<cgmath::Vector3<double>> face_normals_;
  parallel::UnsetVector<uint64_t> face_ids_;
  std::unordered_map<uint64_t, uint32_t> face_index_by_id_;  // only when the ids were not added in ascending order
  // The model of the faces added, and their uses of smooth edges.
  std::weak_ptr<model::detail::ModelState> state_;
  parallel::UnsetVector<EdgeUseRecord> edge_uses_;
  std::vector<model::SmoothEdgeUse> smooth_uses_;  // one face's, reused from face to face
  // The corner nodes, those of face k from face_corner_start_[k] to face_corner_start_[k + 1]: a query scans its
  // face's few nodes, or halves a face's many, which are in point order. Coordinates compare exactly, +0.0 equal to
  // -0.0.
  std::vector<uint32_t> face_corner_start_;
  parallel::UnsetVector<cgmath::Point3<double>> node_points_;
  parallel::UnsetVector<uint32_t> node_links_;
  parallel::UnsetVector<cgmath::Vector3<double>> node_normals_;
};

}  // namespace drawing
