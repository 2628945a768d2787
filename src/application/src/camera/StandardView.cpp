// The standard views: a direction from the target towards the eye and an up vector for each.
#include "application/camera/StandardView.h"

#include <cmath>

namespace application {
namespace {

using Vector = cgmath::Vector3<double>;

struct ViewDirection {
  Vector towards_eye;
  Vector up;
};

ViewDirection DirectionOf(StandardView view) {
  constexpr Vector kZ{0, 0, 1};
  constexpr Vector kY{0, 1, 0};
  switch (view) {
    case StandardView::kTop:
      return {{0, 0, 1}, kY};
    case StandardView::kBottom:
      return {{0, 0, -1}, kY};
    case StandardView::kFront:
      return {{0, -1, 0}, kZ};
    case StandardView::kBack:
      return {{0, 1, 0}, kZ};
    case StandardView::kLeft:
      return {{-1, 0, 0}, kZ};
    case StandardView::kRight:
      return {{1, 0, 0}, kZ};
    case StandardView::kIso:
      break;
  }
  // From the front right, above: the unit vector (1, -1, 1) / sqrt(3) as it was first stored.
  return {{0.5773502691896258, -0.5773502691896258, 0.5773502691896257}, kZ};
}

}  // namespace

void SetStandardView(camera::Camera& camera, StandardView view) {
  const double distance = cgmath::Distance(camera.Eye(), camera.Target());
  if (distance == 0 || !std::isfinite(distance)) return;
  const ViewDirection direction = DirectionOf(view);
  camera.SetEyeTargetUp(camera.Target() + direction.towards_eye * distance, camera.Target(), direction.up);
}

}  // namespace application
