/*
 * Builds two materials with the model builder, one with a texture, a finish and a map and one with
 * a colour alone, and compares what MakeSurfaceMaterial makes of each.
 */
#include <gtest/gtest.h>

#include "drawing/scene/SurfaceMaterial.h"
#include "model/ModelBuilder.h"

namespace {

TEST(SceneSurfaceMaterialTest, SharesTheMaterialsImagesAndFillsMapSlotsByKind) {
  model::ModelBuilder builder;
  const model::Material material =
      builder.AddMaterial("stone", {1, 1, 1, 1}, model::ImageTexture{{9, 8, 7}, 0.25, 4.0});
  ASSERT_TRUE(builder.SetMaterialFinish(material, 0.75, 0.125).has_value());
  // The kind is given by number here and read back below as kNormal; the other three slots must
  // stay null.
  ASSERT_TRUE(builder.SetMaterialMap(material, 2, std::vector<uint8_t>{1, 2}).has_value());
  const model::Material bare = builder.AddMaterial("bare", {1, 1, 1, 1});

  const drawing::SurfaceMaterial surface = drawing::MakeSurfaceMaterial(material);
  // The very objects the model holds, so that the renderer's caches key on them.
  EXPECT_EQ(surface.texture, material.GetTexture());
  // 0.25 and 4.0, like the finish values below, are exact in binary, so they can be compared
  // without a tolerance.
  EXPECT_EQ(surface.texture_size, (model::TextureSize{0.25, 4.0}));
  EXPECT_EQ(surface.metallic, 0.75f);
  EXPECT_EQ(surface.roughness, 0.125f);
  EXPECT_EQ(surface.maps[0], nullptr);
  EXPECT_EQ(surface.maps[1], nullptr);
  EXPECT_EQ(surface.maps[2], material.GetMap(model::MaterialMapKind::kNormal));
  // Two null pointers would also pass the comparison above, so this shows that the map is really
  // there.
  ASSERT_NE(surface.maps[2], nullptr);
  EXPECT_EQ(surface.maps[3], nullptr);

  const drawing::SurfaceMaterial plain = drawing::MakeSurfaceMaterial(bare);
  EXPECT_EQ(plain.texture, nullptr);
  EXPECT_EQ(plain.texture_size, (model::TextureSize{1.0, 1.0}));
  EXPECT_EQ(plain.roughness, 0.7f);
}

}  // namespace
