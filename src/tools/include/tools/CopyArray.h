// How the move, rotate and scale tools lay out an array of copies after a copy gesture: how many, whether the
// gesture repeats or is divided among them, and how each copy is scaled; the grammar of the text the user types for
// it ('x5', '/5', 'x5 80%', '80%') and the line the measurement box shows while it is typed. Also the UTF-8 editing
// of the text and section-plane tools' typed labels.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"

namespace tools {

inline constexpr uint64_t kMaxCopyCount = 1000;

struct CopyArray {
  uint64_t count = 1;
  // False: copy k gets k times the gesture. True: the gesture is shared out and the last copy gets all of it.
  bool divide = false;
  // Repeating, each copy is this times the size of the one before; dividing, the size of the last copy.
  double scale = 1.0;

  friend bool operator==(const CopyArray&, const CopyArray&) = default;

  // The multiple of the gesture (a distance, an angle) that copy k, 1 to count, receives.
  double Fraction(uint64_t k) const;
  double ScaleAt(uint64_t k) const;
  // The spacing multiple of copy k when the copies shrink or grow: each gap is `scale` times the one before.
  double OffsetAt(uint64_t k) const;
};

// '*', '/' or 'x': the characters that start or end a typed count.
bool IsCountOperator(uint32_t c);
// Whether typed text asks for an array rather than the tool's own value (a distance or an angle).
bool IsArrayInput(std::string_view text);
// `current` with what the text names replaced, or the message saying what is wrong.
std::expected<CopyArray, std::string> ParseArrayInput(const CopyArray& current, std::string_view text);
// The measurement box's line for the typed text ("→ 5 copies"), or a short phrase naming the faulty part.
std::expected<std::string, std::string> DescribeArrayInput(const CopyArray& current, std::string_view text);

// Scales by `factor` while `point` stays where it is.
cgmath::Affine3<double> ScaleAboutPoint(const cgmath::Point3<double>& point, double factor);

void RemoveLastCodePoint(std::string& text);

}  // namespace tools
