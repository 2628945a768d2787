// The natives that make and explode containers, purge unused ones, sweep faces and bevel edges.
#include "engine/ContainerBuildNatives.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "application/document/DocumentTask.h"
#include "engine/KernelResult.h"
#include "model/Bevel.h"
#include "model/Model.h"
#include "scripting/ReadDrawingElements.h"
#include "scripting/ScriptException.h"

namespace scripting::detail {
namespace {

// Natives that change the model by creating, dissolving, purging, sweeping or bevelling, each
// inside the operation that EditInOperation passes to its callback. A native converts its script
// arguments first, then makes one kernel call, and Unwrap stands between the kernel's answer and
// the value returned to the script. Wrong element types and unknown profiles are refused here with
// a ScriptException before the kernel is called, while numeric limits such as the segment count
// are left to the kernel. Argument 0 is the context for the natives that build in one, and the
// face for the sweep.
[[noreturn]] void Fail(int kind, const char* message) {
  throw ScriptException(kind, message);
}

// The listed elements, each live and of `type`, as handles of that type; `message` names the others.
template <typename Handle>
std::vector<Handle> ReadElementsOf(const Call& call, size_t index, model::EntityType type, const char* message) {
  // The handles keep the order of the script's list, and an empty list gives an empty vector. The
  // first element of another type ends the read with a type error, so a partly filled vector is
  // never returned.
  std::vector<Handle> handles;
  for (const model::DrawingElement& element : ReadDrawingElements(call, index)) {
    if (element.GetType() != type) Fail(ScriptException::kTypeError, message);
    handles.emplace_back(element.GetState(), element.GetId());
  }
  return handles;
}

// A number truncated toward zero to a 32-bit integer; none for NaN and values beyond the range.
std::optional<int32_t> TruncatedInt32(double value) {
  const double whole = std::trunc(value);
  // The test is written as a negated range check because NaN fails both comparisons and so lands
  // in the refusal. Converting an out-of-range double to an integer is undefined behaviour, so the
  // check has to come before the cast. For example 2.9 gives 2, -0.5 gives 0, and 3e9 gives none.
  if (!(whole >= std::numeric_limits<int32_t>::min() && whole <= std::numeric_limits<int32_t>::max())) {
    return std::nullopt;
  }
  return static_cast<int32_t>(whole);
}

// Truncation comes before the range check, so 2.7 selects profile 2 and -0.5 selects profile 0,
// while 3, -1 and NaN are refused. The cast to the enum relies on this check having limited the
// number to 0 through 2.
model::BevelProfile ReadProfile(const Call& call, size_t index) {
  const std::optional<int32_t> profile = TruncatedInt32(call.GetNumber(index));
  if (!profile || *profile < 0 || *profile > 2) Fail(ScriptException::kRangeError, "Unknown bevel profile");
  return static_cast<model::BevelProfile>(*profile);
}

// Segment counts outside the 32-bit range saturate, so the kernel refuses them with its own range message.
int32_t ReadSegments(const Call& call, size_t index) {
  const double segments = call.GetNumber(index);
  // NaN has no sign to saturate toward, so it becomes 0. For other numbers 3.9 gives 3, 1e12 gives
  // the largest 32-bit integer and -1e12 the smallest.
  if (std::isnan(segments)) return 0;
  return TruncatedInt32(segments).value_or(segments < 0 ? std::numeric_limits<int32_t>::min()
                                                        : std::numeric_limits<int32_t>::max());
}

}  // namespace

// The whole list is checked before the kernel is called, so one face among ten groups raises the
// type error and none of the groups is exploded. The script gets back a list of the entities the
// kernel returned.
Value Explode(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    std::vector<model::DrawingElement> containers;
    for (const model::DrawingElement& element : ReadDrawingElements(call, 1)) {
      if (element.GetType() != model::EntityType::kGroup &&
          element.GetType() != model::EntityType::kComponentInstance) {
        Fail(ScriptException::kTypeError, "explode expects groups and component instances");
      }
      containers.push_back(element);
    }
    const model::Entities context = call.GetContext(0);
    return call.MakeEntityList(std::span<const model::DrawingElement>(Unwrap(context.Explode(operation, containers))));
  });
}

// The script receives a plain array of three numbers whose order is fixed: definitions, materials,
// layers. Code that reads the result by index depends on that order.
Value PurgeUnused(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::PurgeCounts counts = Unwrap(call.CheckLease().task.model.PurgeUnused(operation));
    const std::array<Value, 3> numbers = {call.MakeNumber(static_cast<double>(counts.definitions)),
                                          call.MakeNumber(static_cast<double>(counts.materials)),
                                          call.MakeNumber(static_cast<double>(counts.layers))};
    return call.MakeArray(numbers);
  });
}

// Argument 1 holds the points of the path and argument 0 the face to sweep. The script gets an
// empty value, not the geometry that results.
Value SweepFace(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const std::vector<cgmath::Point3<double>> path = call.GetPointList(1);
    Unwrap(call.GetFace(0).Sweep(operation, path));
    return Value();
  });
}

// An empty list takes the kernel's AddGroup, which is given no elements; a list with elements
// takes MakeGroup, which receives them. Both branches return one entity to the script.
Value AddGroup(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Entities context = call.GetContext(0);
    const std::vector<model::DrawingElement> elements = ReadDrawingElements(call, 1);
    return call.MakeEntity(elements.empty() ? Unwrap(context.AddGroup(operation))
                                            : Unwrap(context.MakeGroup(operation, elements)));
  });
}

// Arguments 1 to 7 are the edges, profile, distance, segments, angle, second distance and faces,
// in that order, and argument 0 is the context. The kernel also gets a default-constructed
// transformation, which scripts cannot set.
Value Bevel(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const std::vector<model::Edge> edges =
        ReadElementsOf<model::Edge>(call, 1, model::EntityType::kEdge, "Expected edges");
    model::BevelOptions options;
    options.profile = ReadProfile(call, 2);
    options.distance = call.GetNumber(3);
    options.segments = ReadSegments(call, 4);
    options.angle = call.GetNumber(5);
    // Zero means the angle decides; NaN is a distance the kernel refuses.
    if (const double second = call.GetNumber(6); second != 0) options.second_distance = second;
    const std::vector<model::Face> faces =
        ReadElementsOf<model::Face>(call, 7, model::EntityType::kFace, "Expected faces");
    const model::Entities context = call.GetContext(0);
    Unwrap(context.Bevel(operation, edges, options, cgmath::Affine3<double>(), faces));
    return Value();
  });
}

// The elements in argument 1 are handed to the kernel as they are, even when the list is empty,
// unlike in AddGroup. Argument 2 is the name.
Value AddComponent(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Entities context = call.GetContext(0);
    const std::vector<model::DrawingElement> elements = ReadDrawingElements(call, 1);
    return call.MakeEntity(Unwrap(context.MakeComponent(operation, elements, call.GetString(2))));
  });
}

// The definition comes from argument 1 and the placement from argument 2; the new instance is
// returned as an entity.
Value AddInstance(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Entities context = call.GetContext(0);
    const model::ComponentDefinition definition = call.GetComponentDefinition(1);
    return call.MakeEntity(Unwrap(context.AddInstance(operation, definition, call.GetTransformation(2))));
  });
}

}  // namespace scripting::detail
