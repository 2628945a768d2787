// The two sample projects the program carries, built from code at build time.
#pragma once

#include <expected>

#include "SampleGeometry.h"
#include "foundation/camera/Camera.h"
#include "model/Model.h"
#include "model/ModelError.h"
#include "model/Scene.h"

namespace application::samples {

std::expected<model::Model, model::ModelError> BuildBirdhouse();
camera::Camera BirdhouseCamera();
std::expected<model::Model, model::ModelError> BuildBookshelf();
camera::Camera BookshelfCamera();

// A scene camera in perspective with z up.
inline model::SceneCamera LookAt(const Point& eye, const Point& target) {
  return {.eye = eye, .target = target, .up = {0, 0, 1}, .perspective = true, .field_of_view = 35};
}

}  // namespace application::samples
