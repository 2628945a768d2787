// The instructions the server gives clients at the handshake, with the scripting help text.
#include <string>
#include <string_view>

#include "mcp/ReferenceDocuments.h"
#include "mcp/Server.h"

namespace mcp {
namespace {

// Joins constant texts and one reference document into the instructions sent with the `initialize`
// and `server/discover` answers. The mode chooses the opening: agent mode gets the introduction to
// scripting followed by the scripting help, anything else a single sentence about screenshots and
// input. The guide to results comes last in both cases. The pieces carry their own line breaks, so
// their order and their edges belong together.
constexpr std::string_view kInputIntroduction =
    "Control the visible Quarvel window with framebuffer screenshots and synthetic input.";

// Names tools and the order to call them in, so a renamed tool must be renamed here as well. The
// text ends in one newline because the scripting help is appended straight after it.
constexpr std::string_view kAgentIntroduction =
    "Work in the visible Quarvel window. Use run_script to read and edit the model through the "
    "JavaScript API, open_model and save_model for files, scene_show, camera_fit and camera_set to frame "
    "the view, command_list and command_run for menu commands by id, and screenshots with synthetic "
    "input to see and operate the interface.\n\nBefore writing a script, call api_reference: without a "
    "query for the list of declarations, then with the names you need. Don't guess API names that it "
    "doesn't list.\n";

// Opens with two newlines to leave a blank line after whichever introduction precedes it. Clients
// read the names in backquotes as a description of the results, so these must match what the
// results contain.
constexpr std::string_view kResultsGuide =
    "\n\nResults: `handled` is whether the interface or a tool responded to the command's input (a click "
    "on a panel or menu, a shortcut, a tool step); `committed` is whether the model changed, including "
    "undo and redo. Input tools report the snapped `inferences` and the `modelPoint` in meters when a "
    "tool resolves one. `state` holds the active tool, its `guidance` and `measurementText`, the "
    "`selection` summary with `selectedItems` and `selectionSize` (width, depth, height in meters), the "
    "`editPath` of the group being edited, the `undo` and `redo` operation names with `undoCount`, a "
    "model `revision` that every edit, undo and redo advances, `modified`, the display `units` that "
    "`measurementText` and typed values use (sizes and points are always meters), `loading`, and the "
    "active tool's `modes` (options such as Measure's Guides or Move's Copy). state_get, and any command "
    "that changes the tool, also lists the tool's key `shortcuts`, which name the key that toggles each "
    "mode; a modifier pressed alone toggles, and shortcuts such as ctrl+z leave modes unchanged. "
    "`captureSize` is the framebuffer size, the space of all coordinates; recheck it before reusing "
    "coordinates from an earlier screenshot. `viewport` is the part of it docked panels leave visible: "
    "click and frame geometry inside it, and use camera_fit to frame the model, the selection or a box "
    "there. `camera` appears for camera and scene tools, state_get and commands that moved the view; "
    "`recording` appears while recording and for recording tools.\n\nShortcuts: Space Select, L Line, R "
    "Rectangle, C Circle, A Arc, Y Polygon, P Extrude, M Move, Q Rotate, S Scale, F Offset, E Eraser, B "
    "Paint, T Measure, O Orbit, H Pan, Z Zoom, shift+z Zoom Extents, ctrl+z Undo, ctrl+y Redo. Type a "
    "length or `w,d` and press enter while a tool waits for a value.";

}  // namespace

// Returns a view of the first document whose name matches exactly, not a copy, or an empty view
// when there is none; the agent instructions then just lack that section.
std::string_view ScriptingHelpText() {
  for (const ReferenceDocument& document : ReferenceDocuments()) {
    if (document.name == "scripting-rules") return document.text;
  }
  return {};
}

std::string ServerInstructions(Mode mode) {
  std::string text;
  if (mode == Mode::kAgent) {
    text += kAgentIntroduction;
    text += ScriptingHelpText();
  } else {
    text += kInputIntroduction;
  }
  text += kResultsGuide;
  return text;
}

}  // namespace mcp
