// Reading a native call's arguments and rooting its temporaries.
#include "engine/CallFrame.h"

namespace scripting::detail {

Value CallFrame::Argument(size_t index) const {
  if (index >= arguments_.length()) return Value();
  return Value(Value::Source::kArgument, static_cast<uint32_t>(index));
}

JS::HandleValue CallFrame::Get(const Value& value) const {
  switch (value.source_) {
    case Value::Source::kArgument:
      return arguments_[value.index_];
    case Value::Source::kTemporary:
      return temporaries_[value.index_];
    case Value::Source::kUndefined:
      break;
  }
  return JS::UndefinedHandleValue;
}

Value CallFrame::Keep(JS::HandleValue value) {
  // The vector's allocation policy reports a failure as the engine's out-of-memory error.
  RequireEngine(temporaries_.append(value));
  return Value(Value::Source::kTemporary, static_cast<uint32_t>(temporaries_.length() - 1));
}

}  // namespace scripting::detail
