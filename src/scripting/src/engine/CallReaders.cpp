// The argument readers of a native call. Each reads one JavaScript value without converting between types; the
// list readers read every element as its single-value reader does, so an element fails with that reader's error.
#include <js/Array.h>
#include <js/ArrayBuffer.h>
#include <js/CallAndConstruct.h>
#include <js/experimental/TypedData.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "detail/StopPoint.h"
#include "engine/CallFrame.h"
#include "engine/EntityWrappers.h"
#include "engine/Values.h"
#include "model/Model.h"
#include "scripting/Call.h"
#include "scripting/ScriptException.h"

namespace scripting {
namespace {

using detail::EncodeUtf8;
using detail::RequireEngine;
using detail::StopPoint;

// Turns a native's arguments into C++ values, or throws a ScriptException with the kind and
// message the script will see. The Call methods fetch a handle from the frame and pass it to the
// free functions above them, which the list readers also run on each element. Entity and context
// numbers go through the slot tables in the binding state and are then checked against the model
// of the current lease. Failures inside the engine leave as EngineFailure instead, through
// RequireEngine.
constexpr std::string_view kNotCoordinates = "Expected a Point3d, Vector3d, or array of three numbers";
constexpr std::string_view kNotTransformation = "Expected a Transformation";
// 1,048,576 points, about 24 MiB at three doubles each. It caps only the room reserved ahead: a
// longer list is still read, with the vector growing as it goes.
constexpr uint32_t kReservedPoints = 1 << 20;

[[noreturn]] void Fail(int kind, std::string_view message) {
  throw ScriptException(kind, std::string(message));
}

// The Array object the value holds, or null: typed arrays, array-likes and other iterables are not Arrays.
JSObject* AsArray(JSContext* context, JS::HandleValue value) {
  bool is_array = false;
  RequireEngine(JS::IsArrayObject(context, value, &is_array));
  // The pointer isn't rooted. Callers must root it at once or, as ReadPointArrays does with
  // elements, only compare it with null.
  return is_array ? &value.toObject() : nullptr;
}

uint32_t ArrayLength(JSContext* context, JS::HandleObject array) {
  uint32_t length = 0;
  RequireEngine(JS::GetArrayLength(context, array, &length));
  return length;
}

// Exactly `numbers.size()` numbers from an Array into `numbers`; `not_array` and `wrong_length` name what the caller
// expected.
void ReadNumbersInto(JSContext* context, JS::HandleValue value, std::span<double> numbers, std::string_view not_array,
                     std::string_view wrong_length) {
  JS::RootedObject array(context, AsArray(context, value));
  if (array == nullptr) Fail(ScriptException::kTypeError, not_array);
  const uint32_t length = ArrayLength(context, array);
  // Must come before the loop, which writes one number per element and has no other bound on the
  // buffer.
  if (length != numbers.size()) Fail(ScriptException::kTypeError, wrong_length);
  JS::RootedValue element(context);
  for (uint32_t index = 0; index < length; ++index) {
    // Reading an element can run a script's getter. The length was taken once, so an element that
    // a getter removes reads as undefined and fails the number test below.
    RequireEngine(JS_GetElement(context, array, index, &element));
    if (!element.isNumber()) Fail(ScriptException::kTypeError, "Coordinates must be numbers");
    numbers[index] = element.toNumber();
  }
}

std::string_view WrongLength(size_t count) {
  // Only a count of 3 is worded as coordinates; any other count is reported as a bad
  // transformation.
  return count == 3 ? "Expected three coordinates" : kNotTransformation;
}

cgmath::Vector3<double> ReadVector(JSContext* context, JS::HandleValue value) {
  std::array<double, 3> numbers{};
  ReadNumbersInto(context, value, numbers, kNotCoordinates, WrongLength(numbers.size()));
  // Runs after all three elements proved to be numbers, so [NaN, "a", 0] is a TypeError and [NaN,
  // 1, 0] a RangeError. ReadNumbersInto itself doesn't test this, so transformations and
  // GetNumbers let NaN and infinities through.
  for (const double number : numbers) {
    if (!std::isfinite(number)) Fail(ScriptException::kRangeError, "Coordinates must be finite");
  }
  return {numbers[0], numbers[1], numbers[2]};
}

// The twelve numbers are the matrix row by row: each row holds one coordinate of the three axis images and of the
// translation.
cgmath::Affine3<double> ReadTransformation(JSContext* context, JS::HandleValue value) {
  std::array<double, 12> m{};
  ReadNumbersInto(context, value, m, kNotTransformation, kNotTransformation);
  // The constructor takes columns, so each vector steps through the rows by four: the translation
  // is m[3], m[7] and m[11]. MakeTransformation must keep the same layout.
  return {{m[0], m[4], m[8]}, {m[1], m[5], m[9]}, {m[2], m[6], m[10]}, {m[3], m[7], m[11]}};
}

// Reads each element of an Array with `read`; `not_array` when the value is not one.
template <typename Read>
auto ReadList(JSContext* context, JS::HandleValue value, std::string_view not_array, Read&& read) {
  JS::RootedObject array(context, AsArray(context, value));
  if (array == nullptr) Fail(ScriptException::kTypeError, not_array);
  const uint32_t length = ArrayLength(context, array);
  // The item type is whatever `read` returns, so the same loop gives entities, transformations,
  // points or whole point lists.
  std::vector<std::invoke_result_t<Read&, JS::HandleValue>> items;
  JS::RootedValue element(context);
  for (uint32_t index = 0; index < length; ++index) {
    // Throws between two elements once the run must stop, so a long list can't hold the run up;
    // the items read so far are dropped.
    StopPoint();
    RequireEngine(JS_GetElement(context, array, index, &element));
    // `element` is reused for each index, so `read` must return something that doesn't refer to
    // the handle.
    items.push_back(read(element));
  }
  return items;
}

std::vector<cgmath::Point3<double>> ReadPointList(JSContext* context, JS::HandleValue value) {
  return ReadList(context, value, "Expected an iterable of points", [&](JS::HandleValue element) {
    const cgmath::Vector3<double> vector = ReadVector(context, element);
    return cgmath::Point3<double>{vector.x, vector.y, vector.z};
  });
}

// The points of an Array whose elements are all coordinate Arrays, read in one pass; none for any other value, or
// at the first element that is no Array (a Point3d, say): the prelude converts those first.
std::optional<std::vector<cgmath::Point3<double>>> ReadPointArrays(JSContext* context, JS::HandleValue value) {
  JS::RootedObject array(context, AsArray(context, value));
  if (array == nullptr) return std::nullopt;
  const uint32_t length = ArrayLength(context, array);
  std::vector<cgmath::Point3<double>> points;
  // A proxy may give any length: only what an ordinary array could hold is reserved ahead.
  points.reserve(std::min<uint32_t>(length, kReservedPoints));
  JS::RootedValue element(context);
  for (uint32_t index = 0; index < length; ++index) {
    StopPoint();
    RequireEngine(JS_GetElement(context, array, index, &element));
    // Only an element that is no Array gives none, and the points read before it are dropped. An
    // Array with bad content throws instead: [[0, 0, 0], [1, 2]] fails with "Expected three
    // coordinates".
    if (AsArray(context, element) == nullptr) return std::nullopt;
    const cgmath::Vector3<double> vector = ReadVector(context, element);
    points.push_back({vector.x, vector.y, vector.z});
  }
  return points;
}

// A slot number below `size`: a fraction is dropped; NaN, negatives and non-numbers give none.
std::optional<size_t> ReadSlotNumber(const JS::Value& value, size_t size) {
  if (!value.isNumber()) return std::nullopt;
  const double number = std::trunc(value.toNumber());
  // The range is tested as a double before the cast, because casting a value that size_t can't
  // hold is undefined. Written as a negation, the first test also catches NaN. With size 3, 2.7
  // gives slot 2 and 3 gives none.
  if (!(number >= 0) || number >= static_cast<double>(size)) return std::nullopt;
  return static_cast<size_t>(number);
}

model::Entity ReadEntityHandle(const Call& call, const BindingState& state, const JS::Value& value) {
  const EntitySlot& slot = detail::ReadEntityRef(state, value);
  const Lease& lease = call.CheckLease();
  // Slots of earlier models stay recognisable by their serial, so an old number gives a
  // ReferenceError, not an entity of the current document. Whether the entity still exists isn't
  // tested here, which lets GetEntityHandle return deleted ones.
  if (slot.model_key != lease.task.model.GetSerial()) {
    Fail(ScriptException::kReferenceError, "Entity belongs to a document that is no longer open");
  }
  return slot.handle;
}

model::Entity ReadEntity(const Call& call, const BindingState& state, const JS::Value& value) {
  model::Entity entity = ReadEntityHandle(call, state, value);
  // Comes after the document check, so an entity of a closed document is reported as such and not
  // as deleted.
  if (!entity.IsValid()) Fail(ScriptException::kReferenceError, "Entity has been deleted");
  return entity;
}

// The items of a typed array of the kind, none for anything else.
template <typename View>
std::optional<std::vector<typename View::DataType>> ViewItems(JSObject* object) {
  View view = View::unwrap(object);
  // The view is null when the object isn't of this very element type, so a Float32Array asked for
  // as Float64Array gives none and nothing is converted.
  if (!view || view.isDetached()) return std::nullopt;
  // `data` points into the array's own storage and must not outlive this scope; the items are
  // copied out while collection is ruled out.
  const JS::AutoCheckCannotGC no_gc;
  size_t length = 0;
  bool shared = false;
  const typename View::DataType* data = view.getLengthAndData(&length, &shared, no_gc);
  return std::vector<typename View::DataType>(data, data + length);
}

template <typename View>
std::optional<std::vector<typename View::DataType>> ViewItems(JS::HandleValue value) {
  // toObject requires an object, so numbers, null and undefined must be turned away first.
  if (!value.isObject()) return std::nullopt;
  return ViewItems<View>(&value.toObject());
}

}  // namespace

namespace detail {

const EntitySlot& ReadEntityRef(const BindingState& state, const JS::Value& value) {
  // The number is below the table's size once it passes, which is why Find's result is
  // dereferenced without a test. No lease or model is looked at here.
  const auto number = ReadSlotNumber(EntityNumberOf(value), state.entities.Size());
  if (!number) Fail(ScriptException::kTypeError, "Expected a Quarvel entity");
  return *state.entities.Find(*number);
}

}  // namespace detail

Value Call::Arg(size_t index) const {
  // An index past the arguments passed gives undefined, so a missing argument fails in the typed
  // readers with the same error as a wrong one.
  return frame_.Argument(index);
}

bool Call::IsNull(size_t index) const {
  return frame_.Get(Arg(index)).isNull();
}

bool Call::IsUndefined(size_t index) const {
  // True for an argument left out as well as for an undefined passed on purpose.
  return frame_.Get(Arg(index)).isUndefined();
}

bool Call::GetBoolean(size_t index) const {
  const JS::HandleValue value = frame_.Get(Arg(index));
  if (!value.isBoolean()) Fail(ScriptException::kTypeError, "Expected a boolean");
  return value.toBoolean();
}

double Call::GetNumber(size_t index) const {
  const JS::HandleValue value = frame_.Get(Arg(index));
  // NaN and the infinities are numbers and pass; a native that needs a finite value or a range
  // must test for it.
  if (!value.isNumber()) Fail(ScriptException::kTypeError, "Expected a number");
  return value.toNumber();
}

std::string Call::GetString(size_t index) const {
  JSContext* context = frame_.Context();
  const JS::HandleValue value = frame_.Get(Arg(index));
  if (!value.isString()) Fail(ScriptException::kTypeError, "Expected a string");
  // Rooted because the encoder takes a handle and the collector may move the string while it
  // works.
  JS::RootedString text(context, value.toString());
  std::optional<std::string> bytes = EncodeUtf8(context, text);
  if (!bytes) Fail(ScriptException::kTypeError, "Expected a string");
  return std::move(*bytes);
}

// Gives exactly `count` numbers or throws, so callers may index the result without testing its
// size.
std::vector<double> Call::GetNumbers(size_t index, size_t count) const {
  std::vector<double> numbers(count);
  ReadNumbersInto(frame_.Context(), frame_.Get(Arg(index)), numbers, kNotCoordinates, WrongLength(count));
  return numbers;
}

cgmath::Vector3<double> Call::GetVector(size_t index) const {
  return ReadVector(frame_.Context(), frame_.Get(Arg(index)));
}

cgmath::Point3<double> Call::GetPoint(size_t index) const {
  const cgmath::Vector3<double> vector = GetVector(index);
  return {vector.x, vector.y, vector.z};
}

cgmath::Affine3<double> Call::GetTransformation(size_t index) const {
  return ReadTransformation(frame_.Context(), frame_.Get(Arg(index)));
}

const EntitySlot& Call::GetEntityRef(size_t index) const {
  // The loosest of the three entity readers: the slot may belong to another model or hold a
  // deleted entity. GetEntityHandle adds the check of the model, and GetEntity the check that the
  // entity is still there.
  return detail::ReadEntityRef(state_, frame_.Get(Arg(index)));
}

model::Entity Call::GetEntityHandle(size_t index) const {
  return ReadEntityHandle(*this, state_, frame_.Get(Arg(index)));
}

model::Entity Call::GetEntity(size_t index) const {
  return ReadEntity(*this, state_, frame_.Get(Arg(index)));
}

std::vector<model::Entity> Call::GetEntityList(size_t index) const {
  // One bad element fails the whole call, so a native never gets a list with some entities left
  // out.
  return ReadList(frame_.Context(), frame_.Get(Arg(index)), "Expected an iterable of entities",
                  [&](JS::HandleValue element) { return ReadEntity(*this, state_, element); });
}

std::vector<cgmath::Affine3<double>> Call::GetTransformationList(size_t index) const {
  JSContext* context = frame_.Context();
  return ReadList(context, frame_.Get(Arg(index)), "Expected an array of Transformations",
                  [&](JS::HandleValue element) { return ReadTransformation(context, element); });
}

std::vector<cgmath::Point3<double>> Call::GetPointList(size_t index) const {
  return ReadPointList(frame_.Context(), frame_.Get(Arg(index)));
}

std::optional<std::vector<cgmath::Point3<double>>> Call::GetPointArrays(size_t index) const {
  return ReadPointArrays(frame_.Context(), frame_.Get(Arg(index)));
}

std::vector<std::vector<cgmath::Point3<double>>> Call::GetPointLists(size_t index,
                                                                     const std::function<void()>& after_each) const {
  JSContext* context = frame_.Context();
  // Nested lists stop at two levels: between contours here, and between points inside
  // ReadPointList.
  return ReadList(context, frame_.Get(Arg(index)), "Expected an array of contours", [&](JS::HandleValue element) {
    std::vector<cgmath::Point3<double>> points = ReadPointList(context, element);
    // Runs once per contour, after its points were read in full. An exception it throws ends the
    // reading, so a caller can use it to stop early.
    after_each();
    return points;
  });
}

model::Entities Call::GetContext(size_t index) const {
  const JS::HandleValue value = frame_.Get(Arg(index));
  // ReadSlotNumber would refuse a non-number too; this test comes first to give it its own
  // message, apart from that of an unknown slot.
  if (!value.isNumber()) Fail(ScriptException::kTypeError, "Expected a number");
  const auto number = ReadSlotNumber(value, state_.contexts.Size());
  if (!number) Fail(ScriptException::kTypeError, "Unknown drawing context");
  const Lease& lease = CheckLease();
  const ContextSlot& slot = *state_.contexts.Find(*number);
  // The serial is compared before the handle is asked whether it is valid, so a context of a
  // closed document is never reported as merely expired.
  if (slot.model_key != lease.task.model.GetSerial()) {
    Fail(ScriptException::kReferenceError, "Drawing context belongs to a document that is no longer open");
  }
  if (!slot.handle.IsValid()) Fail(ScriptException::kReferenceError, "Drawing context has expired");
  return slot.handle;
}

Value Call::GetFunction(size_t index) const {
  const Value argument = Arg(index);
  const JS::HandleValue value = frame_.Get(argument);
  if (!value.isObject() || !JS::IsCallable(&value.toObject())) Fail(ScriptException::kTypeError, "Expected a function");
  // Returns the argument's own index and not a new temporary, so the function stays alive through
  // the call's arguments and the Value means nothing once the call ends.
  return argument;
}

// This and the two readers below return a copy, and none for another type or a detached array,
// without throwing. An empty array gives an empty vector, so test the optional, not the size.
std::optional<std::vector<double>> Call::GetFloat64Array(size_t index) const {
  return ViewItems<JS::Float64Array>(frame_.Get(Arg(index)));
}

std::optional<std::vector<uint32_t>> Call::GetUint32Array(size_t index) const {
  return ViewItems<JS::Uint32Array>(frame_.Get(Arg(index)));
}

std::optional<std::vector<int32_t>> Call::GetInt32Array(size_t index) const {
  return ViewItems<JS::Int32Array>(frame_.Get(Arg(index)));
}

std::vector<uint8_t> Call::GetBytes(size_t index) const {
  const JS::HandleValue value = frame_.Get(Arg(index));
  if (value.isObject()) {
    JSObject* object = &value.toObject();
    // Views are tried before buffers and give only the part they cover: a Uint8Array over bytes 4
    // to 7 of a buffer yields 4 bytes, while passing the buffer itself yields all of them.
    if (auto bytes = ViewItems<JS::Uint8Array>(object)) return std::move(*bytes);
    if (auto bytes = ViewItems<JS::Uint8ClampedArray>(object)) return std::move(*bytes);
    // A detached buffer has no bytes left to copy, so it falls through to the TypeError.
    if (JS::IsArrayBufferObject(object) && !JS::IsDetachedArrayBufferObject(object)) {
      size_t length = 0;
      uint8_t* data = nullptr;
      JS::GetObjectAsArrayBuffer(object, &length, &data);
      return std::vector<uint8_t>(data, data + length);
    }
  }
  // Other views, such as a Uint16Array, end here as well. Fail never returns, so the function
  // needs no return value after it.
  Fail(ScriptException::kTypeError, "Expected a Uint8Array or ArrayBuffer");
}

}  // namespace scripting
