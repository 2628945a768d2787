// One invocation of a native: how it reads its arguments, makes its result and checks the script's hold on the
// document. Every failure is a ScriptException, which reaches the script as the error its kind names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "model/Entities.h"
#include "model/Entity.h"
#include "model/ModelOperation.h"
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
  // An Array of entity numbers, each read as GetEntity reads one.
  std::vector<model::Entity> GetEntityList(size_t index) const;
  std::vector<cgmath::Affine3<double>> GetTransformationList(size_t index) const;
  std::vector<cgmath::Point3<double>> GetPointList(size_t index) const;
  // A live drawing context of the leased model.
  model::Entities GetContext(size_t index) const;
  // The function itself, borrowed for the call.
  Value GetFunction(size_t index) const;
  // The bytes a Uint8Array (or Uint8ClampedArray) views, or all of an ArrayBuffer's, copied.
  std::vector<uint8_t> GetBytes(size_t index) const;

  // Makers: each makes a new JavaScript value.
  Value MakeBoolean(bool value);
  Value MakeNumber(double value);
  Value MakeString(std::string_view utf8);
  Value MakePoint(const cgmath::Point3<double>& point);
  Value MakePoint(const cgmath::Vector3<double>& vector);
  Value MakeTransformation(const cgmath::Affine3<double>& transformation);
  // The entity's number, the same while its slot is in use.
  Value MakeEntity(const model::Entity& entity);
  Value MakeContext(const model::Entities& context);
  // An array of entity numbers in the given order.
  Value MakeEntityList(std::span<const model::Entity> entities);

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
  Value MakeNumbers(std::span<const double> numbers);

  detail::CallFrame& frame_;
  BindingState& state_;
};

// The signature of every native.
using NativeFunction = Value (*)(Call& call);

// One row of a native table: the member name on the prelude's `native` object and the function.
struct NativeEntry {
  std::string_view name;
  NativeFunction function;
};

// The model natives, in the order the engine installs them after its own.
std::span<const NativeEntry> GetModelNatives();

}  // namespace scripting
