// The kinds under which tools are registered: the built-in tools by fixed number, plugin tools above them.
#pragma once

#include <cstdint>

namespace tools {

enum class ToolKind : uint32_t {
  kNone = 0,
  kOrbit = 1,
  kPan = 2,
  kSelect = 3,
  kLine = 4,
  kRectangle = 5,
  kEraser = 6,
  kZoom = 7,
  kExtrude = 8,
  kMeasure = 9,
  kMove = 10,
  kRotate = 11,
  kCircle = 12,
  kScale = 13,
  kFreehand = 14,
  kPaste = 15,
  kOffset = 16,
  kPaint = 17,
  kArc = 18,
  kPolygon = 19,
  kFlip = 20,
  kSweep = 21,
  kChangeAxes = 22,
  kPickMaterial = 23,
  kFillet = 24,
  kChamfer = 25,
  kBevel = 26,
  kDimension = 27,
  kText = 28,
  kUnion = 29,
  kSubtract = 30,
  kIntersect = 31,
  kTrim = 32,
  kSplit = 33,
  kOuterShell = 34,
  kSectionPlane = 35,
  kPositionTexture = 36,
  kSun = 37,
};

// The highest built-in kind; the session numbers plugin tools above it.
inline constexpr ToolKind kLastBuiltinTool = ToolKind::kSun;

}  // namespace tools
