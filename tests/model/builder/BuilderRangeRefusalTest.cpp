// What a model built from a file says when something lies beyond the coordinate range: what it is and where it must
// lie, as the kernel's own creators say it, never a record's number; at the edge of the range it builds.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "model/ComponentDefinition.h"
#include "model/ModelBuilder.h"
#include "model/ValueChecks.h"

namespace model {
namespace {

// Each row adds one kind of geometry placed by a single coordinate x, and the loop drives it first
// at kMaxCoordinate and then beyond. The add steps are not asked for a result here; the outcome is
// read from Build, which must succeed at the edge and otherwise refuse with the range message made
// from the row's own name. Each attempt gets a new builder, so one refusal cannot carry over into
// the next.
TEST(BuilderRangeRefusal, NamesWhatLiesBeyondTheRange) {
  struct Row {
    const char* what;
    std::function<void(ModelBuilder&, double)> add;
  };
  const TextStyle style{"Sans", 12, {}};
  const Row rows[] = {
      {"vertex positions",
       [](ModelBuilder& b, double x) {
         b.AddVertex(b.RootEntities(), {x, 0, 0});
       }},
      {"guide position",
       [](ModelBuilder& b, double x) {
         b.AddGuide(b.RootEntities(), {0, x, 0}, {1, 0, 0}, false);
       }},
      {"text point and leader",
       [&](ModelBuilder& b, double x) {
         b.AddText(b.RootEntities(), "label", {0, 0, x}, {0, 0, 1}, std::nullopt, false, style);
       }},
      {"screen text position",
       [&](ModelBuilder& b, double x) {
         b.AddText(b.RootEntities(), "label", {0, 0, 0}, {0, 0, 0}, cgmath::Point2<double>{x, 0}, false, style);
       }},
      {"dimension points and offset",
       [](ModelBuilder& b, double x) {
         // At the edge the first point lies one unit inside and the second exactly on the limit,
         // so the second point tests that the bound is inclusive.
         b.AddLinearDimension(b.RootEntities(), {x - 1, 0, 0}, {x, 0, 0}, {0, 1, 0}, "", false);
       }},
      {"section plane point",
       [](ModelBuilder& b, double x) {
         b.AddSectionPlane(b.RootEntities(), {0, 0, x}, {0, 0, 1}, "a", "a", false, false);
       }},
      {"component placement",
       [](ModelBuilder& b, double x) {
         // The definition stays empty, so the translation of the placement is the one value out of
         // range.
         const ComponentDefinition definition = b.AddComponentDefinition("part");
         b.AddComponentInstance(b.RootEntities(), "", definition, cgmath::Affine3<double>::Translation({x, 0, 0}),
                                std::nullopt, false);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ModelBuilder at_edge;
    row.add(at_edge, kMaxCoordinate);
    const auto built = at_edge.Build();
    EXPECT_TRUE(built.has_value()) << built.error().message;
    // nextafter gives the smallest double above the limit, which shows that the check has no
    // tolerance.
    for (const double beyond : {std::nextafter(kMaxCoordinate, 2 * kMaxCoordinate), 1.5e5, 1e300}) {
      SCOPED_TRACE(beyond);
      ModelBuilder builder;
      row.add(builder, beyond);
      const auto refused = builder.Build();
      ASSERT_FALSE(refused.has_value());
      EXPECT_EQ(refused.error().message, CoordinateRangeMessage(row.what));
    }
  }
}

}  // namespace
}  // namespace model
