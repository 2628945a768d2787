// The working state of one bevel planning: it reads the model, decides every cut, corner and trimmed face in the
// measurement frame, and assembles the plan. It writes nothing to the model and lives for one call.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/detail/EntityRecord.h"
#include "foundation/cgmath/Affine3.h"
#include "model/Bevel.h"
#include "model/Id.h"
#include "model/ModelError.h"
#include "solids/detail/BevelPlan.h"

namespace model::detail {

class ModelState;

// A point of a cut profile or of a new loop, in the measurement frame.
struct BevelPoint {
  Point3 position;
  // Set for a face corner that stays where it is: the plan then takes `vertex`'s own model position.
  EntityId vertex;
  bool keeps_vertex = false;
};

using BevelProfilePoints = std::vector<BevelPoint>;

// A face the planner means to create.
struct BevelFace {
  std::vector<std::vector<BevelPoint>> loops;
  FaceRecord record;
  // Made by a corner (filler or patch): turned to agree with its neighbours before assembly.
  bool patch = false;
  // The loops are one face, outer loop first (a trimmed face); otherwise every loop is a face of its own.
  bool single_face = false;
};

// One chosen edge and its cut.
struct BeveledEdge {
  EntityId edge;
  EntityId start;
  EntityId end;
  std::optional<EntityId> reference_face;
  EntityId face_a;
  bool reversed_a = false;
  EntityId face_b;
  bool reversed_b = false;
  // Unit, from start to end, in the frame.
  Vector3 direction;
  // The cut across the edge as offsets from a point of it: count + 1 points, the first on face_a.
  std::vector<Vector3> profile_offsets;
  // Fillet: the arc centre's offset from a point of the edge.
  Vector3 centre_offset;
  // The cut at each end, written by the corners; index 0 on face_a.
  BevelProfilePoints start_profile;
  BevelProfilePoints end_profile;
  // The cut at that end borders a rounded corner patch.
  bool start_rounded = false;
  bool end_rounded = false;
};

class BevelPlanner {
 public:
  // One corner of a face loop: the vertex the loop's edge use starts at, with the edges arriving and leaving there.
  struct FaceCorner {
    EntityId vertex;
    EntityId incoming;
    EntityId outgoing;
  };

  struct FaceInfo {
    std::vector<std::vector<FaceCorner>> loops;
    // The outer loop's unit normal in the frame.
    Vector3 normal;
    FaceRecord record;
  };

  BevelPlanner(std::shared_ptr<ModelState> state, uint64_t context, const cgmath::Affine3<double>& transform,
               const BevelOptions& options);

  // Plans the edges (no repeats) with one reference face per edge for the Bevel profile, none otherwise. Fills
  // everything but the plan's stamp.
  [[nodiscard]] std::expected<BevelPlanData, ModelError> Plan(std::span<const EntityId> edges,
                                                              std::span<const EntityId> reference_faces);

 private:
  struct EdgeUseEntry {
    EntityId face;
    bool reversed = false;
  };
  // An end cap: the cut profile that replaces a face's corner, starting at the side of `edge`.
  struct EndCap {
    EntityId edge;
    BevelProfilePoints points;
  };
  using VertexEdge = std::pair<EntityId, EntityId>;
  using FaceVertex = std::pair<EntityId, EntityId>;

  // Planning steps (BevelEdgePlanning.cpp).
  [[nodiscard]] std::expected<void, ModelError> CheckOptions(std::span<const EntityId> edges) const;
  void GatherNeighbourhood(std::span<const EntityId> edges);
  [[nodiscard]] std::expected<void, ModelError> AnalyseEdge(EntityId edge, std::optional<EntityId> reference_face);
  [[nodiscard]] std::expected<void, ModelError> CheckEdgesThatStay() const;
  [[nodiscard]] std::expected<void, ModelError> CheckEdgeLength(const BeveledEdge& edge) const;
  [[nodiscard]] std::expected<Vector3, ModelError> InwardDirection(const BeveledEdge& edge, EntityId face,
                                                                   bool reversed);

  // Face summaries (BevelFaceInfo.cpp).
  [[nodiscard]] std::expected<const FaceInfo*, ModelError> GetFaceInfo(EntityId face);

  // Corners (BevelCorners.cpp).
  [[nodiscard]] std::expected<void, ModelError> BuildCorner(EntityId vertex);
  [[nodiscard]] std::expected<void, ModelError> BuildOneBevelCorner(EntityId vertex, BeveledEdge& edge);
  [[nodiscard]] std::expected<void, ModelError> BuildTwoBevelCorner(EntityId vertex, BeveledEdge& first,
                                                                    BeveledEdge& second, EntityId unbeveled);
  [[nodiscard]] std::expected<void, ModelError> BuildThreeBevelCorner(EntityId vertex,
                                                                      std::span<BeveledEdge* const> edges);
  [[nodiscard]] std::expected<FaceCorner, ModelError> FindFaceCorner(EntityId face, EntityId vertex);
  [[nodiscard]] std::expected<BevelProfilePoints, ModelError> ProjectProfile(const BeveledEdge& edge,
                                                                             const Point3& plane_point,
                                                                             const Vector3& plane_normal) const;
  [[nodiscard]] std::expected<Point3, ModelError> JoinOffsetLines(EntityId face, const BeveledEdge& first,
                                                                  const BeveledEdge& second) const;
  void StoreEndProfile(BeveledEdge& edge, EntityId vertex, BevelProfilePoints profile) const;

  // The rounded or flat patch of a three-bevel corner (BevelCornerPatch.cpp).
  void BuildCornerPatch(const std::array<BevelProfilePoints, 3>& sides, std::span<const Point3> centres,
                        const FaceRecord& record);
  void AddPatchTriangle(BevelFace& face, const BevelPoint& a, const BevelPoint& b, const BevelPoint& c);

  // Trimming the faces around the corners (BevelTrimming.cpp).
  [[nodiscard]] std::expected<void, ModelError> TrimAdjacentFaces();
  [[nodiscard]] std::expected<std::vector<BevelPoint>, ModelError> TrimLoop(EntityId face,
                                                                            const std::vector<FaceCorner>& corners);

  // Strips and assembly (BevelAssembly.cpp).
  void BuildStrip(const BeveledEdge& edge);
  void OrientCornerFaces();
  [[nodiscard]] std::expected<BevelPlanData, ModelError> Assemble() const;

  // Shared helpers (BevelEdgePlanning.cpp).
  [[nodiscard]] Point3 FramePosition(EntityId vertex) const;
  [[nodiscard]] Point3 ModelPosition(EntityId vertex) const;
  [[nodiscard]] EntityId OtherVertex(EntityId edge, EntityId vertex) const;
  [[nodiscard]] int32_t Count() const;
  [[nodiscard]] BeveledEdge* FindBeveled(EntityId edge);
  [[nodiscard]] const BevelProfilePoints& EndProfile(const BeveledEdge& edge, EntityId vertex) const;

  std::shared_ptr<ModelState> state_;
  uint64_t context_;
  cgmath::Affine3<double> transform_;
  BevelOptions options_;

  std::map<EntityId, std::vector<EdgeUseEntry>> edge_faces_;
  std::map<EntityId, std::vector<EntityId>> corner_edges_;
  std::map<EntityId, FaceInfo> face_infos_;
  std::map<EntityId, BeveledEdge> beveled_edges_;
  std::set<EntityId> corner_faces_;
  std::map<VertexEdge, std::vector<Point3>> edge_split_points_;
  std::map<FaceVertex, Point3> corner_points_;
  std::map<FaceVertex, EndCap> corner_profiles_;
  // The corner faces, then the strips, then the trimmed faces, as the steps add them.
  std::vector<BevelFace> new_faces_;
  PointSegmentSet smooth_segments_;
};

}  // namespace model::detail
