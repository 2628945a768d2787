// Tests of a new model state's initial values, serials and capacity hints.
#include <gtest/gtest.h>

#include "core/detail/ModelState.h"

namespace model::detail {
namespace {

// Checks the values a model state starts with, that each new state takes the next serial, and that
// capacity hints reserve room without adding content. A new state already has one live context,
// the root, and its settings are fixed defaults, so changing a default means changing the
// expectations here.
TEST(ModelState, NewStateHoldsTheDefaults) {
  const ModelState state;
  ASSERT_EQ(state.contexts.size(), 1u);
  EXPECT_TRUE(state.contexts[0].live);
  EXPECT_EQ(state.contexts[0], ContextContents{});
  EXPECT_EQ(state.entities.Count(), 0u);
  EXPECT_TRUE(state.owner_contexts.empty());
  EXPECT_TRUE(state.definitions.empty() && state.materials.empty() && state.layers.empty());
  EXPECT_EQ(state.revision, 0u);
  EXPECT_EQ(state.edit_stamp, 0u);
  EXPECT_TRUE(state.scenes.empty());
  EXPECT_TRUE(state.document_data.empty());
  EXPECT_TRUE(state.plugin_data_tally.empty());
  EXPECT_TRUE(state.element_bounds.Size() == 0 && state.context_derived.empty() && state.face_indices.empty());

  EXPECT_EQ(state.units, (units::UnitSettings{4, 3, true}));
  EXPECT_EQ(state.scene_transition, (SceneTransition{0, 1.0, 1.0}));

  const SunSettings& sun = state.sun;
  EXPECT_FALSE(sun.shadows);
  EXPECT_FALSE(sun.real_sun);
  EXPECT_EQ(sun.azimuth, 215.0);
  EXPECT_EQ(sun.elevation, 40.0);
  EXPECT_EQ(sun.latitude, 50.85);
  EXPECT_EQ(sun.longitude, 4.35);
  EXPECT_EQ(sun.location, "Brussels, Belgium");
  EXPECT_EQ(sun.time_zone, "Europe/Brussels");
  EXPECT_EQ(sun.utc_offset, 2.0);
  EXPECT_EQ(sun.year, 2026);
  EXPECT_EQ(sun.month, 6);
  EXPECT_EQ(sun.day, 21);
  EXPECT_EQ(sun.hour, 15.0);
  EXPECT_TRUE(sun.IsValid());

  EXPECT_TRUE(state.query_indices.per_context.empty());
  EXPECT_EQ(state.query_indices.instances_generation, 1u);
  EXPECT_FALSE(state.query_indices.instances_valid);
}

TEST(ModelState, SerialsRiseByOnePerState) {
  const auto first = std::make_unique<ModelState>();
  const auto second = std::make_unique<ModelState>();
  // Compares the two serials with each other and not with fixed numbers, as other tests in the
  // process may have made states before. Nothing may create a state between the two.
  EXPECT_EQ(second->serial, first->serial + 1);
}

TEST(ModelState, MakeModelStateReservesFromTheHints) {
  const ContextCapacity root{
      .vertices = 10, .edges = 20, .curves = 3, .edge_uses = 40, .loops = 5, .faces = 6, .instances = 7, .groups = 8};
  const auto state = MakeModelState(2, 100, 50, 2000, root);
  EXPECT_EQ(state->units.lengthUnit, 2u);
  EXPECT_EQ(state->units.decimals, 3u);
  // The hints add up to 100 + 50 + 2000 = 2150 records. Needing three chunks means that one holds
  // at least 717 and fewer than 1075 records, so a different chunk size may call for another
  // number here.
  EXPECT_GE(state->entities.ChunkCapacity(), 3u);  // 2150 records need three chunks
  EXPECT_EQ(state->entities.Count(), 0u);
  // The root hints only size the existing context; they add neither a context nor a record.
  EXPECT_EQ(state->contexts.size(), 1u);
}

}  // namespace
}  // namespace model::detail
