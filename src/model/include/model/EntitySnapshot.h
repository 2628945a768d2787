// An immutable in-memory copy of drawing elements of one context with every record they reference: what copy
// carries to paste, and what explode and the solid operations capture and paste again.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/BBox3.h"
#include "foundation/cgmath/Point.h"
#include "model/Entities.h"
#include "model/ModelError.h"
#include "model/PasteUse.h"
#include "model/RecordRoom.h"

namespace model {

class DrawingElement;
class Model;

// A value handle: copies share one data block, which outlives the model it was taken from.
class EntitySnapshot {
 public:
  struct Data;

  // The preview points [begin, end) of a component instance that faces the camera, and the placement of its
  // contents (the preview transform composed with the instance transforms down to it), which the caller turns
  // toward the camera.
  struct FacingRun {
    uint64_t begin = 0;
    uint64_t end = 0;
    cgmath::Affine3<double> transform;
  };

  // A preview too large to draw point by point, as boxes: what its points would give, without holding them.
  struct PreviewBoxes {
    struct Run {
      cgmath::BBox3<double> box;  // of the run's points, before any turn
      cgmath::Affine3<double> transform;
    };
    std::vector<Run> runs;                      // the runs that have points, in order
    std::optional<cgmath::BBox3<double>> rest;  // of the points outside every run; none when there are none
    cgmath::BBox3<double> turned_all;           // of every point, each run's after its turn
  };
  // The turn of a run's points by the run's placement, for PreviewBoxes::turned_all.
  using RunTurn = std::function<cgmath::Affine3<double>(const cgmath::Affine3<double>&)>;

  // Captures the selected edges, faces, groups, instances, guides and annotations of `context`, each with the
  // records it needs (a group's definition with all its contents), plus the context's curves whose edges are all
  // captured. Needs no operation; code 0 for an empty selection, a context that is not live, another kind of
  // element or one that lives elsewhere.
  [[nodiscard]] static std::expected<EntitySnapshot, ModelError> Capture(Entities context,
                                                                         std::span<const DrawingElement> selection);
  // The same capture of `selection` in the root of `source`, with the records moved out of the model instead of
  // copied: for a model made only to be captured, such as an import's, which ends with the second step. Finding
  // what to capture is most of its time and only reads the model, so other readers of the finished model may run
  // beside the first step; the second moves the collected records out. Between the two the model must not change:
  // code kInvalidState when it did, or when `source` is not the model the collection read.
  struct Collection;
  [[nodiscard]] static std::expected<Collection, ModelError> CollectForTaking(
      const Model& source, std::span<const DrawingElement> selection);
  [[nodiscard]] static std::expected<EntitySnapshot, ModelError> CaptureTaking(Model source, Collection collection);

  // The (source context, destination context) pairs of the definitions the latest successful paste into `model`
  // created; empty when nothing was pasted there.
  std::vector<std::pair<uint64_t, uint64_t>> GetPastedContexts(const Model& model) const;
  // For a definition context of the latest successful paste into `model` whose captured members had consecutive
  // ids and became consecutive records in the same order: what a member's id plus the offset gives its copy's id.
  // None when that paste copied the context's members one by one, or did not copy that context.
  std::optional<int64_t> GetPastedIdOffset(const Model& model, uint64_t source_context) const;

  // Room in `destination`'s model for the records a paste of this snapshot makes, its memory mapped in now, so that
  // a paste while the room lives writes into memory at hand; made ahead of a paste that waits for a click. A last
  // paste reuses the memory of the records it gives back, so its room leaves most of them out.
  [[nodiscard]] RecordRoom MakeRoomToPaste(const Entities& destination, PasteUse use = PasteUse::kRepeatable) const;

  // Whether a last paste has used the snapshot up (see PasteUse).
  bool IsSpent() const;

  // The snapshot as line segments (points taken in pairs) under `transformation`: its edges and annotations, and
  // the contents of its groups and instances. An instance whose definition a paste into `destination`'s model
  // would reuse shows that definition as it is now; otherwise the captured contents show. With `runs`, the points
  // of each top-level instance that faces the camera are reported as a run.
  std::vector<cgmath::Point3<double>> GetPreviewPoints(const Entities& destination,
                                                       const cgmath::Affine3<double>& transformation,
                                                       std::vector<FacingRun>* runs = nullptr) const;
  // The preview points as GetPreviewPoints gives them when there are at most `limit`, else none; past the limit
  // the walk ends at the next element.
  std::optional<std::vector<cgmath::Point3<double>>> GetPreviewPointsUpTo(const Entities& destination,
                                                                          const cgmath::Affine3<double>& transformation,
                                                                          uint64_t limit,
                                                                          std::vector<FacingRun>* runs = nullptr) const;
  // The boxes of the points GetPreviewPoints gives, with runs only when `turn` is given.
  PreviewBoxes GetPreviewBoxes(const Entities& destination, const cgmath::Affine3<double>& transformation,
                               const RunTurn& turn) const;
  // Whether the preview into `destination` draws anything at all; stops at the first element that does.
  bool HasPreviewGeometry(const Entities& destination) const;

  // Complete only inside the model library, which pastes from it and updates its paste memories.
  Data& GetData() const { return *data_; }

 private:
  explicit EntitySnapshot(std::shared_ptr<Data> data) : data_(std::move(data)) {}

  std::shared_ptr<Data> data_;
};

// What CollectForTaking found, for CaptureTaking to fill in.
struct EntitySnapshot::Collection {
  std::shared_ptr<Data> data;  // the closure's ids, member lists and slot index; no records yet
  uint64_t revision = 0;       // the model's, when collected
  uint64_t record_count = 0;
};

}  // namespace model
