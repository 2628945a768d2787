// The view natives: camera checks, the export view's camera, the model's scenes and image export.
#include "engine/ViewNatives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/KernelResult.h"
#include "foundation/files/PathText.h"
#include "model/Model.h"
#include "scripting/CameraArguments.h"
#include "scripting/ScriptException.h"

namespace scripting::detail {
namespace {

// Lets scripts check cameras, change the export camera, edit the scene list and write images.
// Camera arguments come in through ReadCamera and go out through MakeCameraValues, while FromScene
// and ToScene convert to and from the form a scene stores. The export camera lives in the call's
// state, so what SetExportCamera stores is what WriteImage later uses. Scene edits run through
// EditScenes on a copy of the list, which is handed back whole.
constexpr int32_t kLargestImageSide = 8192;

[[noreturn]] void Fail(int kind, const char* message) {
  throw ScriptException(kind, message);
}

camera::Camera FromScene(const model::SceneCamera& scene) {
  return camera::Camera::MakeCamera(scene.eye, scene.target, scene.up, scene.perspective, scene.field_of_view);
}

model::SceneCamera ToScene(const camera::Camera& camera) {
  return {camera.Eye(), camera.Target(), camera.Up(), camera.IsPerspective(), camera.FieldOfView()};
}

// A name from `base`, never empty, and the camera after it.
void ReadScene(const Call& call, size_t base, model::Scene& scene) {
  // Name and camera are both read before the scene is touched, so a bad argument leaves it as it
  // was.
  std::string name = call.GetString(base);
  if (name.empty()) Fail(ScriptException::kRangeError, "Scene names must not be empty");
  const camera::Camera camera = ReadCamera(call, base + 1);
  scene.name = std::move(name);
  scene.camera = ToScene(camera);
}

size_t ReadSceneIndex(const Call& call, size_t index, size_t count) {
  const double number = call.GetNumber(index);
  // The negated comparisons also refuse NaN, which fails every ordering test. With 3 scenes 0, 1
  // and 2 pass, while 1.5, 3 and infinity do not; with no scenes every index is refused. The cast
  // below depends on this range.
  if (!(number >= 0) || number != std::trunc(number) || !(number < static_cast<double>(count))) {
    Fail(ScriptException::kRangeError, "There is no such scene");
  }
  return static_cast<size_t>(number);
}

// Runs an edit of the model's scene list inside the script's operation.
template <typename Edit>
Value EditScenes(Call& call, Edit&& edit) {
  call.CheckWriteAccess();
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    model::Model& model = call.CheckLease().task.model;
    // A copy, so an edit that throws on a bad name or index leaves the model's own list unchanged.
    std::vector<model::Scene> scenes = model.GetScenes();
    edit(scenes);
    Unwrap(model.SetScenes(operation, std::move(scenes)));
    return Value();
  });
}

}  // namespace

Value ValidateCamera(Call& call) {
  ReadCamera(call, 0);
  return {};
}

Value ExportCamera(Call& call) {
  return call.MakeArray(MakeCameraValues(call, call.GetState().export_camera));
}

Value SetExportCamera(Call& call) {
  // When ReadCamera throws, the assignment does not happen and the earlier camera stays.
  call.GetState().export_camera = ReadCamera(call, 0);
  return {};
}

Value Scenes(Call& call) {
  const std::vector<model::Scene>& scenes = call.CheckLease().task.model.GetScenes();
  std::vector<Value> listing;
  listing.reserve(scenes.size());
  for (const model::Scene& scene : scenes) {
    // Each scene becomes one flat array: its name first, then the camera values.
    std::vector<Value> items = {call.MakeString(scene.name)};
    for (const Value& value : MakeCameraValues(call, FromScene(scene.camera))) items.push_back(value);
    listing.push_back(call.MakeArray(items));
  }
  return call.MakeArray(listing);
}

Value AddScene(Call& call) {
  return EditScenes(call, [&](std::vector<model::Scene>& scenes) {
    model::Scene scene;
    ReadScene(call, 0, scene);
    scenes.push_back(std::move(scene));
  });
}

Value SetScene(Call& call) {
  return EditScenes(call, [&](std::vector<model::Scene>& scenes) {
    const size_t index = ReadSceneIndex(call, 0, scenes.size());
    // The scene keeps what else it saved: its hidden layers and section display.
    ReadScene(call, 1, scenes[index]);
  });
}

Value RemoveScene(Call& call) {
  return EditScenes(call, [&](std::vector<model::Scene>& scenes) {
    const size_t index = ReadSceneIndex(call, 0, scenes.size());
    // Later scenes move down by one, so indexes a script still holds for them no longer match.
    scenes.erase(scenes.begin() + static_cast<ptrdiff_t>(index));
  });
}

Value MoveScene(Call& call) {
  return EditScenes(call, [&](std::vector<model::Scene>& scenes) {
    const auto from = static_cast<ptrdiff_t>(ReadSceneIndex(call, 0, scenes.size()));
    const auto to = static_cast<ptrdiff_t>(ReadSceneIndex(call, 1, scenes.size()));
    // The target is the scene's final position, and the scenes between shift by one to fill the
    // gap. In A B C D, moving 0 to 2 gives B C A D; moving 3 to 1 takes the next line and gives A
    // D B C. Equal indexes change nothing.
    if (from < to) std::rotate(scenes.begin() + from, scenes.begin() + from + 1, scenes.begin() + to + 1);
    if (to < from) std::rotate(scenes.begin() + to, scenes.begin() + from, scenes.begin() + from + 1);
  });
}

int32_t ReadImageSide(const Call& call, size_t index) {
  // Fractions are dropped before the range check: 8192.7 passes as 8192, but 0.9 becomes 0 and is
  // refused.
  const double side = std::trunc(call.GetNumber(index));
  if (!(side >= 1 && side <= kLargestImageSide)) {
    // The text spells out the limit, so it must change together with kLargestImageSide.
    Fail(ScriptException::kRangeError, "Image width and height must be between 1 and 8192 pixels");
  }
  return static_cast<int32_t>(side);
}

Value WriteImage(Call& call) {
  const Lease& lease = call.CheckLease();
  const std::string name = call.GetString(0);
  if (auto checked = files::CheckPathText(name); !checked) {
    throw ScriptException(ScriptException::kTypeError, checked.error());
  }
  // Going through char8_t makes the path read the bytes as UTF-8, whatever the platform's narrow
  // encoding is.
  const std::filesystem::path output(std::u8string(name.begin(), name.end()));
  const int32_t width = ReadImageSide(call, 1);
  const int32_t height = ReadImageSide(call, 2);
  // The match is exact: "view.PNG" is refused, and so is a file named just ".png", which has no
  // extension.
  if (output.extension() != ".png") Fail(ScriptException::kRangeError, "Image output must use the .png extension");
  // An empty refusal means writing is allowed; otherwise its text becomes the error message.
  if (!call.GetState().image_write_refusal.empty()) {
    throw ScriptException(ScriptException::kPermissionError, call.GetState().image_write_refusal);
  }
  if (lease.operation_open) Fail(ScriptException::kModelError, "Finish model.operation() before writing an image");
  // The exporter is optional in the lease, so it is tested before the call below.
  if (!lease.image_export) Fail(ScriptException::kModelError, "Image export is not available in this build");
  const auto written = lease.image_export(lease.task.model, call.GetState().export_camera, width, height, output);
  if (!written) throw ScriptException(ScriptException::kModelError, written.error());
  return {};
}

}  // namespace scripting::detail
