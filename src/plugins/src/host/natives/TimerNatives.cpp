// What a running plugin asks of the host between its calls: the events it listens for, when its next timer is due,
// and which tool to select.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "host/natives/PluginNatives.h"
#include "model/Model.h"
#include "scripting/ScriptException.h"

namespace plugins::detail {

using scripting::Call;
using scripting::ScriptException;
using scripting::Value;

namespace {

// Records what a plugin wants from the host by writing it down for later instead of acting on it.
// SetListening and SetTimerDue change the plugin record's runtime, while SelectTool leaves a
// request stamped with plugin id, generation and model serial. Each starts with ContextOf, and
// refusals in SelectTool are thrown before the request is touched.
constexpr const char* kReadOnlyToolSelection =
    "Listeners, isEnabled, isChecked and draw functions can't select tools; select one in a command, a tool's "
    "handler, or a draw when a widget reports a change";
// 2^62 nanoseconds, in milliseconds: from here on a due time is "never" rather than a number that could overflow.
constexpr double kLatestDueMs = 4'611'686'018'427.388;

}  // namespace

Value SetListening(Call& call) {
  NativeContext& context = ContextOf(call, "listen for changes");
  const bool on = call.GetBoolean(1);
  std::string event = call.GetString(0);
  auto& listening = context.record->runtime.listening;
  if (on) {
    listening.insert(std::move(event));
  } else if (const auto found = listening.find(event); found != listening.end()) {
    listening.erase(found);
  }
  return {};
}

// Takes milliseconds and stores nanoseconds, so 1.5 becomes 1,500,000. The argument is read before
// the reset, so a throw there leaves the earlier due time in place.
Value SetTimerDue(Call& call) {
  NativeContext& context = ContextOf(call, "use timers");
  const double milliseconds = call.GetNumber(0);
  std::optional<int64_t>& due = context.record->runtime.timer_due;
  due.reset();
  // Written as a negation so that NaN, like a negative number, ends here with the timer cleared.
  if (!(milliseconds >= 0)) return {};
  due = milliseconds >= kLatestDueMs ? std::numeric_limits<int64_t>::max()
                                     : static_cast<int64_t>(milliseconds * 1'000'000.0);
  return {};
}

Value SelectTool(Call& call) {
  NativeContext& context = ContextOf(call, "select tools");
  // A restriction in force is checked ahead of the lease, so its own, more specific reason is what
  // the plugin sees.
  if (const scripting::AccessRestriction* rule = call.GetState().CurrentRestriction()) {
    if (!rule->read_only_reason.empty()) throw ScriptException(ScriptException::kModelError, rule->read_only_reason);
    if (!rule->tool_restriction.empty()) throw ScriptException(ScriptException::kModelError, rule->tool_restriction);
  }
  const scripting::Lease& lease = call.CheckLease();
  if (lease.read_only) throw ScriptException(ScriptException::kModelError, kReadOnlyToolSelection);
  std::string tool_id = call.GetString(0);
  const auto& commands = context.record->commands;
  // An empty id skips the lookup and is passed on as it is. Any other id must belong to a command
  // marked as a tool; a plain command with that id does not count.
  if (!tool_id.empty() && std::ranges::none_of(commands, [&](const PluginCommand& command) {
        return command.tool && command.id == tool_id;
      })) {
    throw ScriptException(ScriptException::kTypeError, fmt::format("The plugin has no tool '{}'", tool_id));
  }
  *context.tool_request =
      ToolRequest{std::move(tool_id), {context.record->manifest.id, context.generation, lease.task.model.GetSerial()}};
  return {};
}

}  // namespace plugins::detail
