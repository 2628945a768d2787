// Tests of material reads and edits, and of the model's material list: creating, listing and removing unused ones.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "EditTestSupport.h"
#include "HandleExpectations.h"
#include "PropertyTestModel.h"
#include "ValidModel.h"
#include "core/validation/detail/PropertyValues.h"

namespace model::test {
namespace {

using MaterialEdit = std::function<std::expected<void, ModelError>(const Material&, const ModelOperation&)>;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The content is the same filler byte throughout, so two results are equal exactly when their
// counts are. The setters accept it, so these tests need no real image data.
std::vector<uint8_t> Bytes(uint64_t count) {
  return std::vector<uint8_t>(count, 7);
}

// The repeat defaults to 1 by 1, a valid size, so a row that passes only a byte count can be
// refused for its image alone.
ImageTexture Texture(uint64_t bytes, double width = 1.0, double height = 1.0) {
  return {Bytes(bytes), width, height};
}

// The colour is captured by value, so the returned edit can sit in a table after the argument is
// gone and be run several times on different materials. The factories below work the same way.
MaterialEdit ColorEdit(Color color) {
  return [=](const Material& m, const ModelOperation& op) { return m.SetColor(op, color); };
}
MaterialEdit TextureEdit(std::optional<ImageTexture> texture) {
  return [=](const Material& m, const ModelOperation& op) { return m.SetTexture(op, texture); };
}
MaterialEdit FinishEdit(MaterialFinish finish) {
  return [=](const Material& m, const ModelOperation& op) { return m.SetFinish(op, finish); };
}
// An absent image and an empty one are different requests: std::nullopt clears the slot and
// succeeds even when it holds nothing, while a present vector of zero bytes is refused as an
// invalid image.
MaterialEdit MapEdit(uint32_t kind, std::optional<std::vector<uint8_t>> image) {
  return [=](const Material& m, const ModelOperation& op) { return m.SetMap(op, kind, image); };
}
MaterialEdit NameEdit(std::string name) {
  return [=](const Material& m, const ModelOperation& op) { return m.SetName(op, name); };
}

TEST(MaterialEditTest, RefusedValuesLeaveTheModelAsItWas) {
  PropertyTestModel fixture = MakePropertyTestModel();
  // One byte over the limit is the smallest size that must be refused. The limit itself is stored
  // successfully in EditsStoreBoundaryValuesAndUndoRestoresThem, so the two tests together pin the
  // bound as inclusive.
  const uint64_t too_large = detail::kMaxMaterialImageBytes + 1;
  struct Row {
    const char* name;
    MaterialEdit edit;
    const char* message;
  };
  // Each row breaks a value on an otherwise valid argument, except the unknown map kind: kind 4
  // comes with an empty image as well, and the message shows that the kind is checked first.
  const std::vector<Row> rows = {
      {"a channel above 1", ColorEdit({1.0000001f, 0, 0, 1}), "material color must be finite and normalized"},
      {"a negative channel", ColorEdit({0, -0.25f, 0, 1}), "material color must be finite and normalized"},
      {"a NaN alpha", ColorEdit({0, 0, 0, kNaNChannel}), "material color must be finite and normalized"},
      {"an empty texture image", TextureEdit(Texture(0)), "invalid material texture"},
      {"a texture image above 32 MiB", TextureEdit(Texture(too_large)), "invalid material texture"},
      {"a zero repeat width", TextureEdit(Texture(4, 0.0)), "invalid material texture"},
      {"a negative repeat height", TextureEdit(Texture(4, 1.0, -1.0)), "invalid material texture"},
      {"an infinite repeat", TextureEdit(Texture(4, kInfinity)), "invalid material texture"},
      {"a NaN repeat", TextureEdit(Texture(4, 1.0, std::nan(""))), "invalid material texture"},
      {"metallic above 1", FinishEdit({1.5, 0.5}), "material metallic and roughness must be 0 to 1"},
      {"NaN roughness", FinishEdit({0.5, std::nan("")}), "material metallic and roughness must be 0 to 1"},
      {"an unknown map kind, before its image", MapEdit(4, Bytes(0)), "unknown material map"},
      {"an empty map image", MapEdit(0, Bytes(0)), "invalid material map image"},
      {"a map image above 32 MiB", MapEdit(3, Bytes(too_large)), "invalid material map image"},
  };
  // A texture and a map are set first, so a refusal can be seen to keep them.
  fixture.Commit([&](const ModelOperation& op) {
    ASSERT_TRUE(fixture.red.SetTexture(op, Texture(3)).has_value());
    ASSERT_TRUE(fixture.red.SetMap(op, 0, Bytes(2)).has_value());
  });
  auto operation = fixture.model.BeginOperation("Refused");
  ASSERT_TRUE(operation.has_value());
  // Taken after the setup commit and after the operation is open, so a difference found in the
  // loop can come only from a refused edit. The rows share this one snapshot, because a refusal
  // must leave nothing behind for the next row.
  const StateSnapshot before = Snapshot(fixture.State());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ExpectError(row.edit(fixture.red, *operation), ModelError::kInvalidState, row.message);
    EXPECT_EQ(FirstDifference(before, Snapshot(fixture.State())), "");
  }
  EXPECT_FALSE(operation->HasChanges());
}

TEST(MaterialEditTest, TheOperationIsCheckedBeforeTheMaterialAndTheMaterialBeforeTheValue) {
  PropertyTestModel fixture = MakePropertyTestModel();
  Model other;
  auto foreign_operation = other.BeginOperation("Elsewhere");
  ASSERT_TRUE(foreign_operation.has_value());
  // This operation names the right model but carries id 0, while foreign_operation is active but
  // belongs to another model. Both must give the same refusal.
  const ModelOperation inactive(fixture.model.GetState(), 0);
  // Erasing blue leaves fixture.blue as a handle whose record is gone, which the material check
  // below must catch.
  fixture.Commit([&](const ModelOperation& op) { ASSERT_TRUE(fixture.model.EraseMaterial(op, fixture.blue)); });

  // Four of these edits carry a value that is refused on its own: a channel of 2, an empty
  // texture, a finish of 2 and map kind 4. Getting an operation or material message for them
  // proves that the value was not reached. The name and the cleared map are valid, and must still
  // fail for a bad operation or material.
  const std::vector<MaterialEdit> edits = {NameEdit("x"),      ColorEdit({2, 0, 0, 1}), TextureEdit(Texture(0)),
                                           FinishEdit({2, 2}), MapEdit(4, Bytes(0)),    MapEdit(1, std::nullopt)};
  auto operation = fixture.model.BeginOperation("Refused");
  ASSERT_TRUE(operation.has_value());
  for (size_t i = 0; i < edits.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectError(edits[i](fixture.red, *foreign_operation), ModelError::kInvalidState, "invalid material operation");
    ExpectError(edits[i](fixture.red, inactive), ModelError::kInvalidState, "invalid material operation");
    // The operation is good from here on, so the refusal is about the material, with the code for
    // an invalid entity and not for an invalid state.
    ExpectError(edits[i](fixture.blue, *operation), ModelError::kInvalidEntity, "invalid material");
    // A handle whose id names a record of another kind is no material either.
    ExpectError(edits[i](Material(fixture.model.GetState(), fixture.face.GetId()), *operation),
                ModelError::kInvalidEntity, "invalid material");
  }
  EXPECT_FALSE(operation->HasChanges());
}

TEST(MaterialEditTest, StoringTheHeldValueWritesNothing) {
  PropertyTestModel fixture = MakePropertyTestModel();
  fixture.Commit([&](const ModelOperation& op) {
    // Red gets a texture and a map of its own here, so the rows for them compare against equal
    // content in a freshly built vector, not against the same object.
    ASSERT_TRUE(fixture.red.SetTexture(op, Texture(5, 2.0, 3.0)).has_value());
    ASSERT_TRUE(fixture.red.SetMap(op, 2, Bytes(4)).has_value());
  });
  // The name, colour and finish are those the fixture gives to red, and the texture and map are
  // those committed above. A finish of 0.0 and 0.7 is therefore the starting finish, on which the
  // physically based test also relies.
  const std::vector<std::pair<const char*, MaterialEdit>> rows = {
      {"the same name", NameEdit("Red")},
      {"the same colour", ColorEdit({1, 0, 0, 1})},
      {"an equal texture", TextureEdit(Texture(5, 2.0, 3.0))},
      {"the same finish", FinishEdit({0.0, 0.7})},
      {"an equal map", MapEdit(2, Bytes(4))},
      {"no map in an empty slot", MapEdit(1, std::nullopt)},
  };
  auto operation = fixture.model.BeginOperation("Unchanged");
  ASSERT_TRUE(operation.has_value());
  for (const auto& [name, edit] : rows) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(edit(fixture.red, *operation).has_value());
    // The recorded changes are checked after each row, so a failure is reported under the name of
    // the edit that wrote something.
    EXPECT_TRUE(fixture.State().history.active->changes.IsEmpty());
  }
  // Blue is used because red holds a texture by now, and clearing that one would be a real change.
  ASSERT_TRUE(TextureEdit(std::nullopt)(fixture.blue, *operation).has_value());
  EXPECT_TRUE(fixture.State().history.active->changes.IsEmpty()) << "no texture on a material without one";
  EXPECT_FALSE(operation->HasChanges());
}

TEST(MaterialEditTest, EditsStoreBoundaryValuesAndUndoRestoresThem) {
  PropertyTestModel fixture = MakePropertyTestModel();
  const Material& material = fixture.red;
  EXPECT_FALSE(material.HasPbrProperties());
  // Kept so that the last undo can be compared with the texture handle read before the edits.
  const std::shared_ptr<const ImageTexture> no_texture = material.GetTexture();
  // In float comparison -0.0f equals 0, so it lies within 0 to 1 and is accepted, unlike the
  // -0.25f of the refusal table.
  const float negative_zero = -0.0f;
  // The smallest positive double. A repeat size must be above zero, and this is as close to zero
  // as an accepted one can come.
  const double subnormal = std::numeric_limits<double>::denorm_min();

  fixture.Commit([&](const ModelOperation& op) {
    ASSERT_TRUE(material.SetName(op, "").has_value());
    ASSERT_TRUE(material.SetColor(op, {0, 1, negative_zero, 0}).has_value());
    // The image has exactly the largest allowed size, and its width must come back unchanged and
    // not rounded to zero.
    ASSERT_TRUE(material.SetTexture(op, Texture(detail::kMaxMaterialImageBytes, subnormal, 2.5)).has_value());
    ASSERT_TRUE(material.SetFinish(op, {1.0, 0.5}).has_value());
    // Kind 3 is the slot that is read back below as MaterialMapKind::kOpacity.
    ASSERT_TRUE(material.SetMap(op, 3, Bytes(detail::kMaxMaterialImageBytes)).has_value());
  });
  EXPECT_EQ(material.GetName(), "");
  EXPECT_EQ(material.GetColor(), (Color{0, 1, 0, 0}));
  ASSERT_TRUE(material.HasTexture());
  const std::optional<ImageTexture> copy = material.GetTextureCopy();
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(copy->image.size(), detail::kMaxMaterialImageBytes);
  EXPECT_EQ(copy->width, subnormal);
  EXPECT_EQ(copy->height, 2.5);
  EXPECT_EQ(material.GetFinish(), (MaterialFinish{1.0, 0.5}));
  EXPECT_TRUE(material.HasMap(MaterialMapKind::kOpacity));
  EXPECT_FALSE(material.HasMap(MaterialMapKind::kNormal));
  EXPECT_TRUE(material.HasPbrProperties());
  ExpectValidModel(fixture.model);

  // A reader that kept the stored texture keeps its bytes after the texture is removed.
  const std::shared_ptr<const ImageTexture> held = material.GetTexture();
  fixture.Commit([&](const ModelOperation& op) { ASSERT_TRUE(material.SetTexture(op, std::nullopt).has_value()); });
  EXPECT_FALSE(material.HasTexture());
  EXPECT_FALSE(material.GetTextureCopy().has_value());
  // The shared pointer owns the texture jointly with the model, so the bytes outlive the edit that
  // took it off the material.
  EXPECT_EQ(held->image.size(), detail::kMaxMaterialImageBytes);

  ASSERT_TRUE(fixture.model.Undo().has_value());
  // Comparing pointers, not contents, shows that undo puts the same stored texture object back
  // instead of an equal copy.
  EXPECT_EQ(material.GetTexture(), held);
  // The first undo took back only the removal. This one takes back the five edits of the first
  // commit together, since they shared one operation.
  ASSERT_TRUE(fixture.model.Undo().has_value());
  EXPECT_EQ(material.GetName(), "Red");
  EXPECT_EQ(material.GetColor(), (Color{1, 0, 0, 1}));
  EXPECT_EQ(material.GetTexture(), no_texture);
  EXPECT_FALSE(material.HasPbrProperties());
}

TEST(MaterialEditTest, EachFinishOrMapAloneCountsAsPhysicallyBased) {
  // The starting finish is metallic 0.0 and roughness 0.7, so the first row changes roughness
  // alone and the second metallic alone. Either difference is enough.
  const std::vector<std::pair<const char*, MaterialEdit>> rows = {
      {"roughness 0.5", FinishEdit({0.0, 0.5})},
      {"metallic 0.1", FinishEdit({0.1, 0.7})},
      {"a metallic map", MapEdit(0, Bytes(1))},
      {"a normal map", MapEdit(2, Bytes(1))},
  };
  for (const auto& [name, edit] : rows) {
    SCOPED_TRACE(name);
    // A new fixture per row keeps a finish or map set by an earlier row from making a later one
    // pass.
    PropertyTestModel fixture = MakePropertyTestModel();
    fixture.Commit([&](const ModelOperation& op) { ASSERT_TRUE(edit(fixture.red, op).has_value()); });
    EXPECT_TRUE(fixture.red.HasPbrProperties());
  }
}

// The colour shows on edges too; texture, finish and maps only on faces, groups and component instances.
TEST(MaterialEditTest, EditsNoteTheContextsWhereTheMaterialShows) {
  PropertyTestModel fixture = MakePropertyTestModel();
  // Red is now on an edge of the root and on a face inside the inner context, and blue on a group.
  // The expected categories below follow from these three places.
  fixture.Commit([&](const ModelOperation& op) {
    ASSERT_TRUE(fixture.edge.SetMaterial(op, fixture.red).has_value());
    ASSERT_TRUE(fixture.inner_face.SetMaterial(op, fixture.red).has_value());
    ASSERT_TRUE(fixture.group.SetMaterial(op, fixture.blue).has_value());
  });
  const ChangeCategory metadata = ChangeCategory::kMetadata;
  const ChangeCategory appearance = ChangeCategory::kAppearance;
  struct Row {
    const char* name;
    // Points into the fixture, which outlives the table.
    const Material* material;
    MaterialEdit edit;
    ChangeCategory root;
    ChangeCategory inner;
  };
  // The root reports metadata in all rows, whatever else changes. Red's texture shows how
  // appearance is added: in the root red is only on an edge, which shows no texture, so the root
  // stays at metadata, while the inner face gives its context appearance. Red's colour shows on
  // the edge too, so there both contexts report appearance.
  const std::vector<Row> rows = {
      {"a name", &fixture.red, NameEdit("Crimson"), metadata, ChangeCategory::kNone},
      {"the colour of an edge's and an inner face's material", &fixture.red, ColorEdit({0.5f, 0, 0, 1}),
       metadata | appearance, appearance},
      {"the texture of an edge's and an inner face's material", &fixture.red, TextureEdit(Texture(2)), metadata,
       appearance},
      {"the finish of a group's material", &fixture.blue, FinishEdit({0.2, 0.2}), metadata | appearance,
       ChangeCategory::kNone},
      {"a map of a group's material", &fixture.blue, MapEdit(1, Bytes(1)), metadata | appearance,
       ChangeCategory::kNone},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row commits an operation of its own, so the change set holds the effect of that single
    // edit.
    const ModelChangeSet changes =
        fixture.Commit([&](const ModelOperation& op) { ASSERT_TRUE(row.edit(*row.material, op).has_value()); });
    EXPECT_EQ(changes.GetContextChangeKinds(0), row.root);
    EXPECT_EQ(changes.GetContextChangeKinds(PropertyTestModel::kInnerContext), row.inner);
  }
}

TEST(ModelMaterialsTest, CreatedMaterialsAreListedInOrderAndNeverMerged) {
  PropertyTestModel fixture = MakePropertyTestModel();
  std::vector<Material> created;
  fixture.Commit([&](const ModelOperation& op) {
    for (int i = 0; i < 2; ++i) {
      // Both rounds pass the same name, colour and texture, so a model that shared equal materials
      // would return one id twice and fail the list check below.
      auto material = fixture.model.CreateMaterial(op, "Same", {0.25f, 0.5f, 0.75f, 1}, Texture(3, 0.5, 0.5));
      ASSERT_TRUE(material.has_value());
      created.push_back(*material);
    }
  });
  // An ASSERT inside the lambda leaves only the lambda, and the test goes on. This check stops it
  // before created[0] and created[1] are read from a vector that may be too short.
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(Ids(fixture.model.GetMaterials()),
            (std::vector<uint64_t>{fixture.red.GetId().GetValue(), fixture.blue.GetId().GetValue(),
                                   created[0].GetId().GetValue(), created[1].GetId().GetValue()}));
  for (const Material& material : created) {
    EXPECT_EQ(material.GetName(), "Same");
    EXPECT_EQ(material.GetColor(), (Color{0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(material.GetTextureCopy(), Texture(3, 0.5, 0.5));
    // A texture alone does not count as a physically based property.
    EXPECT_FALSE(material.HasPbrProperties());
  }
  ExpectValidModel(fixture.model);
  // Both materials came from one operation, so a single undo removes them and their handles turn
  // invalid.
  ASSERT_TRUE(fixture.model.Undo().has_value());
  EXPECT_EQ(fixture.model.GetMaterials().size(), 2u);
  EXPECT_FALSE(created[0].IsValid());
}

TEST(ModelMaterialsTest, CreationRefusesAnInvalidColourOrTexture) {
  PropertyTestModel fixture = MakePropertyTestModel();
  const ModelOperation inactive(fixture.model.GetState(), 0);
  auto operation = fixture.model.BeginOperation("Refused");
  ASSERT_TRUE(operation.has_value());
  struct Row {
    const char* name;
    const ModelOperation* operation;
    Color color;
    std::optional<ImageTexture> texture;
    const char* message;
  };
  // The first two rows carry a second mistake to fix the order of checks: the inactive operation
  // comes with a channel of 2, and the NaN channel with an empty texture. The message must name
  // the earlier one: operation, then colour, then texture.
  const std::vector<Row> rows = {
      {"no active operation", &inactive, {2, 0, 0, 1}, std::nullopt, "invalid model operation"},
      {"a colour, before the texture",
       &*operation,
       {0, 0, kNaNChannel, 1},
       Texture(0),
       "material color must be finite and normalized"},
      {"a texture", &*operation, {0, 0, 0, 1}, Texture(1, -1.0), "invalid material texture"},
  };
  const StateSnapshot before = Snapshot(fixture.State());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto created = fixture.model.CreateMaterial(*row.operation, "x", row.color, row.texture);
    ASSERT_FALSE(created.has_value());
    EXPECT_EQ(created.error().code, ModelError::kInvalidState);
    EXPECT_EQ(created.error().message, row.message);
  }
  // One comparison after the loop covers the three refusals, so a material left in the list by any
  // of them would show here.
  EXPECT_EQ(FirstDifference(before, Snapshot(fixture.State())), "");
}

// A material that only a definition's contents use is used, even when nothing places the definition.
TEST(ModelMaterialsTest, RemovingUnusedMaterialsKeepsThoseOfEveryContext) {
  PropertyTestModel fixture = MakePropertyTestModel();
  // Only a starting value: the handle is declared outside the lambda because it is needed after
  // the commit, and it is overwritten there with the new material.
  Material spare = fixture.red;
  fixture.Commit([&](const ModelOperation& op) {
    ASSERT_TRUE(fixture.inner_face.SetMaterial(op, fixture.red).has_value());
    auto created = fixture.model.CreateMaterial(op, "Spare", {}, std::nullopt);
    ASSERT_TRUE(created.has_value());
    spare = *created;
  });
  const ModelOperation inactive(fixture.model.GetState(), 0);
  // A refused removal must remove nothing, which the list of unused materials right after it
  // confirms: blue and the spare one are still there.
  ASSERT_FALSE(fixture.model.RemoveUnusedMaterials(inactive).has_value());
  EXPECT_EQ(Ids(fixture.model.GetUnusedMaterials()),
            (std::vector<uint64_t>{fixture.blue.GetId().GetValue(), spare.GetId().GetValue()}));

  const ModelChangeSet changes = fixture.Commit([&](const ModelOperation& op) {
    const auto removed = fixture.model.RemoveUnusedMaterials(op);
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(*removed, 2u);
  });
  // Only metadata is reported, since a material that nothing uses can't alter how the root looks.
  EXPECT_EQ(changes.GetContextChangeKinds(0), ChangeCategory::kMetadata);
  EXPECT_EQ(Ids(fixture.model.GetMaterials()), (std::vector<uint64_t>{fixture.red.GetId().GetValue()}));
  EXPECT_FALSE(spare.IsValid());
  ExpectValidModel(fixture.model);

  auto operation = fixture.model.BeginOperation("Nothing left");
  ASSERT_TRUE(operation.has_value());
  // Comparing the result with 0u also requires success: an expected that holds an error is not
  // equal to a value. Having nothing to remove is thus no failure.
  EXPECT_EQ(fixture.model.RemoveUnusedMaterials(*operation), 0u);
  EXPECT_FALSE(operation->HasChanges());
  // Closes the empty operation before the undo, which then takes back the removal committed above.
  operation->Abort();
  ASSERT_TRUE(fixture.model.Undo().has_value());
  EXPECT_EQ(fixture.model.GetMaterials().size(), 3u);
  // Undo brings the material back under its old id, so a handle taken before the removal works
  // again.
  EXPECT_TRUE(spare.IsValid());
}

}  // namespace
}  // namespace model::test
