// Whether a point lies on a segment within a nanometre: the rule by which the edges a drawn polyline left in its
// context are told from the rest, shared by the kernel's report of a drawing and the callers that search for them.
#pragma once

#include "foundation/cgmath/BBox3.h"
#include "foundation/cgmath/Point.h"

namespace model {

// Whether `point` lies on the segment from `a` to `b`, ends included, within a nanometre; a segment of length zero
// holds no point.
bool OnSegment(const cgmath::Point3<double>& point, const cgmath::Point3<double>& a, const cgmath::Point3<double>& b);

// A box holding every point OnSegment accepts for the segment from `a` to `b`.
cgmath::BBox3<double> ReachOfSegment(const cgmath::Point3<double>& a, const cgmath::Point3<double>& b);

}  // namespace model
