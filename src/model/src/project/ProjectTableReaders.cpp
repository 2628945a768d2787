// Readers of the camera, scene, transition, sun and text-style tables, and the section-plane count.
#include "project/detail/ProjectTableReaders.h"

#include <cmath>
#include <string>

namespace model::project {

namespace {

// Eye, target and up are dereferenced with no null test, so a camera table that lacks one of them
// must be refused before it gets here.
model::SceneCamera ReadSceneCamera(const Camera& camera) {
  return {ToPoint(*camera.eye()), ToPoint(*camera.target()), ToVector(*camera.up()), camera.perspective(),
          camera.field_of_view()};
}

uint64_t CountPlanesOf(const Entities& entities) {
  return entities.section_planes() == nullptr ? 0 : entities.section_planes()->size();
}

}  // namespace

camera::Camera ReadCamera(const Camera& camera) {
  const model::SceneCamera values = ReadSceneCamera(camera);
  return camera::Camera::MakeCamera(values.eye, values.target, values.up, values.perspective, values.field_of_view);
}

model::Scene ReadScene(const Scene& scene) {
  model::Scene result;
  result.name = scene.name()->str();
  result.camera = ReadSceneCamera(*scene.camera());
  return result;
}

model::SceneTransition ReadSceneTransition(const SceneTransition& transition) {
  // A mode other than 1 becomes 0, so a stored 7 reads as 0. A caller that must refuse unknown
  // modes has to test the raw field, as ValidateProject does.
  return {transition.mode() == 1 ? 1u : 0u, transition.glide_time(), transition.pause_time()};
}

model::SunSettings ReadSun(const Sun& sun) {
  model::SunSettings result;
  result.shadows = sun.shadows();
  result.azimuth = sun.azimuth();
  result.elevation = sun.elevation();
  result.real_sun = sun.real_sun();
  result.latitude = sun.latitude();
  result.longitude = sun.longitude();
  result.utc_offset = sun.utc_offset();
  result.year = sun.year();
  result.month = sun.month();
  result.day = sun.day();
  result.hour = sun.hour();
  // The two strings may be absent; the result then keeps the default of model::SunSettings.
  if (sun.location_name() != nullptr) result.location = sun.location_name()->str();
  if (sun.time_zone() != nullptr) result.time_zone = sun.time_zone()->str();
  return result;
}

// Counts a definition's planes once, however often it is placed: 2 in the root and 3 in a
// definition placed ten times give 5. CheckScene takes this total as the exclusive upper bound of
// a scene's plane indices.
uint64_t CountSectionPlanes(const Project& project) {
  uint64_t count = CountPlanesOf(*project.root_entities());
  for (const ComponentDefinition* definition : *project.definitions()) count += CountPlanesOf(*definition->entities());
  return count;
}

model::TextStyle ReadTextStyle(const Text& text) {
  model::TextStyle style;
  style.font = text.font() == nullptr ? std::string() : text.font()->str();
  style.size = text.size();
  style.color = text.color() == nullptr ? model::Color{0.12f, 0.12f, 0.12f, 1.0f} : ToColor(*text.color());
  return style;
}

// The angle is in radians and runs from x towards y. With c at the origin, x = (1,0,0), y =
// (0,1,0) and radius 2, angle 0 gives (2,0,0) and a quarter turn gives (0,2,0). The lengths of x
// and y scale the result too.
cgmath::Point3<double> ArcPoint(const cgmath::Point3<double>& c, const cgmath::Vector3<double>& x,
                                const cgmath::Vector3<double>& y, const Curve& curve, double angle) {
  return c + (x * std::cos(angle) + y * std::sin(angle)) * curve.radius();
}

// Reads t[0] to t[11] with no size test, so the vector must hold at least twelve numbers. The
// first nine are regrouped with a stride of three, while the last three stay together.
cgmath::Affine3<double> ReadTransform(const flatbuffers::Vector<double>& t) {
  return {{t[0], t[3], t[6]}, {t[1], t[4], t[7]}, {t[2], t[5], t[8]}, {t[9], t[10], t[11]}};
}

}  // namespace model::project
