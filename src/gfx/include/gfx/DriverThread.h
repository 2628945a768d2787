// The driver's own command thread, asked for before the first context of the process is created.
#pragma once

namespace gfx {

// Mesa then queues the GL calls and runs them on a thread of its own, so the calling thread's culling and batching
// overlap the driver's vertex work. A value of the option the user set is kept; it takes effect for the displays
// opened after the call, without a note from Mesa on standard error.
void AskForDriverCommandThread();

}  // namespace gfx
