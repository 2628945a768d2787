// Push/pull records the tool and scripts hold: a planned extrusion with its preview, and what applying it gave.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "model/Face.h"
#include "model/ModelError.h"

namespace model {

namespace detail {
struct ExtrudePlanData;
struct ExtrudePreparationData;
}  // namespace detail

// The analysis of one face made once per gesture (Face::PrepareExtrusion); read-only and shared.
using ExtrusionPreparation = std::shared_ptr<const detail::ExtrudePreparationData>;

// What a plan shows before it is applied, in the planning frame the preparation was given.
struct ExtrusionPreview {
  // One entry per face the plan publishes; each a list of loops, the outer loop first.
  std::vector<std::vector<std::vector<cgmath::Point3<double>>>> polygons;
  // The nearest covering parallel faces behind and in front of the face bound the distance.
  std::optional<double> min_distance;
  std::optional<double> max_distance;
  // No moved face survives: it lands on faces and is cut out of them, or a trim leaves nothing of it.
  bool cap_removed = false;
};

// A handle sharing one immutable plan; copies share it. It fits the model only until the next edit.
class ExtrusionPlan {
 public:
  explicit ExtrusionPlan(std::shared_ptr<const detail::ExtrudePlanData> data);

  [[nodiscard]] const ExtrusionPreview& GetPreview() const;
  [[nodiscard]] const std::shared_ptr<const detail::ExtrudePlanData>& GetData() const { return data_; }

 private:
  std::shared_ptr<const detail::ExtrudePlanData> data_;
};

struct ExtrusionResult {
  // The moved face (or the unchanged face when nothing moved); absent when the moved face was cut away.
  std::optional<Face> face;
  bool cap_removed = false;
};

// Plans one signed distance from a preparation of `face`; the preparation stays usable for further distances.
// Refused with code 4 "extrusion preparation is expired, foreign or stale" once the model has changed since it was
// made, or for another face.
[[nodiscard]] std::expected<ExtrusionPlan, ModelError> PlanPreparedExtrusion(const Face& face,
                                                                             const ExtrusionPreparation& preparation,
                                                                             double distance);

}  // namespace model
