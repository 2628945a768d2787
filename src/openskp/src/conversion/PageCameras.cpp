// The saved views of a file as cameras and scenes.
#include "conversion/detail/PageCameras.h"

#include <cmath>
#include <numbers>

#include "conversion/detail/Inches.h"
#include "model/ValueChecks.h"
#include "openskp/ImportSkpFile.h"

namespace openskp {
namespace {

// Relative to both lengths, so it bounds the sine of the angle between sight and up, whatever
// their scale.
constexpr double kParallelTolerance = 1e-9;

using Vec = std::array<double, 3>;

Vec Minus(const Vec& a, const Vec& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec Times(const Vec& a, double factor) {
  return {a[0] * factor, a[1] * factor, a[2] * factor};
}
Vec CrossProduct(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Length(const Vec& a) {
  return std::hypot(a[0], a[1], a[2]);
}
bool AllFinite(const Vec& a) {
  return std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]);
}
bool UsableLength(double length) {
  return std::isfinite(length) && length > 0.0;
}

}  // namespace

// Gives none unless the view has a usable direction, up vector and field of view. Eye, target and
// height become metres; up is only a direction and keeps its stored length.
std::optional<SkpCamera> MakeSkpPageCamera(const SkpScene& page) {
  const RawCamera& camera = page.camera;
  if (!camera.eye || !camera.target || !camera.up) return std::nullopt;
  if (!AllFinite(*camera.eye) || !AllFinite(*camera.target) || !AllFinite(*camera.up)) return std::nullopt;
  // Checked for parallel views as well, since PlacedEye divides by the tangent of half this angle.
  if (!std::isfinite(camera.fov) || camera.fov <= 0.0 || camera.fov >= 180.0) return std::nullopt;
  const Vec eye = Times(*camera.eye, kMetresPerInch), target = Times(*camera.target, kMetresPerInch);
  const Vec sight = Minus(target, eye);
  const double sight_length = Length(sight), up_length = Length(*camera.up);
  if (!UsableLength(sight_length) || !UsableLength(up_length)) return std::nullopt;
  // The cross product's length is both lengths times the sine of the angle, so an up vector along
  // the sight line fails. Written as a negated "greater than", the test also refuses NaN, which an
  // overflow could produce.
  if (!(Length(CrossProduct(sight, *camera.up)) > kParallelTolerance * sight_length * up_length)) return std::nullopt;
  const double height = camera.ortho_height * kMetresPerInch;
  // The height matters to parallel views alone; a perspective one passes with any value and gets 0
  // below.
  if (camera.orthographic && !UsableLength(height)) return std::nullopt;
  return SkpCamera{.eye = eye,
                   .target = target,
                   .up = *camera.up,
                   .perspective = !camera.orthographic,
                   .fieldOfView = camera.fov,
                   .orthographicHeight = camera.orthographic ? height : 0.0};
}

// For a parallel view, moves the eye along its sight line to where a perspective view with the
// same field of view would span orthographicHeight at the target. The eye and target must differ,
// as MakeSkpPageCamera ensures.
std::array<double, 3> PlacedEye(const SkpCamera& camera) {
  if (camera.perspective) return camera.eye;
  // Dividing by 360 rather than 180 halves the angle while turning it into radians. A height of 2
  // m at 90 degrees gives 1 / tan(45°), so 1 m from the target.
  const double distance = camera.orthographicHeight * 0.5 / std::tan(camera.fieldOfView * std::numbers::pi / 360.0);
  const Vec sight = Minus(camera.target, camera.eye);
  return Minus(camera.target, Times(sight, distance / Length(sight)));
}

ViewCameraValues SkpCameraToViewCamera(const SkpCamera& camera) {
  const Vec eye = PlacedEye(camera);
  return {.eye = {eye[0], eye[1], eye[2]},
          .target = {camera.target[0], camera.target[1], camera.target[2]},
          .up = {camera.up[0], camera.up[1], camera.up[2]},
          .perspective = camera.perspective,
          .field_of_view = camera.fieldOfView};
}

// The scenes and pages of the result run in parallel, entry for entry. Pages are pointers into the
// argument, so that vector must outlive the result and stay unchanged in size.
SkpScenes MakeSkpScenes(const std::vector<SkpScene>& pages) {
  SkpScenes result;
  for (const SkpScene& page : pages) {
    // Numbered by the scenes kept so far: an unnamed page after one kept and one refused page
    // becomes "Scene 2".
    const std::string name =
        page.name.empty() ? "Scene " + std::to_string(result.scenes.size() + 1) : RepairUtf8(page.name);
    const auto camera = MakeSkpPageCamera(page);
    if (!camera) {
      ++result.without_camera;
      continue;
    }
    const ViewCameraValues view = SkpCameraToViewCamera(*camera);
    model::Scene scene{.name = name,
                       .camera = {.eye = view.eye,
                                  .target = view.target,
                                  .up = view.up,
                                  .perspective = view.perspective,
                                  .field_of_view = view.field_of_view},
                       .hidden_layers = std::vector<model::EntityId>{}};
    // A camera that converts can still break the model's own rules; such a page is counted with
    // those that had none.
    if (!model::IsValidSceneCamera(scene)) {
      ++result.without_camera;
      continue;
    }
    result.scenes.push_back(std::move(scene));
    result.pages.push_back(&page);
  }
  return result;
}

}  // namespace openskp
