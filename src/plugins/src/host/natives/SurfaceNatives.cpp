// The natives through which a plugin declares its panels, dialogs and Properties sections and opens or closes them.
#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <string>

#include "host/natives/PluginNatives.h"
#include "plugins/host/PluginSurface.h"
#include "scripting/ScriptException.h"

namespace plugins::detail {

using scripting::Call;
using scripting::ScriptException;
using scripting::Value;

namespace {

// Shared by SetSurfaceOpen and IsSurfaceOpen, so asking for the state is refused in the same words
// as changing it.
constexpr std::string_view kOpenRefusal = "open panels and dialogs";

// Has no error case: any text other than the three named ones counts as a Properties section.
SurfaceKind KindOf(std::string_view text) {
  if (text == "panel") return SurfaceKind::kPanel;
  if (text == "dialog") return SurfaceKind::kDialog;
  if (text == "toolOptions") return SurfaceKind::kToolOptions;
  return SurfaceKind::kPropertiesSection;
}

// At least 0 (NaN too), and within what a float holds.
float PreferredSize(double size) {
  // Negating the comparison catches NaN, which `size <= 0` would let through.
  if (!(size > 0)) return 0;
  // Capped while still a double, because converting a value outside the range of float is
  // undefined. 1e300 and infinity both become the largest float.
  return static_cast<float>(std::min(size, static_cast<double>(std::numeric_limits<float>::max())));
}

// The calling plugin's surface named by argument 0, or the ReferenceError that says it has none.
PluginSurface& SurfaceOf(Call& call, NativeContext& context) {
  const std::string id = call.GetString(0);
  std::vector<PluginSurface>& surfaces = context.record->surfaces;
  const auto found = std::ranges::find(surfaces, id, &PluginSurface::id);
  if (found == surfaces.end()) {
    throw ScriptException(ScriptException::kReferenceError, fmt::format("This plugin has no panel or dialog '{}'", id));
  }
  return *found;
}

}  // namespace

// Declares a surface or updates one: a repeated id of the same kind gets the new title, modality
// and preferred size, but keeps its place in the list and its open state.
Value AddSurface(Call& call) {
  NativeContext& context = ContextOf(call, "add panels and dialogs");
  const std::string id = call.GetString(0);
  const SurfaceKind kind = KindOf(call.GetString(2));
  const double width = call.GetNumber(4);
  const double height = call.GetNumber(5);
  std::vector<PluginSurface>& surfaces = context.record->surfaces;
  auto found = std::ranges::find(surfaces, id, &PluginSurface::id);
  // An id keeps its kind for as long as it is listed, and the kinds share one set of ids: a dialog
  // can't take the id of a panel.
  if (found != surfaces.end() && found->kind != kind) {
    throw ScriptException(
        ScriptException::kTypeError,
        fmt::format("'{}' is already a {}; panels, dialogs and Properties sections need ids of their own", id,
                    SurfaceKindName(found->kind)));
  }
  if (found == surfaces.end()) {
    // Checked only for a new id, so a plugin at the limit can still update the surfaces it has.
    if (surfaces.size() >= kMaxPluginSurfaces) {
      throw ScriptException(ScriptException::kRangeError,
                            fmt::format("A plugin may add at most {} panels and dialogs", kMaxPluginSurfaces));
    }
    PluginSurface added;
    added.id = id;
    added.kind = kind;
    // Only a panel can start open, and only if the stored set names it. Panel "list" of plugin
    // "tools" is looked up as "tools/list".
    added.open = kind == SurfaceKind::kPanel &&
                 context.state->open_panels.contains(fmt::format("{}/{}", context.record->manifest.id, id));
    surfaces.push_back(std::move(added));
    // push_back may have moved the elements, which makes the old iterator invalid, so it is set
    // anew to the last one.
    found = surfaces.end() - 1;
  }
  found->title = call.GetString(1);
  // Argument 3 is read only for dialogs; the other kinds are never modal, whatever was passed.
  found->modal = kind == SurfaceKind::kDialog && call.GetBoolean(3);
  found->preferred_width = PreferredSize(width);
  found->preferred_height = PreferredSize(height);
  return {};
}

Value SetSurfaceOpen(Call& call) {
  NativeContext& context = ContextOf(call, kOpenRefusal);
  const bool open = call.GetBoolean(1);
  // Goes through the context rather than setting `open` here, so the change takes the host's own
  // path. An unknown id throws in SurfaceOf before that call.
  context.SetSurfaceOpen(SurfaceOf(call, context), open);
  return {};
}

Value IsSurfaceOpen(Call& call) {
  NativeContext& context = ContextOf(call, kOpenRefusal);
  return call.MakeBoolean(SurfaceOf(call, context).open);
}

}  // namespace plugins::detail
