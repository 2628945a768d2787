// The value makers of a native call: every result is a new JavaScript value the call's frame keeps alive until the
// engine has taken it.
#include <js/Array.h>
#include <js/experimental/TypedData.h>

#include <algorithm>
#include <array>

#include "engine/CallFrame.h"
#include "engine/Setup.h"
#include "engine/Values.h"
#include "model/Model.h"
#include "scripting/Call.h"

namespace scripting {

using detail::RequireEngine;

// Every maker builds its value, roots it and hands it to the frame's Keep, which returns an index
// that later makers can look up again. Composite values are built from the bottom up:
// MakePointList makes the points first and MakeArray then gathers them. An engine call that fails
// throws EngineFailure through RequireEngine, with the engine's own exception left pending.
// Entities and contexts go out as plain slot numbers that the argument readers turn back into
// handles.
Value Call::MakeBoolean(bool value) {
  JS::RootedValue made(frame_.Context(), JS::BooleanValue(value));
  return frame_.Keep(made);
}

Value Call::MakeNumber(double value) {
  JS::RootedValue number(frame_.Context(), JS::NumberValue(value));
  return frame_.Keep(number);
}

Value Call::MakeString(std::string_view utf8) {
  JSContext* context = frame_.Context();
  JSString* made = detail::NewString(context, utf8);
  RequireEngine(made != nullptr);
  JS::RootedValue text(context, JS::StringValue(made));
  return frame_.Keep(text);
}

Value Call::MakeNumbers(std::span<const double> numbers) {
  JSContext* context = frame_.Context();
  JS::RootedValueVector values(context);
  // Reserving first puts the one possible failure here; infallibleAppend relies on that room. The
  // vector is rooted because making the array may collect garbage.
  RequireEngine(values.reserve(numbers.size()));
  for (const double number : numbers) values.infallibleAppend(JS::NumberValue(number));
  JS::RootedObject array(context, JS::NewArrayObject(context, values));
  RequireEngine(array != nullptr);
  JS::RootedValue made(context, JS::ObjectValue(*array));
  return frame_.Keep(made);
}

Value Call::MakePoint(const cgmath::Point3<double>& point) {
  return MakeNumbers(std::array{point.x, point.y, point.z});
}

Value Call::MakePoint(const cgmath::Vector3<double>& vector) {
  return MakeNumbers(std::array{vector.x, vector.y, vector.z});
}

Value Call::MakeOptionalVector(const std::optional<cgmath::Vector3<double>>& vector) {
  return vector ? MakePoint(*vector) : MakeNull();
}

Value Call::MakePointList(std::span<const cgmath::Point3<double>> points) {
  std::vector<Value> items;
  items.reserve(points.size());
  // Each point stays rooted as a temporary until the call ends, so a list of 1000 points holds
  // 1001 temporaries.
  for (const cgmath::Point3<double>& point : points) items.push_back(MakePoint(point));
  return MakeArray(items);
}

Value Call::MakeNull() {
  JS::RootedValue made(frame_.Context(), JS::NullValue());
  return frame_.Keep(made);
}

Value Call::MakeBytes(std::span<const uint8_t> bytes) {
  JSContext* context = frame_.Context();
  RequireEngine(detail::AddTypedArrayMembers(context, frame_.Engine()));
  JS::RootedObject array(context, JS_NewUint8Array(context, bytes.size()));
  RequireEngine(array != nullptr);
  {
    // The data pointer goes into memory the collector may move, so the copy runs in its own block.
    // The guard must end before Keep, which may allocate.
    const JS::AutoCheckCannotGC no_gc;
    bool shared = false;
    uint8_t* data = JS_GetUint8ArrayData(array, &shared, no_gc);
    std::ranges::copy(bytes, data);
  }
  JS::RootedValue made(context, JS::ObjectValue(*array));
  return frame_.Keep(made);
}

Value Call::MakeArray(std::span<const Value> items) {
  JSContext* context = frame_.Context();
  JS::RootedValueVector values(context);
  RequireEngine(values.reserve(items.size()));
  // The items must come from this call's frame, since they are only indexes into it. A default
  // Value becomes undefined in the array.
  for (const Value& item : items) values.infallibleAppend(frame_.Get(item));
  JS::RootedObject array(context, JS::NewArrayObject(context, values));
  RequireEngine(array != nullptr);
  JS::RootedValue made(context, JS::ObjectValue(*array));
  return frame_.Keep(made);
}

// Row by row, the inverse of what GetTransformation reads.
Value Call::MakeTransformation(const cgmath::Affine3<double>& transformation) {
  const cgmath::Vector3<double>& x = transformation.XAxis();
  const cgmath::Vector3<double>& y = transformation.YAxis();
  const cgmath::Vector3<double>& z = transformation.ZAxis();
  const cgmath::Vector3<double>& t = transformation.Translation();
  // A plain move by (5, 6, 7) gives 1, 0, 0, 5, then 0, 1, 0, 6, then 0, 0, 1, 7.
  return MakeNumbers(std::array{x.x, y.x, z.x, t.x, x.y, y.y, z.y, t.y, x.z, y.z, z.z, t.z});
}

size_t Call::EntityNumber(const model::Entity& entity) {
  // The model's serial is stored with the slot, so that a number kept by a script after its
  // document closed can be told from one of the current model.
  return state_.entities.Make(CheckLease().task.model.GetSerial(), entity.GetId().GetValue(), entity);
}

Value Call::MakeEntity(const model::Entity& entity) {
  // A slot number goes out as a double, which holds whole numbers exactly up to 2^53.
  return MakeNumber(static_cast<double>(EntityNumber(entity)));
}

Value Call::MakeContext(const model::Entities& context) {
  const uint64_t serial = CheckLease().task.model.GetSerial();
  return MakeNumber(static_cast<double>(state_.contexts.Make(serial, context.GetContext(), context)));
}

}  // namespace scripting
