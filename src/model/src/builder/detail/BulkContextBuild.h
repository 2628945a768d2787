// Creating the bulk of a drawing context's contents a whole kind at a time, with the records placed from several
// threads: how a file of millions of vertices, edges, loops and faces is read back without a step per record.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "core/detail/EntityRecord.h"
#include "model/Entities.h"
#include "model/ModelBuilder.h"

namespace model::detail {

class MemberIds;
class ModelState;

// The loops to create, each with its edge uses; loop numbers count from 0 within one AddLoopsAndFaces.
struct BulkLoops {
  uint64_t count = 0;
  std::function<uint32_t(uint64_t loop)> use_count;
  // The edge and direction of a loop's k-th edge use; the loop and face are filled in.
  std::function<EdgeUseRecord(uint64_t loop, uint32_t k)> use_at;
};

// The faces to create; each names its loops by loop number, the outer loop first.
struct BulkFaces {
  uint64_t count = 0;
  std::function<uint32_t(uint64_t face)> loop_count;
  std::function<uint64_t(uint64_t face, uint32_t j)> loop_at;
  // Everything of the face's record but its loops, which are filled in.
  std::function<FaceRecord(uint64_t face)> face_at;
  // When set, the face that lists each loop, for a caller that has found every loop listed by exactly one face:
  // the faces are then not walked for it.
  std::function<uint64_t(uint64_t loop)> face_of_loop;
};

// Faces each after its loops, each loop after its edge uses: the order one face after another takes through the
// builder's one-at-a-time steps.
struct BulkFacesAfterLoops {
  std::span<const uint32_t> loop_counts;  // per face
  std::span<const uint32_t> use_counts;   // per loop, loop after loop of face after face
  // The edge and direction of the n-th edge use of all the loops; the loop and face are filled in.
  std::function<EdgeUseRecord(uint64_t use)> use_at;
  // Everything of the face's record but its loops, which are filled in.
  std::function<FaceRecord(uint64_t face)> face_at;
};

// Each step makes exactly the records, list entries and back-references that the builder's one-at-a-time steps
// make for the same items in the same order, ids included. Parts are named by id, and no step checks them: they
// must be this builder's (Build's validator refuses a part of the wrong kind).
class BulkContextBuild {
 public:
  // `context` must be the builder's own. A build that fills last blocks adds short runs to the context's lists one
  // id at a time, filling each list's last block as one-at-a-time steps do: a context built in many short runs
  // would otherwise leave a block mostly empty per run.
  BulkContextBuild(ModelBuilder& builder, const Entities& context, bool fill_last_blocks = false);
  // Tells the builder's Build that every context's vertices, edges, edge uses, loops and faces come from bulk
  // steps alone, whose references (in range, to the kind and context intended, materials and layers included),
  // positions (finite, in range) and edge lengths (ends apart by more than the point tolerance) its caller checked:
  // Build then checks only how loops and faces agree with their edges. A project file's open, whose own checks
  // cover them, says so; a builder fed any other way must not.
  static void TrustCheckedGeometry(ModelBuilder& builder);

  // `count` vertices, the i-th at position_at(i); returns the first one's id, the others following it.
  EntityId AddVertices(uint64_t count, const std::function<Point3(uint64_t)>& position_at);
  // `count` edges, edge_at(i) making the i-th record; returns the first one's id.
  EntityId AddEdges(uint64_t count, const std::function<EdgeRecord(uint64_t)>& edge_at);
  // The loops, each after its edge uses as AddEdgeUse and AddLoop make them, then the faces as AddFace makes them
  // (a loop that two faces list belongs to the later one). A face naming a loop number not below the loop count
  // stops the program. Returns the first face's id.
  EntityId AddLoopsAndFaces(const BulkLoops& loops, const BulkFaces& faces);
  // The faces, each after its loops, as AddEdgeUse, AddLoop and AddFace make them one face at a time. Counts that
  // do not add up stop the program. Returns the last face's id, none without faces.
  EntityId AddFacesAfterLoops(const BulkFacesAfterLoops& faces);

 private:
  ModelState& State() const;
  void Append(MemberIds& list, size_t count, const std::function<void(size_t, size_t, EntityId*)>& write) const;
  // Places `count` records of one type from several threads, then enters them in the context's lists.
  EntityId AddRecords(uint64_t count, EntityType type, const std::function<EntityPayload(uint64_t)>& payload_at);
  // Enters ids first to first + count - 1 in the list of their type (and the elements list for elements).
  void EnterRange(EntityType type, uint64_t first, uint64_t count);

  ModelBuilder::Impl& impl_;
  uint64_t context_ = 0;
  bool fill_last_blocks_ = false;
};

}  // namespace model::detail
