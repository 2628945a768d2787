// The table of the application's default keyboard shortcuts.
#include "application/commands/DefaultShortcuts.h"

#include <array>

namespace application {
namespace {

using enum ShortcutCommand;
using enum ShortcutScope;

// Builds a compile-time table that pairs commands with key chords, and hands it out as a read-only
// span. The small helpers fill a KeyChord by named fields, so a modifier they don't name keeps its
// default. A command may own several rows, as kRedo and kDelete do, so a lookup by command has to
// walk the whole table instead of stopping at the first match.
constexpr KeyChord Ctrl(InputKey key) {
  return {.key = key, .ctrl = true};
}
constexpr KeyChord CtrlShift(InputKey key) {
  return {.key = key, .ctrl = true, .shift = true};
}
constexpr KeyChord Shift(InputKey key) {
  return {.key = key, .shift = true};
}
constexpr KeyChord Alt(InputKey key) {
  return {.key = key, .alt = true};
}
constexpr KeyChord Plain(InputKey key) {
  return {.key = key};
}

// The size is written out by hand: a twentieth row won't compile until 19 is raised, and a removed
// row without a lower size leaves a value-initialized entry at the end.
constexpr std::array<DefaultShortcut, 19> kDefaultShortcuts = {{
    {kNew, Ctrl(InputKey::kN), kInterface, false},
    {kOpen, Ctrl(InputKey::kO), kInterface, false},
    {kSave, Ctrl(InputKey::kS), kInterface, false},
    {kSaveAs, CtrlShift(InputKey::kS), kInterface, false},
    {kUndo, Ctrl(InputKey::kZ), kInterface, false},
    {kRedo, CtrlShift(InputKey::kZ), kInterface, true},
    {kRedo, Ctrl(InputKey::kY), kInterface, false},
    {kCut, Ctrl(InputKey::kX), kViewport, false},
    {kCopy, Ctrl(InputKey::kC), kViewport, false},
    {kPaste, Ctrl(InputKey::kV), kViewport, false},
    {kPasteInPlace, CtrlShift(InputKey::kV), kViewport, false},
    {kSelectAll, Ctrl(InputKey::kA), kViewport, false},
    {kMakeGroup, Ctrl(InputKey::kG), kViewport, false},
    {kMakeComponent, Plain(InputKey::kG), kViewport, false},
    {kDelete, Plain(InputKey::kDelete), kViewport, false},
    {kDelete, Plain(InputKey::kBackspace), kViewport, false},
    {kZoomExtents, Shift(InputKey::kZ), kViewport, false},
    {kSearchCommands, Shift(InputKey::kS), kInterface, false},
    {kCloseWindow, Alt(InputKey::kF4), kSystem, false},
}};

}  // namespace

// The span points at static storage, so callers may keep it for the life of the program.
std::span<const DefaultShortcut> DefaultShortcuts() {
  return kDefaultShortcuts;
}

}  // namespace application
