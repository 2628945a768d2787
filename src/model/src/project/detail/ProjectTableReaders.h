// Turns the small tables of a verified project buffer into model values, with the defaults the format declares, so
// that validation and decoding see the same values.
#pragma once

#include <cstdint>

#include "foundation/camera/Camera.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "model/Color.h"
#include "model/Scene.h"
#include "model/SceneTransition.h"
#include "model/SunSettings.h"
#include "model/TextStyle.h"
#include "project/detail/ProjectFile_generated.h"

namespace model::project {

// The readers take tables the verifier has accepted: required fields are read without testing for them.
camera::Camera ReadCamera(const Camera& camera);
// Name and camera only; the saved layer and section states are left for the decoder.
model::Scene ReadScene(const Scene& scene);
// Mode 1 only when 1 is stored; any other value reads as 0.
model::SceneTransition ReadSceneTransition(const SceneTransition& transition);
model::SunSettings ReadSun(const Sun& sun);
// The section planes of the root contents and of every definition: the size of the project-wide numbering.
uint64_t CountSectionPlanes(const Project& project);
model::TextStyle ReadTextStyle(const Text& text);
// c + r (cos a x + sin a y), with r the curve's radius; `y` is the caller's normal cross x.
cgmath::Point3<double> ArcPoint(const cgmath::Point3<double>& c, const cgmath::Vector3<double>& x,
                                const cgmath::Vector3<double>& y, const Curve& curve, double angle);

inline cgmath::Point3<double> ToPoint(const Vec3& v) {
  return {v.x(), v.y(), v.z()};
}
inline cgmath::Vector3<double> ToVector(const Vec3& v) {
  return {v.x(), v.y(), v.z()};
}
inline model::Color ToColor(const Color& c) {
  return {c.r(), c.g(), c.b(), c.a()};
}
// The stored transform holds the linear part row by row, then the translation; the affine keeps columns.
// `values` holds at least 12 numbers.
cgmath::Affine3<double> ReadTransform(const flatbuffers::Vector<double>& values);

}  // namespace model::project
