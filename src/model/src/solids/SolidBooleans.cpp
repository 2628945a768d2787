// The solid booleans: each locks the operation, works in one scope and erases its inputs last.
#include "model/SolidBooleans.h"

#include <map>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/StageScope.h"
#include "derived/detail/Shells.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Face.h"
#include "model/Solids.h"
#include "solids/detail/BooleanEvaluation.h"
#include "solids/detail/SolidCleanup.h"
#include "solids/detail/SolidCombination.h"
#include "solids/detail/SolidOperandReading.h"

namespace model {
namespace {
namespace solid_booleans {

using Point3 = cgmath::Point3<double>;

// Used where the caller must get a solid back. TrimSolids passes an empty result on as nullopt
// instead, and SplitSolids has its own message for solids that do not overlap.
ModelError EmptyResult() {
  return ModelError::Geometry("the result would be empty");
}

// One edge-connected shell of a union's result, for finding the shells that lie inside others.
struct ResultShell {
  // A face without a normal is left out here, though its points still widen the box.
  std::vector<detail::FacePolygon> faces;
  cgmath::BBox3<double> box;
  // Answers queries with indices into faces, so it is built once the list is complete.
  geometry::BoxTree tree;
};

// Two opposite corners are enough because both boxes are axis-aligned. This is only a cheap
// filter: a shell can have its box inside another's and still lie outside that shell, for instance
// in the notch of an L.
bool BoxInside(const cgmath::BBox3<double>& inner, const cgmath::BBox3<double>& outer) {
  return outer.Contains(inner.min) && outer.Contains(inner.max);
}

// Erases the faces of the shells that lie inside another shell, with the edges and vertices they leave.
std::expected<void, ModelError> EraseInnerShells(detail::ModelState& state, const ModelOperation& operation,
                                                 const Entities& contents, detail::MutationWriter& writer) {
  const std::vector<Face> faces = contents.GetFaces();
  // One label per face, in the order of faces; faces that share a label form one shell.
  const std::vector<uint32_t> labels = detail::GroupFacesByEdges(faces);
  std::map<uint32_t, ResultShell> shells;
  for (size_t i = 0; i < faces.size(); ++i) {
    ResultShell& shell = shells[labels[i]];
    std::vector<std::vector<Point3>> loops = faces[i].LoopPolygons({});
    for (const std::vector<Point3>& loop : loops) {
      for (const Point3& p : loop) shell.box.Grow(p);
    }
    // The box has to be grown before this point, because the push moves the loops away.
    if (const std::optional<cgmath::Vector3<double>> normal = faces[i].GetNormal()) {
      shell.faces.push_back({std::move(loops), *normal});
    }
  }
  for (auto& [label, shell] : shells) shell.tree.Build(detail::FaceBoxes(shell.faces, detail::kShellBoxMargin));
  std::vector<DrawingElement> inner;
  // The loops are read again because the first pass moved them into the shells. The decision is
  // made face by face, each probing with the first point of its own outer loop against the other
  // shells.
  for (size_t i = 0; i < faces.size(); ++i) {
    const std::vector<std::vector<Point3>> loops = faces[i].LoopPolygons({});
    if (loops.empty() || loops.front().empty()) continue;
    const Point3& probe = loops.front().front();
    const ResultShell& own = shells.at(labels[i]);
    // With a cube from 0 to 10 and a separate shell from 2 to 4, the small box fits in the large
    // one and a probe such as (2, 2, 2) is inside, so the small shell's faces go. The large box
    // does not fit in the small one, so the cube stays. One enclosing shell is enough: unlike the
    // cavity count in SolidVolume, nesting depth does not matter, and a solid floating in a cavity
    // goes too.
    for (const auto& [label, shell] : shells) {
      if (label == labels[i] || !BoxInside(own.box, shell.box)) continue;
      const std::optional<bool> inside = detail::PointInsideFaces(shell.faces, probe, &shell.tree);
      // No answer means the containment test could not decide; the operation fails rather than
      // keep or drop the face on a guess.
      if (!inside) return std::unexpected(ModelError::Geometry(detail::kNotClosedResult));
      if (*inside) {
        inner.push_back(faces[i]);
        // Stops at the first enclosing shell, so a face nested in several is listed once.
        break;
      }
    }
  }
  if (inner.empty()) return {};
  // The order matters: edges become loose only once their faces are gone, and vertices become
  // unused only once those edges are gone.
  if (auto erased = contents.EraseElements(operation, inner); !erased) return erased;
  if (auto tidy = detail::EraseLooseEdges(state, operation, contents); !tidy) return tidy;
  detail::DeleteUnusedVertices(state, operation, contents, writer);
  return {};
}

// Unites the solids into one new group and erases them; with `outer_only` the result keeps only its outside.
std::expected<Group, ModelError> UniteAndErase(const Entities& context, const ModelOperation& operation,
                                               std::span<const DrawingElement> solids, bool outer_only) {
  auto state = detail::BeginSolidOperation(context, operation);
  if (!state) return std::unexpected(std::move(state.error()));
  detail::MutationWriter writer(**state);
  auto united = detail::UniteSolids(context, *state, operation, solids);
  if (!united) return united;
  // Runs on the united group's own contents, while the input solids still exist.
  if (outer_only) {
    const Entities contents = united->GetDefinition().GetEntities();
    if (auto outer = EraseInnerShells(**state, operation, contents, writer); !outer) {
      return std::unexpected(std::move(outer.error()));
    }
  }
  const detail::StageScope stage(EditStage::kCleanup);
  // The inputs go only after the union and the inner-shell pass have succeeded; an error in either
  // returns before this erase.
  if (auto erased = context.EraseElements(operation, solids); !erased) {
    return std::unexpected(std::move(erased.error()));
  }
  writer.Finish();
  return united;
}

}  // namespace solid_booleans
}  // namespace

std::expected<Group, ModelError> UnionSolids(const Entities& context, const ModelOperation& operation,
                                             std::span<const DrawingElement> solids) {
  return solid_booleans::UniteAndErase(context, operation, solids, false);
}

std::expected<Group, ModelError> IntersectOrSubtractSolids(const Entities& context, const ModelOperation& operation,
                                                           const DrawingElement& first, const DrawingElement& second,
                                                           SolidBooleanMode mode) {
  auto state = detail::BeginSolidOperation(context, operation);
  if (!state) return std::unexpected(std::move(state.error()));
  // A union is refused here; UnionSolids handles that mode.
  if (mode == SolidBooleanMode::kUnion) {
    return std::unexpected(
        ModelError(ModelError::kInvalidArgument, "only subtraction or intersection combines two solids here"));
  }
  detail::MutationWriter writer(**state);
  // The order counts for subtraction: the first solid is the one cut, the second the one taken
  // away.
  const std::array<DrawingElement, 2> pair{first, second};
  auto combined = detail::CombineSolids(context, *state, operation, pair, mode);
  if (!combined) return std::unexpected(std::move(combined.error()));
  // Two layers are checked: the expected holds an error, the optional inside it is empty when
  // nothing is left. Either way the return comes before the inputs are erased.
  if (!*combined) return std::unexpected(solid_booleans::EmptyResult());
  const detail::StageScope stage(EditStage::kCleanup);
  if (auto erased = context.EraseElements(operation, pair); !erased) {
    return std::unexpected(std::move(erased.error()));
  }
  writer.Finish();
  return **combined;
}

std::expected<std::optional<Group>, ModelError> TrimSolids(const Entities& context, const ModelOperation& operation,
                                                           const DrawingElement& target, const DrawingElement& cutter) {
  auto state = detail::BeginSolidOperation(context, operation);
  if (!state) return std::unexpected(std::move(state.error()));
  detail::MutationWriter writer(**state);
  const std::array<DrawingElement, 2> pair{target, cutter};
  auto combined = detail::CombineSolids(context, *state, operation, pair, SolidBooleanMode::kSubtract);
  if (!combined) return std::unexpected(std::move(combined.error()));
  // Only the target is erased; the cutter stays in the drawing. This also happens when the cutter
  // swallowed the whole target, and the caller then gets nullopt instead of a group.
  if (auto erased = context.EraseElements(operation, std::span(&target, 1)); !erased) {
    return std::unexpected(std::move(erased.error()));
  }
  writer.Finish();
  return *combined;
}

std::expected<std::vector<Group>, ModelError> SplitSolids(const Entities& context, const ModelOperation& operation,
                                                          const DrawingElement& first, const DrawingElement& second) {
  auto state = detail::BeginSolidOperation(context, operation);
  if (!state) return std::unexpected(std::move(state.error()));
  detail::MutationWriter writer(**state);
  // The steps hold spans over these two arrays, so both must outlive the loop.
  const std::array<DrawingElement, 2> forward{first, second};
  const std::array<DrawingElement, 2> backward{second, first};
  struct Step {
    std::span<const DrawingElement> solids;
    SolidBooleanMode mode;
  };
  // Gives first minus second, then the common part, then second minus first. An empty subtraction
  // is skipped, so a position in the result does not identify a part: if second lies wholly within
  // first, the parts are first with the hole and the common part, two in total.
  const Step steps[] = {{forward, SolidBooleanMode::kSubtract},
                        {forward, SolidBooleanMode::kIntersect},
                        {backward, SolidBooleanMode::kSubtract}};
  std::vector<Group> parts;
  for (const Step& step : steps) {
    auto combined = detail::CombineSolids(context, *state, operation, step.solids, step.mode);
    if (!combined) return std::unexpected(std::move(combined.error()));
    if (*combined) {
      parts.push_back(**combined);
    } else if (step.mode == SolidBooleanMode::kIntersect) {
      return std::unexpected(ModelError::Geometry("the solids do not overlap, so there is nothing to split"));
    }
  }
  // Both solids are read again by each step, so they can be erased only after the loop.
  if (auto erased = context.EraseElements(operation, forward); !erased) {
    return std::unexpected(std::move(erased.error()));
  }
  writer.Finish();
  return parts;
}

// Differs from UnionSolids only in the last flag, which also drops shells enclosed by others, such
// as the walls of internal cavities.
std::expected<Group, ModelError> OuterShell(const Entities& context, const ModelOperation& operation,
                                            std::span<const DrawingElement> solids) {
  return solid_booleans::UniteAndErase(context, operation, solids, true);
}

std::expected<void, ModelError> ModifySolid(const Entities& context, const ModelOperation& operation,
                                            const DrawingElement& target, const DrawingElement& modifier,
                                            SolidBooleanMode mode) {
  auto state = detail::BeginSolidOperation(context, operation);
  if (!state) return std::unexpected(std::move(state.error()));
  // Membership and identity are checked before MakeUnique, the first step here that may change the
  // model.
  for (const DrawingElement* solid : {&target, &modifier}) {
    if (!context.Contains(*solid)) {
      return std::unexpected(ModelError::InvalidEntity("a solid lies outside the drawing context", solid->GetId()));
    }
  }
  if (target.GetId() == modifier.GetId()) {
    return std::unexpected(
        ModelError::Geometry("a solid boolean needs two different solids", {target.GetId().GetValue()}));
  }
  detail::MutationWriter writer(**state);
  // Has to come before the operands are read, since the result is written into the entities read
  // from the target; a definition shared with other groups would change them as well. Only groups
  // take this step, not component instances.
  if (target.GetType() == EntityType::kGroup && target.IsValid()) {
    if (auto unique = Group(target.GetState(), target.GetId()).MakeUnique(operation); !unique) return unique;
  }
  detail::SolidOperands operands;
  operands.Resize(2);
  const DrawingElement* solids[] = {&target, &modifier};
  for (size_t k = 0; k < 2; ++k) {
    // An element that cannot be read as a solid and one that is not closed end in the same error.
    const std::optional<detail::SolidOperandReading> reading = detail::ReadSolidOperand(*solids[k]);
    if (!reading || !IsClosedSolid(reading->entities))
      return std::unexpected(detail::MakeSolidOperandError(*solids[k]));
    operands.entities[k] = reading->entities;
    operands.transformation[k] = reading->transformation;
  }
  // The evaluation works in the target's definition coordinates.
  operands.transformation[1] = operands.transformation[0].Inverse().Compose(operands.transformation[1]);
  // Reset only after the line above has used it. With the target shifted by 5 along x and the
  // modifier by 8, the modifier's relative shift becomes 3 and the target's becomes none.
  operands.transformation[0] = {};
  for (size_t k = 0; k < 2; ++k) {
    // Built after both transformations are final, so the two shells share the target's
    // coordinates.
    operands.shell[k] = detail::BuildOperandShell(*operands.entities[k], operands.transformation[k]);
  }
  // Passes the target's own entities as the place to work in, so no new group is returned. This
  // function does not itself erase the modifier, unlike the functions above that erase both
  // inputs.
  auto evaluated = detail::EvaluateSolidBoolean(*state, operation, writer, *operands.entities[0], operands, mode);
  if (!evaluated) return std::unexpected(std::move(evaluated.error()));
  if (!*evaluated) return std::unexpected(solid_booleans::EmptyResult());
  writer.Finish();
  return {};
}

}  // namespace model
