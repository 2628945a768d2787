// The natives that measure and format lengths, areas, volumes and bounds, test solids and cast rays.
#include "engine/MeasureNatives.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/KernelResult.h"
#include "foundation/units/LengthFormat.h"
#include "foundation/units/LengthParser.h"
#include "model/InstancePath.h"
#include "model/Model.h"
#include "model/RayCast.h"
#include "model/Solids.h"
#include "scripting/ReadDrawingElements.h"
#include "scripting/ScriptException.h"

namespace scripting::detail {
namespace {

// Goes through the lease to the task's model on each call and keeps nothing between calls, so a
// change of the model's units shows in the next native that formats or parses.
units::UnitSettings GetUnits(const Call& call) {
  return call.CheckLease().task.model.GetUnitSettings();
}

// The formatter is a template argument, so the three formatting natives share one body and differ
// in that function alone. A formatter must have exactly this signature to be used here.
template <std::string (*Format)(double, const units::UnitSettings&)>
Value FormatWithUnits(Call& call) {
  const units::UnitSettings settings = GetUnits(call);
  return call.MakeString(Format(call.GetNumber(0), settings));
}

// Six numbers, the low corner then the high one; null when there is no box.
Value MakeBounds(Call& call, const std::optional<cgmath::BBox3<double>>& box) {
  // A missing box and a present but empty one give the same null. The order of the two tests
  // matters, since an absent box can't be asked whether it is empty.
  if (!box || box->IsEmpty()) return call.MakeNull();
  std::vector<Value> numbers;
  // The list fixes the order that scripts index by: a box from (0, 0, 0) to (2, 3, 4) becomes [0,
  // 0, 0, 2, 3, 4].
  for (const double number : {box->min.x, box->min.y, box->min.z, box->max.x, box->max.y, box->max.z}) {
    numbers.push_back(call.MakeNumber(number));
  }
  return call.MakeArray(numbers);
}

}  // namespace

// The formatter needs its `units::` prefix: inside this namespace the bare name means the native
// itself, whose signature doesn't fit the template. The same holds for areas and volumes.
Value FormatLength(Call& call) {
  return FormatWithUnits<units::FormatLength>(call);
}

Value FormatArea(Call& call) {
  return FormatWithUnits<units::FormatArea>(call);
}

Value FormatVolume(Call& call) {
  return FormatWithUnits<units::FormatVolume>(call);
}

Value UnitsLengthUnit(Call& call) {
  const uint32_t unit = GetUnits(call).lengthUnit;
  // The stored unit is an index into the table, checked before use; the first index past the end
  // already gives "m". ParseLength falls back to the meter in the same case, so the symbol shown
  // and the unit parsed agree.
  const std::string_view symbol =
      unit < units::kLengthUnitTable.size() ? units::kLengthUnitTable[unit].symbol : std::string_view("m");
  return call.MakeString(symbol);
}

Value UnitsDecimals(Call& call) {
  return call.MakeNumber(GetUnits(call).decimals);
}

Value UnitsShowSuffix(Call& call) {
  return call.MakeBoolean(GetUnits(call).showSuffix);
}

// Text that doesn't parse gives null rather than an exception, so a script can test the answer.
// The model's own unit is handed to the parser together with the text.
Value ParseLength(Call& call) {
  const units::UnitSettings settings = GetUnits(call);
  const std::string text = call.GetString(0);
  const auto unit = settings.lengthUnit < units::kLengthUnitTable.size() ? units::LengthUnit{settings.lengthUnit}
                                                                         : units::LengthUnit::kMeter;
  const auto meters = units::ParseLength(text, unit);
  return meters ? call.MakeNumber(*meters) : call.MakeNull();
}

Value Bounds(Call& call) {
  const model::Entity entity = call.GetEntity(0);
  // The refresh has to come before the box is read, so that the bounds are taken after the model's
  // derived data has been brought up to date. ContextBounds keeps the same order.
  call.CheckLease().task.model.RefreshDerivedData();
  return MakeBounds(call, entity.GetBounds());
}

Value ContextBounds(Call& call) {
  const model::Entities context = call.GetContext(0);
  call.CheckLease().task.model.RefreshDerivedData();
  return MakeBounds(call, context.GetBounds());
}

Value ContextContains(Call& call) {
  const model::Entities context = call.GetContext(0);
  const model::Entity entity = call.GetEntity(1);
  return call.MakeBoolean(context.Contains(entity));
}

Value ContextIsSolid(Call& call) {
  return call.MakeBoolean(model::IsClosedSolid(call.GetContext(0)));
}

// Takes a transformation because volume depends on scale: doubling all three axes makes it eight
// times as large. A context without a volume gives null, which a script can tell from a volume of
// 0.
Value ContextVolume(Call& call) {
  const cgmath::Affine3<double> transformation = call.GetTransformation(1);
  const auto volume = model::SolidVolume(call.GetContext(0), transformation);
  return volume ? call.MakeNumber(*volume) : call.MakeNull();
}

// Measures the face as the transformation places it, so a scale of 2 on all axes gives four times
// the area.
Value FaceAreaIn(Call& call) {
  const model::Face face = call.GetFace(0);
  return call.MakeNumber(face.GetArea(call.GetTransformation(1)));
}

// The length is taken under the transformation: an edge of length 3 along x, scaled by 2 on x,
// measures 6.
Value EdgeLengthIn(Call& call) {
  const model::Edge edge = call.GetEdge(0);
  return call.MakeNumber(edge.GetLength(call.GetTransformation(1)));
}

Value ActivePath(Call& call) {
  return call.MakeEntityList(call.CheckLease().task.context.path.GetSteps());
}

// Casts from the model's root, not from the path being edited. The answer is one flat array: the
// face at 0, the point at 1 to 3, the distance at 4, and from 5 on the containers along the path.
// A hit two containers deep has seven items, and one on a face directly in the root has five.
Value Raytest(Call& call) {
  const Lease& lease = call.CheckLease();
  const model::InstancePath root = Unwrap(model::InstancePath::Root(lease.task.model));
  const bool include_hidden = call.GetBoolean(2);
  const cgmath::Vector3<double> direction = call.GetVector(1);
  const cgmath::Point3<double> origin = call.GetPoint(0);
  // Two layers come back: Unwrap takes off the kernel's result, and the value inside is still
  // optional, empty when the ray meets nothing.
  const auto hit = Unwrap(model::CastRay(root, {origin, direction}, include_hidden));
  if (!hit) return call.MakeNull();
  std::vector<Value> items = {call.MakeEntity(hit->face), call.MakeNumber(hit->point.x), call.MakeNumber(hit->point.y),
                              call.MakeNumber(hit->point.z), call.MakeNumber(hit->distance)};
  for (const model::DrawingElement& container : hit->path.GetSteps()) items.push_back(call.MakeEntity(container));
  return call.MakeArray(items);
}

Value IsVisible(Call& call) {
  const Lease& lease = call.CheckLease();
  const std::vector<model::DrawingElement> elements = ReadDrawingElements(call, 0);
  const model::InstancePath path = Unwrap(model::InstancePath::FromElements(lease.task.model, elements));
  // Filled by position from arguments 1 and 2. Both are booleans, so changing the order of the
  // struct's members would swap their meaning without a compile error.
  const model::VisibilityOptions options{call.GetBoolean(1), call.GetBoolean(2)};
  return call.MakeBoolean(Unwrap(lease.task.model.IsVisible(path, options)));
}

}  // namespace scripting::detail
