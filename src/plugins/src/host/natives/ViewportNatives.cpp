// The viewport as plugins see it: its camera and size, points projected into it and rays through it, camera moves
// and the plugin's selected items.
#include <cmath>
#include <string>
#include <vector>

#include "host/natives/PluginNatives.h"
#include "model/Model.h"
#include "scripting/CameraArguments.h"
#include "scripting/ScriptException.h"
#include "viewport/View.h"

namespace plugins::detail {

using scripting::Call;
using scripting::ScriptException;
using scripting::Value;

namespace {

// Answers viewport questions from the host's ViewportState and queues camera moves as requests.
// Projection and ray calls build a temporary View from that state, so they work on the same camera
// and size that ViewportStateOf reports. SetViewportCamera does not change the state; it fills in
// a CameraRequest stamped with plugin id, generation and model serial.
constexpr double kLongestCameraMoveMs = 60'000;

// A view of the host's camera and size, as the window would show it at a pixel scale of 1.
viewport::View ViewOf(const ViewportState& state) {
  viewport::View view;
  view.GetCamera() = state.camera;
  view.SetViewportSize({state.width, state.height}, {state.width, state.height}, 1);
  return view;
}

}  // namespace

Value SetViewportHooks(Call& call) {
  const bool hooks = call.GetBoolean(0);
  ContextOf(call, "draw over the viewport").record->runtime.viewport_hooks = hooks;
  return {};
}

Value ViewportStateOf(Call& call) {
  const ViewportState& state = *ContextOf(call, "use the viewport").viewport;
  const std::array<Value, 5> camera = scripting::MakeCameraValues(call, state.camera);
  // The order is a contract with the script side: the five camera values at 0 to 4, then width at
  // 5 and height at 6.
  const Value items[] = {camera[0],
                         camera[1],
                         camera[2],
                         camera[3],
                         camera[4],
                         call.MakeNumber(state.width),
                         call.MakeNumber(state.height)};
  return call.MakeArray(items);
}

Value SetViewportCamera(Call& call) {
  NativeContext& context = ContextOf(call, "move the camera");
  const camera::Camera camera = scripting::ReadCamera(call, 0);
  // The camera takes up arguments 0 to 4, so the duration is at 5.
  const double duration = call.GetNumber(5);
  // The negated range check also turns away NaN, which must not reach the integer conversion
  // below. Both ends are allowed: 0 and 60,000 ms pass, and 250.5 is later rounded to 251.
  if (!(duration >= 0 && duration <= kLongestCameraMoveMs)) {
    throw ScriptException(ScriptException::kRangeError, "A camera move takes between 0 and 60 seconds");
  }
  const scripting::Lease& lease = call.CheckLease();
  *context.camera_request =
      CameraRequest{camera,
                    static_cast<int64_t>(std::round(duration)),
                    {context.record->manifest.id, context.generation, lease.task.model.GetSerial()}};
  return {};
}

Value ProjectToViewport(Call& call) {
  const NativeContext& context = ContextOf(call, "use the viewport");
  const viewport::View view = ViewOf(*context.viewport);
  const std::optional<cgmath::Point2<float>> projected = view.ProjectPoint(call.GetPoint(0));
  // A point with no projection is an ordinary result and gives null, so scripts must test for it
  // before reading x and y.
  if (!projected) return call.MakeNull();
  const Value items[] = {call.MakeNumber(projected->x), call.MakeNumber(projected->y)};
  return call.MakeArray(items);
}

Value ViewportRay(Call& call) {
  const NativeContext& context = ContextOf(call, "use the viewport");
  const viewport::View view = ViewOf(*context.viewport);
  const auto x = static_cast<float>(call.GetNumber(0));
  const auto y = static_cast<float>(call.GetNumber(1));
  const auto ray = view.PickRay({x, y});
  if (!ray) return call.MakeNull();
  const Value items[] = {call.MakePoint(ray->origin), call.MakePoint(ray->direction)};
  return call.MakeArray(items);
}

// The host's selection holds pairs of plugin id and item id from several plugins' point of view,
// so it is filtered by the caller's own id. With no match the result is an empty array, not null.
Value SelectedItems(Call& call) {
  const NativeContext& context = ContextOf(call, "pick items");
  std::vector<Value> ids;
  for (const auto& [plugin_id, item_id] : *context.selected_items) {
    if (plugin_id == context.record->manifest.id) ids.push_back(call.MakeString(item_id));
  }
  return call.MakeArray(ids);
}

}  // namespace plugins::detail
