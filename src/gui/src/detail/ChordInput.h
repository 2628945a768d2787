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

// As KeyCodePressed, but a press it reports is consumed as a chord's is: the key that ran an entry or a button
// reaches nothing else, not even a window the entry opens and focuses in the same frame.
bool TakeKeyPress(int key);
// Consumes a press of the key reported in this frame.
void ConsumeKeyPress(int key);

}  // namespace gui::detail
