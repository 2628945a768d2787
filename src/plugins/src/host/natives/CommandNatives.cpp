// Registering commands and tools, their states, and the plugin's messages for the user.
#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "foundation/image/Svg.h"
#include "host/natives/PluginNatives.h"
#include "plugins/extensions/PluginFiles.h"
#include "plugins/extensions/PluginShortcuts.h"
#include "plugins/host/ReadPluginFile.h"
#include "scripting/ScriptException.h"

namespace plugins::detail {

using scripting::Call;
using scripting::ScriptException;
using scripting::Value;

namespace {

// Fills the plugin record's command list and the queue of user messages from script calls.
// RegisterCommand builds a complete command and validates its shortcut and icon before it touches
// the list, so a refused registration leaves the list as it was. SetCommandState later finds a
// command by its id and changes only its state. ShowMessage appends to the queue in the context.
// Bounds on commands, icons and messages keep one plugin from growing these without limit.
constexpr size_t kMaxCommands = 1000;
constexpr uint64_t kMaxIconBytes = 262'144;
constexpr size_t kMaxMessages = 100;
constexpr size_t kMaxMessageBytes = 4096;

std::string ReadIcon(const NativeContext& context, const std::string& path) {
  // The suffix test is case-sensitive, so icon.SVG is refused.
  if (!extensions::IsSafeRelativePath(path) || !path.ends_with(".svg")) {
    throw ScriptException(ScriptException::kTypeError,
                          fmt::format("Command icons must be .svg files inside the plugin folder, not '{}'", path));
  }
  std::string svg = ReadPluginFile(context, path, kMaxIconBytes, fmt::format("command icon '{}'", path));
  // Parsing serves only as a check here; the SVG text itself is what is returned.
  if (auto parsed = image::ParseSvg(svg); !parsed) {
    throw ScriptException(ScriptException::kTypeError,
                          fmt::format("The command icon '{}' is not a usable SVG: {}", path, parsed.error()));
  }
  return svg;
}

// Cut to the byte limit without ending inside a character, and marked as cut.
std::string ShortenMessage(std::string text) {
  if (text.size() <= kMaxMessageBytes) return text;
  text.resize(kMaxMessageBytes);
  // Works back over UTF-8: continuation bytes are dropped up to and including their lead byte,
  // while an ASCII byte stops the loop and stays. A text cut after E2 82 loses both bytes. A
  // complete multi-byte character at the cut goes as well, and the mark is added on top of the
  // limit.
  while (!text.empty()) {
    const auto last = static_cast<unsigned char>(text.back());
    if (last < 0x80) break;
    text.pop_back();
    if (last >= 0xC0) break;
  }
  return text + "\u2026";
}

}  // namespace

Value RegisterCommand(Call& call) {
  NativeContext& context = ContextOf(call, "register commands");
  PluginCommand command;
  if (std::string shortcut = call.GetString(5); !shortcut.empty()) {
    auto normal = NormalizeShortcut(shortcut);
    if (!normal) throw ScriptException(ScriptException::kTypeError, normal.error());
    command.shortcut = std::move(*normal);
  }
  command.icon_path = call.GetString(8);
  if (!command.icon_path.empty()) command.icon = ReadIcon(context, command.icon_path);
  command.toolbar = call.GetBoolean(9);
  // The icon text is set only from a path given above, so the icon must be read before this test.
  if (command.toolbar && command.icon.empty()) {
    throw ScriptException(ScriptException::kTypeError, "Commands shown in the toolbar need an icon");
  }
  command.id = call.GetString(0);
  command.title = call.GetString(1);
  command.tip = call.GetString(2);
  // Anything other than "selection" falls back to "always", without an error.
  command.when = call.GetString(3) == "selection" ? "selection" : "always";
  command.context_menu = call.GetBoolean(4);
  command.stateful = call.GetBoolean(6);
  command.checkable = call.GetBoolean(7);
  command.tool = call.GetBoolean(10);
  command.snap = call.GetBoolean(11);
  // Checkable commands start unchecked; SetCommandState changes the mark later.
  if (command.checkable) command.checked = false;

  std::vector<PluginCommand>& commands = context.record->commands;
  const auto same = std::ranges::find(commands, command.id, &PluginCommand::id);
  // A known id replaces the whole command in its place, which also discards a state set earlier.
  // It doesn't count towards the limit, so a plugin with 1000 commands can still register one of
  // them again.
  if (same != commands.end()) {
    *same = std::move(command);
  } else if (commands.size() >= kMaxCommands) {
    throw ScriptException(ScriptException::kRangeError,
                          fmt::format("A plugin may register at most {} commands", kMaxCommands));
  } else {
    commands.push_back(std::move(command));
  }
  return {};
}

Value SetCommandState(Call& call) {
  NativeContext& context = ContextOf(call, "change command state");
  const std::string id = call.GetString(0);
  const bool enabled = call.GetBoolean(1);
  const bool checked = call.GetBoolean(2);
  std::vector<PluginCommand>& commands = context.record->commands;
  const auto command = std::ranges::find(commands, id, &PluginCommand::id);
  // An unknown id is ignored, so the script gets no error for it.
  if (command == commands.end()) return {};
  command->enabled = enabled;
  // The checked argument has no effect on commands that aren't checkable.
  if (command->checkable) command->checked = checked;
  return {};
}

Value ShowMessage(Call& call) {
  NativeContext& context = ContextOf(call, "show messages");
  std::string text = call.GetString(0);
  // Once 100 messages are queued, further ones are dropped silently, so a script in a loop can't
  // flood the user.
  if (context.messages->size() >= kMaxMessages) return {};
  context.messages->push_back(ShortenMessage(std::move(text)));
  return {};
}

}  // namespace plugins::detail
