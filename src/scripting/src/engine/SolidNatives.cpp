// The natives of face intersection between elements and of the solid operations on containers.
#include "engine/SolidNatives.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "engine/KernelResult.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Group.h"
#include "model/IntersectFaces.h"
#include "model/SolidBooleans.h"
#include "scripting/ReadDrawingElements.h"
#include "scripting/ScriptException.h"

namespace scripting::detail {
namespace {

using Placement = cgmath::Affine3<double>;

// Nested copies multiply: a definition placed twice in each of twenty levels holds a million faces per face.
constexpr size_t kMaxFaceOccurrences = size_t{1} << 22;

// What a container places: its definition's contents under its transformation.
std::optional<std::pair<model::Entities, Placement>> PlacedContents(const model::Entity& element) {
  // An element that no longer exists yields nothing, and so does one that is neither a group nor a
  // component instance; the caller then adds no faces for it.
  if (!element.IsValid()) return std::nullopt;
  if (element.GetType() == model::EntityType::kGroup) {
    const model::Group group(element.GetState(), element.GetId());
    return std::pair(group.GetDefinition().GetEntities(), group.GetTransformation());
  }
  if (element.GetType() == model::EntityType::kComponentInstance) {
    const model::ComponentInstance instance(element.GetState(), element.GetId());
    return std::pair(instance.GetDefinition().GetEntities(), instance.GetTransformation());
  }
  return std::nullopt;
}

// The size is checked before each push, so one list never holds more than 4194304 occurrences (1
// << 22), and the throw ends the walk before nested copies can use up memory. The two lists of an
// intersection are counted separately.
void AppendOccurrence(std::vector<model::FaceOccurrence>& occurrences, model::FaceOccurrence occurrence) {
  if (occurrences.size() >= kMaxFaceOccurrences) {
    throw ScriptException(ScriptException::kRangeError, "The elements to intersect hold too many faces");
  }
  occurrences.push_back(std::move(occurrence));
}

// Every face in `context` and below it, depth first: a context's faces, then each group's contents, then each
// component instance's. The walk keeps its own stack, so deep nesting cannot exhaust the thread's.
void AddContextFaces(const model::Entities& context, const Placement& transform, uint64_t source,
                     std::vector<model::FaceOccurrence>& occurrences) {
  std::vector<std::pair<model::Entities, Placement>> pending = {{context, transform}};
  while (!pending.empty()) {
    // Moved into locals before pop_back destroys the slot; the insert below may also reallocate
    // the stack while these are still needed.
    auto [current, placed] = std::move(pending.back());
    pending.pop_back();
    // Every face found in this walk carries the number of the element it started from, however
    // deeply it is nested.
    for (const model::Face& face : current.GetFaces()) AppendOccurrence(occurrences, {face, placed, source});
    std::vector<std::pair<model::Entities, Placement>> nested;
    for (const model::Group& group : current.GetGroups()) {
      // `placed` already gathers the transformations of all the containers above, and the nested
      // one's own is composed onto it. The order matters, because affine transformations do not
      // commute.
      nested.emplace_back(group.GetDefinition().GetEntities(), placed.Compose(group.GetTransformation()));
    }
    for (const model::ComponentInstance& instance : current.GetInstances()) {
      nested.emplace_back(instance.GetDefinition().GetEntities(), placed.Compose(instance.GetTransformation()));
    }
    // Pushed in reverse, because the walk takes from the back. With groups A and B and instance C
    // the stack receives C, B, A, so A and everything below it is finished before B is begun.
    pending.insert(pending.end(), std::make_move_iterator(nested.rbegin()), std::make_move_iterator(nested.rend()));
  }
}

// One element outside the context rejects the whole argument, so no partial list reaches the
// intersection.
std::vector<model::DrawingElement> ReadElementsInContext(const Call& call, size_t index,
                                                         const model::Entities& context) {
  std::vector<model::DrawingElement> elements = ReadDrawingElements(call, index);
  for (const model::DrawingElement& element : elements) {
    if (!context.Contains(element)) {
      throw ScriptException(ScriptException::kRangeError, "Elements to intersect must belong to this context");
    }
  }
  return elements;
}

// Compares position by position: [a, b] and [b, a] count as different, and so do lists of unequal
// length.
bool SameElements(std::span<const model::DrawingElement> first, std::span<const model::DrawingElement> second) {
  return std::ranges::equal(first, second, [](const model::Entity& a, const model::Entity& b) { return a == b; });
}

// The names are matched exactly, case included, and anything else throws instead of falling back
// to a default mode.
model::SolidBooleanMode ReadModifyMode(const Call& call) {
  const std::string mode = call.GetString(2);
  if (mode == "union") return model::SolidBooleanMode::kUnion;
  if (mode == "subtract") return model::SolidBooleanMode::kSubtract;
  if (mode == "intersect") return model::SolidBooleanMode::kIntersect;
  throw ScriptException(ScriptException::kRangeError, "Expected \"union\", \"subtract\" or \"intersect\"");
}

// Reads the context and the solids inside the script's operation, then runs `tool` on them.
template <typename Tool>
Value WithSolids(Call& call, size_t minimum, Tool&& tool) {
  // Reading and checking happen in the callback, ahead of the tool, so a bad argument throws
  // before the tool has touched the model. `minimum` is also what permits indexing: tools that
  // read solids[0] and solids[1] pass 2.
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Entities context = call.GetContext(0);
    const std::vector<model::DrawingElement> solids = ReadSolids(call, context, minimum);
    return tool(context, operation, solids);
  });
}

}  // namespace

// The elements come from argument 1. Each one's type is checked before its context, and the count
// only after all of them, so a list holding a single edge is reported as a wrong type and not as
// too short. A minimum of 1 turns away the empty list.
std::vector<model::DrawingElement> ReadSolids(const Call& call, const model::Entities& context, size_t minimum) {
  std::vector<model::DrawingElement> solids = ReadDrawingElements(call, 1);
  for (const model::DrawingElement& solid : solids) {
    const model::EntityType type = solid.GetType();
    if (type != model::EntityType::kGroup && type != model::EntityType::kComponentInstance) {
      throw ScriptException(ScriptException::kTypeError, "Solid tools take Group and ComponentInstance values");
    }
    if (!context.Contains(solid))
      throw ScriptException(ScriptException::kRangeError, "A solid is outside this context");
  }
  if (solids.size() < minimum) {
    throw ScriptException(ScriptException::kRangeError,
                          "This solid tool needs at least " + std::to_string(minimum) + " solids");
  }
  return solids;
}

// Turns elements into placed faces. A face given directly gets source 0 and a default placement;
// any other element is numbered from 1 up, and its nested faces share that number. `sources`
// belongs to the caller, so numbering can continue across several calls.
std::vector<model::FaceOccurrence> AddFaceOccurrences(std::span<const model::DrawingElement> elements,
                                                      SourceNumbers& sources) {
  std::vector<model::FaceOccurrence> occurrences;
  for (const model::DrawingElement& element : elements) {
    if (element.GetType() == model::EntityType::kFace) {
      if (element.IsValid())
        AppendOccurrence(occurrences, {model::Face(element.GetState(), element.GetId()), Placement(), 0});
      continue;
    }
    // An id already in the map keeps its number, and a new one gets the next. If the first list
    // holds containers 7 and 9 they become 1 and 2; a second list of 9 and 12 then yields 2 and 3.
    // The number is taken even when the element turns out to place nothing.
    const uint64_t source = sources.try_emplace(element.GetId(), sources.size() + 1).first->second;
    if (const auto placed = PlacedContents(element))
      AddContextFaces(placed->first, placed->second, source, occurrences);
  }
  return occurrences;
}

// Intersects the faces of argument 1 with those of argument 2 in the context given by argument 0,
// and returns the edges that come of it. Both lists are read and checked before any face is
// collected.
Value IntersectWith(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Entities context = call.GetContext(0);
    const std::vector<model::DrawingElement> first = ReadElementsInContext(call, 1, context);
    const std::vector<model::DrawingElement> second = ReadElementsInContext(call, 2, context);
    SourceNumbers sources;
    const std::vector<model::FaceOccurrence> faces = AddFaceOccurrences(first, sources);
    std::vector<model::Edge> edges;
    // For equal lists the collected faces are passed as both sides, which spares a second walk
    // through the same containers.
    if (SameElements(first, second)) {
      edges = Unwrap(model::IntersectFaces(context, operation, faces, faces));
    } else {
      // Uses the same `sources` as the first list, so a container present in both keeps one
      // number; a fresh map would give unrelated containers equal numbers.
      const std::vector<model::FaceOccurrence> others = AddFaceOccurrences(second, sources);
      edges = Unwrap(model::IntersectFaces(context, operation, faces, others));
    }
    return call.MakeEntityList(std::span<const model::Edge>(edges));
  });
}

// One solid is enough, since the whole list goes to UnionSolids in a single call.
Value SolidUnion(Call& call) {
  return WithSolids(call, 1,
                    [&](const model::Entities& context, const model::ModelOperation& operation,
                        const std::vector<model::DrawingElement>& solids) {
                      return call.MakeEntity(Unwrap(model::UnionSolids(context, operation, solids)));
                    });
}

// Folds the list: each step intersects the previous step's group with the next solid.
Value SolidIntersect(Call& call) {
  return WithSolids(call, 2,
                    [&](const model::Entities& context, const model::ModelOperation& operation,
                        const std::vector<model::DrawingElement>& solids) {
                      model::Group common = Unwrap(model::IntersectOrSubtractSolids(
                          context, operation, solids[0], solids[1], model::SolidBooleanMode::kIntersect));
                      // Starts at 2 because the first two solids are already in `common`. For [a,
                      // b, c, d] the steps are a with b, that result with c, and that one with d;
                      // each step replaces `common`, and only the last group is returned.
                      for (size_t i = 2; i < solids.size(); ++i) {
                        common = Unwrap(model::IntersectOrSubtractSolids(context, operation, common, solids[i],
                                                                         model::SolidBooleanMode::kIntersect));
                      }
                      return call.MakeEntity(common);
                    });
}

// The order of the list matters: solids[0] and solids[1] are handed on as first and second
// operand, and swapping them asks for a different difference.
Value SolidSubtract(Call& call) {
  return WithSolids(call, 2,
                    [&](const model::Entities& context, const model::ModelOperation& operation,
                        const std::vector<model::DrawingElement>& solids) {
                      return call.MakeEntity(Unwrap(model::IntersectOrSubtractSolids(
                          context, operation, solids[0], solids[1], model::SolidBooleanMode::kSubtract)));
                    });
}

Value SolidTrim(Call& call) {
  return WithSolids(
      call, 2,
      [&](const model::Entities& context, const model::ModelOperation& operation,
          const std::vector<model::DrawingElement>& solids) {
        // The trim's result goes through MakeOptionalEntity, so a trim that yields no entity can
        // be told to the script, unlike in the tools that use MakeEntity.
        return call.MakeOptionalEntity(Unwrap(model::TrimSolids(context, operation, solids[0], solids[1])));
      });
}

Value SolidSplit(Call& call) {
  return WithSolids(call, 2,
                    [&](const model::Entities& context, const model::ModelOperation& operation,
                        const std::vector<model::DrawingElement>& solids) {
                      const std::vector<model::Group> parts =
                          Unwrap(model::SplitSolids(context, operation, solids[0], solids[1]));
                      // The span only borrows `parts`, so the list has to be made here, while the
                      // local vector still exists.
                      return call.MakeEntityList(std::span<const model::Group>(parts));
                    });
}

Value SolidModify(Call& call) {
  return WithSolids(call, 2,
                    [&](const model::Entities& context, const model::ModelOperation& operation,
                        const std::vector<model::DrawingElement>& solids) {
                      // Read after the solids are checked but before ModifySolid runs, so an
                      // unknown mode throws with the solids still unmodified.
                      const model::SolidBooleanMode mode = ReadModifyMode(call);
                      Unwrap(model::ModifySolid(context, operation, solids[0], solids[1], mode));
                      return Value();
                    });
}

// Like the union, takes the whole list at once and accepts a single solid.
Value SolidOuterShell(Call& call) {
  return WithSolids(call, 1,
                    [&](const model::Entities& context, const model::ModelOperation& operation,
                        const std::vector<model::DrawingElement>& solids) {
                      return call.MakeEntity(Unwrap(model::OuterShell(context, operation, solids)));
                    });
}

}  // namespace scripting::detail
