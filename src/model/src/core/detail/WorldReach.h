// Where geometry ends up after every placement above it: the hull points of contexts' contents and the test that
// points of one context stay within the coordinate range wherever the model places that context.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "core/detail/ModelState.h"

namespace model::detail {

// Answers from the state as it is now, open writers included; one object per check, as it keeps what it computed.
class WorldReach {
 public:
  explicit WorldReach(ModelState& state);

  // The corners of the convex hull of the context's contents in its own coordinates: its live vertices and the
  // placed hulls of its groups and instances. Nothing when a placed point is not finite.
  const std::optional<std::vector<cgmath::Point3<double>>>& ContentHull(uint64_t context);
  // The same for the contents of a definition placed by `placement` in the placing context's coordinates.
  std::optional<std::vector<cgmath::Point3<double>>> PlacedHull(EntityId definition,
                                                                const cgmath::Affine3<double>& placement);
  // Whether `points`, in the context's coordinates, lie in the coordinate range wherever the placements above the
  // context put them: in the root's coordinates along every chain of placements that reaches the root, and in the
  // last context's own where a chain ends in a definition that nothing places.
  bool StaysInRange(uint64_t context, std::vector<cgmath::Point3<double>> points);
  // Whether everything the root's groups and instances place lies in the range.
  bool ModelStaysInRange();

 private:
  std::optional<uint64_t> DefinitionContext(EntityId definition) const;
  std::optional<EntityId> OwningDefinition(uint64_t context);
  // The hull the derived data keep for the context, when it answers ContentHull: the changes of the context drop it.
  const std::vector<cgmath::Point3<double>>* KeptHull(uint64_t context);
  bool HoldsFiniteHull(uint64_t context) const;

  ModelState& state_;
  std::map<uint64_t, std::optional<std::vector<cgmath::Point3<double>>>> hulls_;
  // Contexts whose hulls are being computed.
  std::set<uint64_t> computing_;
  std::optional<std::map<uint64_t, EntityId>> owners_;
  std::map<uint64_t, const std::vector<cgmath::Point3<double>>*> kept_;
};

// Whether each point lies in the range in the context's coordinates and wherever the model places that context.
bool PointsStayInRange(ModelState& state, uint64_t context, std::span<const cgmath::Point3<double>> points);

// Whether the definition's contents, placed by `placement` in `context`, stay in the range wherever the model
// places that context.
bool PlacementStaysInRange(ModelState& state, uint64_t context, EntityId definition,
                           const cgmath::Affine3<double>& placement);

}  // namespace model::detail
