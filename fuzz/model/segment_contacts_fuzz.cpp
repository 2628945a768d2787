// Edges drawn nearly along, across, onto and back over earlier ones, at scales up to the coordinate range's edge:
// every commit must leave only finite positions and a model the validator accepts. The input is a list of segments,
// each a mode byte and its operands; most are built from an earlier segment, so that near-parallel and
// near-degenerate pairs are the common case rather than a lucky one.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "FuzzInput.h"
#include "core/detail/ModelState.h"
#include "core/validation/detail/ValidateModel.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/ValueChecks.h"
#include "model/Vertex.h"

namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

constexpr size_t kMaxSegments = 10;

// Operands come from the input.
class ByteReader : public fuzzing::FuzzInput {
 public:
  using FuzzInput::FuzzInput;

  // A length scale from a micrometre to the edge of the coordinate range.
  double Scale() {
    const std::array<double, 8> scales{
        1e-6, 1e-3, 1.0, 10.0, 1e3, 1e6, model::kMaxCoordinate / 4, model::kMaxCoordinate};
    return scales[Below(scales.size())];
  }
  // Zero or a signed 1e-6 to 1e-16, relative to whatever it multiplies.
  double Tiny() {
    const uint8_t b = Byte();
    if (b < 32) return 0.0;
    const double magnitude = std::pow(10.0, -6.0 - static_cast<double>(b % 11));
    return (b & 0x80) != 0 ? -magnitude : magnitude;
  }
  // A coordinate on a grid of eighths from -16 to 16.
  double Grid() { return static_cast<int8_t>(Byte()) / 8.0; }
  Vector GridVector() { return {Grid(), Grid(), Grid()}; }
  Vector TinyVector() { return {Tiny(), Tiny(), Tiny()}; }
};

struct Segment {
  Point start;
  Point end;
};

// A vector across `along`, of unit length when `along` is not zero.
Vector Across(const Vector& along) {
  const Vector axis = std::abs(along.x) < std::abs(along.y) ? Vector{1, 0, 0} : Vector{0, 1, 0};
  const Vector across = cgmath::Cross(along, axis);
  const double length = cgmath::Length(across);
  return length > 0.0 ? across * (1.0 / length) : Vector{0, 0, 1};
}

// The next segment, built as the mode byte says from the segments drawn so far.
Segment NextSegment(ByteReader& in, const std::vector<Segment>& drawn) {
  const uint8_t mode = in.Byte();
  if (drawn.empty() || mode % 4 == 0) {
    const double scale = in.Scale();
    const Point start = cgmath::AsPoint(in.GridVector() * scale);
    return {start, start + in.GridVector() * scale};
  }
  const Segment& earlier = drawn[in.Below(drawn.size())];
  const Vector along = earlier.end - earlier.start;
  const double length = cgmath::Length(along);
  switch (mode % 4) {
    case 1: {
      // From a point on the earlier segment, a hair beside it, along it scaled and tilted by a hair.
      const Point on = earlier.start + along * (in.Byte() / 255.0);
      const Point start = on + Across(along) * (in.Tiny() * length);
      const double factor = static_cast<int8_t>(in.Byte()) / 32.0;
      return {start, start + along * factor + in.TinyVector() * length};
    }
    case 2: {
      // From one of its ends, nearly along it, forwards or back.
      const Point start = in.Flag() ? earlier.end : earlier.start;
      const double factor = static_cast<int8_t>(in.Byte()) / 16.0;
      return {start, start + along * factor + Across(along) * (in.Tiny() * length * std::abs(factor))};
    }
    default: {
      // Back over it, each end moved by a hair.
      return {earlier.end + in.TinyVector() * length, earlier.start + in.TinyVector() * length};
    }
  }
}

[[noreturn]] void Fail(const char* what, double a = 0, double b = 0, double c = 0) {
  std::fprintf(stderr, "%s %g %g %g\n", what, a, b, c);
  std::abort();
}

void CheckModel(const model::Model& model) {
  for (const model::Vertex& vertex : model.GetRootEntities().GetVertices()) {
    const Point p = vertex.GetPosition();
    if (!cgmath::IsFinite(p)) Fail("non-finite vertex position", p.x, p.y, p.z);
  }
  if (const std::optional<model::ModelError> error = model::detail::ValidateModel(*model.GetState(), 1)) {
    Fail(error->message.c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader in({data, size});
  model::ModelBuilder builder;
  auto built = builder.Build();
  if (!built) return 0;
  model::Model& model = *built;
  std::vector<Segment> drawn;
  while (!in.AtEnd() && drawn.size() < kMaxSegments) {
    auto operation = model.BeginOperation("draw");
    if (!operation) return 0;
    // Each operation draws one or more segments; the flag after a segment says whether the next joins it.
    do {
      const Segment segment = NextSegment(in, drawn);
      drawn.push_back(segment);
      const model::FaceFill fill{.fill = in.Flag(), .accept = {}, .fill_from_existing = in.Flag()};
      // A refusal (out of the range, no length) changes nothing; the next segment goes on.
      (void)model.GetRootEntities().AddEdge(*operation, segment.start, segment.end, std::nullopt, fill);
    } while (!in.AtEnd() && drawn.size() < kMaxSegments && in.Flag());
    if (!operation->Commit()) Fail("commit refused");
    CheckModel(model);
  }
  return 0;
}
