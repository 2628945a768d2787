// Keeping the face under the pointer on the solved input point.
#include "detail/KeptFace.h"

#include <algorithm>
#include <cmath>

#include "detail/InferenceRecord.h"
#include "viewport/View.h"

namespace viewport::detail {

namespace {

bool LiesOnFacePlane(const Candidate& face, const cgmath::Point3<double>& position) {
  if (!face.normal) return false;
  const cgmath::Vector3<double> offset = position - face.position;
  return std::abs(cgmath::Dot(offset, *face.normal)) <= 1e-9 * std::max(1.0, cgmath::Length(offset));
}

bool LiesBehindFace(const ToolView& view, const Candidate& face, const cgmath::Point3<double>& position) {
  // The depth counts even when the projection is not valid.
  const double depth = view.ProjectWithDepth(position).depth;
  const double eye_distance = cgmath::Distance(position, view.GetCamera().Eye());
  return depth > face.viewDepth + 1e-7 * std::max(1.0, eye_distance);
}

}  // namespace

void UpdateKeptFace::operator()(const cgmath::Point3<double>& position) const {
  data_.keptFace.reset();
  if (!face_) return;
  if (!LiesOnFacePlane(*face_, position) && LiesBehindFace(view_, *face_, position)) return;
  data_.keptFace = MakeInferenceRecord(*face_).PayloadAs<InferredFace>();
}

}  // namespace viewport::detail
