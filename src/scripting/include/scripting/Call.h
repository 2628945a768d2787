// One invocation of a native: how it reads its arguments, makes its result and checks the script's hold on the
// document. Every failure is a ScriptException, which reaches the script as the error its kind names.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Curve.h"
#include "model/DrawingElement.h"
#include "model/Edge.h"
#include "model/EdgeUse.h"
#include "model/Entities.h"
#include "model/Entity.h"
#include "model/Face.h"
#include "model/Group.h"
#include "model/Guide.h"
#include "model/Layer.h"
#include "model/LinearDimension.h"
#include "model/Loop.h"
#include "model/Material.h"
#include "model/ModelOperation.h"
#include "model/SectionPlane.h"
#include "model/Text.h"
#include "model/Vertex.h"
#include "scripting/BindingState.h"
#include "scripting/Lease.h"

namespace scripting {

namespace detail {
class CallFrame;
}

// A JavaScript value an argument holds or a maker made. The call's frame keeps it alive for as long as the call
// lasts, so it is only meaningful inside the call that produced it. The default value is `undefined`.
class Value {
 public:
  constexpr Value() = default;

 private:
  friend class detail::CallFrame;
  enum class Source : uint8_t { kUndefined, kArgument, kTemporary };
  constexpr Value(Source source, uint32_t index) : source_(source), index_(index) {}

  Source source_ = Source::kUndefined;
  uint32_t index_ = 0;
};

class Call {
 public:
  // Made by the engine for each invocation.
  Call(detail::CallFrame& frame, BindingState& state) : frame_(frame), state_(state) {}
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  BindingState& GetState() { return state_; }
  // The engine layer's view of the invocation.
  detail::CallFrame& GetFrame() { return frame_; }

  // Readers. An index past the arguments reads as `undefined`; no reader converts between JavaScript types.
  Value Arg(size_t index) const;
  // Whether the argument is JavaScript `null` (a missing one is `undefined`, not null).
  bool IsNull(size_t index) const;
  // Whether the argument is `undefined`, given so or missing.
  bool IsUndefined(size_t index) const;
  bool GetBoolean(size_t index) const;
  // NaN and the infinities included.
  double GetNumber(size_t index) const;
  std::string GetString(size_t index) const;
  // An Array (nothing array-like) of exactly `count` numbers.
  std::vector<double> GetNumbers(size_t index, size_t count) const;
  // Three finite numbers.
  cgmath::Vector3<double> GetVector(size_t index) const;
  cgmath::Point3<double> GetPoint(size_t index) const;
  // Twelve numbers, the 3 by 4 matrix row by row; not necessarily finite.
  cgmath::Affine3<double> GetTransformation(size_t index) const;
  // The slot an entity number names; it may be free or belong to another document.
  const EntitySlot& GetEntityRef(size_t index) const;
  // An entity of the leased model, deleted or not.
  model::Entity GetEntityHandle(size_t index) const;
  // An entity of the leased model that exists.
  model::Entity GetEntity(size_t index) const;
  // Typed readers: an entity of the leased model that exists and has the reader's type.
  model::Vertex GetVertex(size_t index) const;
  model::Edge GetEdge(size_t index) const;
  // A Curve or an ArcCurve; the handle keeps the type it has.
  model::Curve GetCurve(size_t index) const;
  model::ArcCurve GetArcCurve(size_t index) const;
  model::Loop GetLoop(size_t index) const;
  model::EdgeUse GetEdgeUse(size_t index) const;
  model::Face GetFace(size_t index) const;
  model::Material GetMaterial(size_t index) const;
  model::Layer GetLayer(size_t index) const;
  model::ComponentDefinition GetComponentDefinition(size_t index) const;
  model::ComponentInstance GetComponentInstance(size_t index) const;
  model::Group GetGroup(size_t index) const;
  model::Guide GetGuide(size_t index) const;
  model::Text GetText(size_t index) const;
  model::LinearDimension GetLinearDimension(size_t index) const;
  model::SectionPlane GetSectionPlane(size_t index) const;
  // Argument 0 as a drawing element.
  model::DrawingElement GetDrawingElement() const;
  // An Array of entity numbers, each read as GetEntity reads one.
  std::vector<model::Entity> GetEntityList(size_t index) const;
  std::vector<cgmath::Affine3<double>> GetTransformationList(size_t index) const;
  std::vector<cgmath::Point3<double>> GetPointList(size_t index) const;
  // An Array of coordinate Arrays, each read as GetPoint reads one; none when the value or an element is no Array.
  std::optional<std::vector<cgmath::Point3<double>>> GetPointArrays(size_t index) const;
  // An Array of point lists ("Expected an array of contours" otherwise); `after_each` runs after each list is read.
  std::vector<std::vector<cgmath::Point3<double>>> GetPointLists(size_t index,
                                                                 const std::function<void()>& after_each) const;
  // A live drawing context of the leased model.
  model::Entities GetContext(size_t index) const;
  // The function itself, borrowed for the call.
  Value GetFunction(size_t index) const;
  // The numbers of a typed array of exactly this kind, copied; none for any other value or a detached array.
  std::optional<std::vector<double>> GetFloat64Array(size_t index) const;
  std::optional<std::vector<uint32_t>> GetUint32Array(size_t index) const;
  std::optional<std::vector<int32_t>> GetInt32Array(size_t index) const;
  // The bytes a Uint8Array (or Uint8ClampedArray) views, or all of an ArrayBuffer's, copied.
  std::vector<uint8_t> GetBytes(size_t index) const;

  // Makers: each makes a new JavaScript value.
  Value MakeBoolean(bool value);
  Value MakeNumber(double value);
  Value MakeString(std::string_view utf8);
  Value MakePoint(const cgmath::Point3<double>& point);
  Value MakePoint(const cgmath::Vector3<double>& vector);
  // `null` when there is none.
  Value MakeOptionalVector(const std::optional<cgmath::Vector3<double>>& vector);
  // An array of [x, y, z] arrays.
  Value MakePointList(std::span<const cgmath::Point3<double>> points);
  Value MakeTransformation(const cgmath::Affine3<double>& transformation);
  // The entity's number, the same while its slot is in use.
  Value MakeEntity(const model::Entity& entity);
  // The number MakeEntity makes, for lists built without gathering their handles first (see MakeNumbers).
  size_t EntityNumber(const model::Entity& entity);
  Value MakeContext(const model::Entities& context);
  // An array of entity numbers in the given order.
  Value MakeEntityList(std::span<const model::Entity> entities) { return MakeEntityNumbers(entities); }
  template <typename Handle>
  requires(!std::same_as<Handle, model::Entity>) Value MakeEntityList(std::span<const Handle> handles) {
    return MakeEntityNumbers(handles);
  }
  // An optional entity: its number, or `null`.
  template <typename Handle>
  Value MakeOptionalEntity(const std::optional<Handle>& handle) {
    return handle ? MakeEntity(*handle) : MakeNull();
  }
  Value MakeNull();
  // A new Uint8Array holding a copy of the bytes.
  Value MakeBytes(std::span<const uint8_t> bytes);
  // An array of values made earlier in this call.
  Value MakeArray(std::span<const Value> items);
  Value MakeNumbers(std::span<const double> numbers);

  // The lease of the entry in progress.
  Lease& CheckLease() const;
  // Refuses writes under a read-only restriction or lease; runs the document's first-write action once.
  void CheckWriteAccess();
  bool IsReadOnly() const;
  // The script's open, intact operation that edits run in.
  const model::ModelOperation& CheckOperation();

  // Runs an edit of the script's operation: any exception from the edit first rolls the operation back (it stays
  // open and refuses every later edit until ended).
  template <typename Edit>
  Value EditInOperation(Edit&& edit) {
    const model::ModelOperation& operation = CheckOperation();
    Lease& lease = *state_.lease;
    try {
      return edit(operation);
    } catch (...) {
      lease.FailOperation();
      throw;
    }
  }

 private:
  // Reads each handle as the entity it is, without copying the list.
  template <typename Handle>
  Value MakeEntityNumbers(std::span<const Handle> handles) {
    state_.entities.Reserve(handles.size());
    std::vector<double> numbers;
    numbers.reserve(handles.size());
    for (const model::Entity& entity : handles) numbers.push_back(static_cast<double>(EntityNumber(entity)));
    return MakeNumbers(numbers);
  }

  detail::CallFrame& frame_;
  BindingState& state_;
};

// The signature of every native.
using NativeFunction = Value (*)(Call& call);

// Whether a native may keep memory after it returns outside what it hands the script (a document's, the host's). The
// model-growth budget counts such memory and the JavaScript limit leaves it out, which takes reading the allocator
// around the call; that costs microseconds, so natives that keep nothing say so and are spared it.
enum class NativeMemory : bool { kMayKeep, kKeepsNothing };

// One row of a native table: the member name on the prelude's `native` object and the function.
struct NativeEntry {
  std::string_view name;
  NativeFunction function;
  NativeMemory memory = NativeMemory::kMayKeep;
};

// The model natives in the order of their table indexes, which the engine installs after its own.
std::span<const NativeEntry> GetModelNatives();
// The math natives and after them the view natives, installed after the model natives.
std::span<const NativeEntry> GetMathNatives();

}  // namespace scripting
