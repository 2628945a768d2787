// The application's default keyboard shortcuts: which chord runs which command, and who handles it.
#pragma once

#include <cstdint>
#include <span>

#include "application/input/KeyChord.h"

namespace application {

// What a default shortcut does; a registered command names its default shortcut by one of these.
enum class ShortcutCommand : int32_t {
  kNew = 0,
  kOpen = 1,
  kSave = 2,
  kSaveAs = 3,
  kUndo = 4,
  kRedo = 5,
  kCut = 6,
  kCopy = 7,
  kPaste = 8,
  kPasteInPlace = 9,
  kSelectAll = 10,
  kMakeGroup = 11,
  kMakeComponent = 12,
  kDelete = 13,
  kZoomExtents = 14,
  kSearchCommands = 15,
  kCloseWindow = 16,  // no command: its row only keeps Alt+F4 from being taken
};

// Who handles a row's chord.
enum class ShortcutScope : int32_t {
  kViewport = 0,   // the viewport's input routing, while the viewport has the input
  kInterface = 1,  // the interface, every frame
  kSystem = 2,     // the window system; the program dispatches it nowhere
};

struct DefaultShortcut {
  ShortcutCommand command = ShortcutCommand::kNew;
  KeyChord chord;
  ShortcutScope scope = ShortcutScope::kInterface;
  bool hidden = false;  // the chord works but is not listed in texts and gives no menu entry its chord
};

// The 19 rows in their fixed order, which texts and menus follow when a command has several.
std::span<const DefaultShortcut> DefaultShortcuts();

}  // namespace application
