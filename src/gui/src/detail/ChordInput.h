// Whether the user pressed one of the interface's chords in this frame.
#pragma once

#include "gui/ShortcutChord.h"

namespace gui::detail {

// Pressed in this frame (not by repeat), for a chord of an interface key, with exactly the chord's Ctrl, Shift and Alt
// and with Super up; also while a text field is active, unless that field was typed into this frame (X11 reports AltGr
// as Alt, so "@" typed with AltGr+Q must not run Ctrl+Alt+Q). A chord that fires is consumed: later tests and widgets
// in the frame no longer see its key pressed.
bool TakeChordPress(const application::KeyChord& chord);

// Pressed in this frame without repeat, whatever the modifiers; the key is not consumed.
bool KeyCodePressed(int key);

}  // namespace gui::detail
