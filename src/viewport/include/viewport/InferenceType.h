// The kinds of inference a snapped input point can carry; tools compare them as plain numbers.
#pragma once

#include <cstdint>

namespace viewport {

// The numbers are fixed: tools and the solver store and compare them.
enum class InferenceType : int32_t {
  Origin = 1,
  ComponentOrigin = 2,
  Endpoint = 3,
  Intersection = 4,
  Midpoint = 5,
  ArcMidpoint = 6,
  OnEdge = 7,
  OnFace = 8,
  Center = 9,
  GuidePoint = 10,
  OnLine = 11,
  OnSection = 12,
  IntersectionWithHiddenSection = 13,
  OnRedAxis = 14,
  OnGreenAxis = 15,
  OnBlueAxis = 16,
  FromPoint = 17,
  ThroughPoint = 18,
  Parallel = 19,
  ExtendEdge = 20,
  Perpendicular = 21,
  PerpendicularToEdge = 22,
  PerpendicularToFace = 23,
  TangentAtVertex = 24,
  Square = 25,
  GoldenSection = 26,
  HalfCircle = 27,
  QuarterCircle = 28,
  ThreeQuarterCircle = 29,
  ArcSideAndCenter = 30,
  CirclePolygonCenter = 31,
  Free = 32,
  EqualCornerDistance = 33,
  TangentToBothEdges = 34,
  Snap = 35,
};

}  // namespace viewport
