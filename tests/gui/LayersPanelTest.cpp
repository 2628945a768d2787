/*
 * Checks how the layers panel's state follows the model from call to call. One ImLayers object and
 * one open flag run through the whole test, so each step starts from what the previous one left.
 */
#include <gtest/gtest.h>

#include <span>
#include <utility>
#include <vector>

#include "application/presentation/ModelLists.h"
#include "detail/LayersPanel.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"

namespace gui::detail {
namespace {

std::vector<application::LayerPresentation> TwoLayers(model::Model& model) {
  model::ModelBuilder builder;
  builder.AddLayer("walls", {.red = 1.0f}, true);
  builder.AddLayer("roof", {.blue = 1.0f}, false);
  auto built = builder.Build();
  EXPECT_TRUE(built.has_value());
  model = std::move(*built);
  return application::DescribeLayers(model);
}

TEST(LayersPanelTest, AnotherModelWithLayersOpensThePanelAndADeletedLayerIsNoLongerSelected) {
  model::Model model;
  const std::vector<application::LayerPresentation> rows = TwoLayers(model);
  ASSERT_EQ(rows.size(), 2u);
  ImLayers layers;
  bool open = false;
  layers.Follow(1, {}, open);
  EXPECT_FALSE(open) << "a model without layers leaves the panel closed";
  layers.Follow(1, rows, open);
  EXPECT_FALSE(open) << "a layer added to the same model";
  // The number identifies the model. Going from no rows to two under 1 changed nothing, while the
  // same rows under 2 open the panel.
  layers.Follow(2, rows, open);
  EXPECT_TRUE(open);

  layers.Select(rows[1].layer);
  layers.Follow(2, rows, open);
  EXPECT_EQ(layers.Selected(), rows[1].layer);
  // Keeps the walls row alone, so the selected roof is gone although the model is still 2.
  layers.Follow(2, std::span(rows).first(1), open);
  EXPECT_EQ(layers.Selected(), std::nullopt) << "deleted";

  layers.Select(rows[0].layer);
  // The flag is still true from model 2 and has to be cleared for the next check to mean anything.
  open = false;
  layers.Follow(3, {}, open);
  EXPECT_FALSE(open);
  EXPECT_EQ(layers.Selected(), std::nullopt) << "another model";
}

}  // namespace
}  // namespace gui::detail
