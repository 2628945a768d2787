// Materials and layers through their natives and their classes: colours, textures, finishes, maps and visibility.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ExposedNatives.h"
#include "ModelEditFixture.h"
#include "foundation/image/JpegEncode.h"
#include "foundation/image/PngEncode.h"
#include "model/EdgeInsertionResult.h"
#include "model/FaceFill.h"
#include "model/Model.h"

namespace scripting {
namespace {

using testing::Step;

// The pixel buffer holds 2 * 2 * 4 = 16 bytes, four channels to a pixel, all with the value 200.
// Changing the width or height means changing the 16 as well.
image::ImageBitmap TwoByTwo() {
  return {.width = 2, .height = 2, .pixels = std::vector<uint8_t>(16, 200)};
}

// Encodes the same image as a BMP through stb. It is a complete, well-formed image, so when a test
// sees it refused, the format is the reason and not damaged bytes.
std::vector<uint8_t> Bmp() {
  std::vector<uint8_t> bytes;
  const image::ImageBitmap bitmap = TwoByTwo();
  // stb hands the file over through a callback, possibly in several pieces, and passes `&bytes`
  // back as the first argument. The lambda captures nothing because stb takes a plain function
  // pointer. The 4 is the channel count and must agree with the layout made by TwoByTwo.
  stbi_write_bmp_to_func(
      [](void* sink, void* data, int size) {
        const auto* begin = static_cast<const uint8_t*>(data);
        // Appends rather than assigns, so that pieces from earlier calls are kept and stay in file
        // order.
        static_cast<std::vector<uint8_t>*>(sink)->insert(static_cast<std::vector<uint8_t>*>(sink)->end(), begin,
                                                         begin + size);
      },
      &bytes, bitmap.width, bitmap.height, 4, bitmap.pixels.data());
  return bytes;
}

// A script expression that makes a Uint8Array of the bytes.
std::string ByteArray(const std::vector<uint8_t>& bytes) {
  // The loop leaves a comma after the last number. JavaScript ignores one trailing comma in an
  // array literal, so the bytes 1 and 2 become [1,2,], which has length 2; an empty vector gives
  // [] and length 0.
  std::string text = "new Uint8Array([";
  // std::to_string turns the byte into an int first, so 200 is written as the digits "200" and not
  // as a character.
  for (const uint8_t byte : bytes) text += std::to_string(byte) + ",";
  return text + "])";
}

// Declarations of `png`, `jpeg` and `bmp`, the bytes of a 2 by 2 image in each format.
std::string ImageDeclarations() {
  // The text ends with a finished declaration and a newline, so callers can append to it: one test
  // adds an expression to get a result, another adds the rest of its setup. The encoders' results
  // are dereferenced to get at the bytes.
  return "const png = " + ByteArray(*image::EncodePng(TwoByTwo())) +
         ";\nconst jpeg = " + ByteArray(*image::EncodeJpeg(TwoByTwo(), 90)) + ";\nconst bmp = " + ByteArray(Bmp()) +
         ";\n";
}

// A document whose root holds one edge painted with the material "Paint" and put on the layer "Roof".
void SeedPaintedEdge(model::Model& model) {
  // All the edits below take this one operation and are committed together. The ASSERT macros need
  // a function returning void, and a failure leaves this function only, not the SetUp that called
  // it.
  auto operation = model.BeginOperation("Seed");
  ASSERT_TRUE(operation.has_value());
  // 0.5, 0.25 and 1 are exact as floats, so scripts read back the very same numbers. Passing
  // std::nullopt creates the material without a texture, which the tests later see as null.
  const auto material = model.CreateMaterial(*operation, "Paint", {0.5f, 0.25f, 1.0f, 1.0f}, std::nullopt);
  const auto layer = model.CreateLayer(*operation, "Roof", {0.5f, 0.5f, 0.5f, 1.0f});
  // Both results are dereferenced below, so they are checked first.
  ASSERT_TRUE(material && layer);
  const auto drawn = model.GetRootEntities().AddEdge(*operation, {0, 0, 0}, {1, 0, 0}, *material, {});
  // Exactly one edge is expected because the root was empty. Scripts rely on this when they take
  // element 0 of the root as the painted edge.
  ASSERT_TRUE(drawn.has_value() && drawn->edges.size() == 1);
  ASSERT_TRUE(drawn->edges[0].SetLayer(*operation, *layer).has_value());
  ASSERT_TRUE(operation->Commit().has_value());
}

// `keep` adopts a raw reference so that it outlives the input that got it; without that, `edge`,
// `mat` and `lay` could not be used in later steps. The material and the layer are reached through
// the seeded edge. `op` returns what its body returns, so a step can create something inside an
// operation and hold on to it.
constexpr const char* kMaterialStart =
    "const op = (body) => quarvel.activeModel.operation('Edit', body);\n"
    "const keep = (reference) => { n.adoptEntity(reference); return reference; };\n"
    "const edge = keep(n.contextElements(n.rootContext())[0]); const mat = keep(n.edgeMaterial(edge));\n"
    "const lay = keep(n.layer(edge));\n"
    "typeof op";

// Calls the natives directly as `n`, without the classes in front of them, so the errors seen here
// are the natives' own.
class MaterialNativeTest : public testing::ExposedNativesFixture {
 protected:
  // The base class is set up first, since seeding needs its document and Run its script session.
  // The image declarations run once here, which makes `png`, `jpeg` and `bmp` available to the
  // steps of every test on this fixture.
  void SetUp() override {
    ExposedNativesFixture::SetUp();
    SeedPaintedEdge(document_.GetMutableModel());
    ASSERT_TRUE(Run(ImageDeclarations().c_str()).has_value());
  }
};

// Pins down the order of the checks: argument types first, then the byte count and the size, then
// the file header.
TEST_F(MaterialNativeTest, TexturesNeedASizeAndAPngOrJpegImage) {
  // The limit is inclusive: 32 * 1024 * 1024 = 33554432 bytes pass and one more is refused. Both
  // big arrays start with the real PNG and go on with zeros, so the header is good and only the
  // length differs. The first 12 bytes of a PNG are not enough, although its signature takes up
  // just 8. A height of 5e-324, the smallest positive double, still counts as positive.
  const Step steps[] = {
      {kMaterialStart, "\"function\"\n"},
      {"const max = new Uint8Array(32 * 1024 * 1024); max.set(png);\n"
       "const big = op(() => n.createMaterial('Big', [1, 1, 1, 1], max, 2, 0.5)); const t = n.materialTexture(big);\n"
       "[t[0].length, t[0] instanceof Uint8Array, t[1], t[2]]",
       "[33554432, true, 2, 0.5]\n"},
      {"const over = new Uint8Array(32 * 1024 * 1024 + 1); over.set(png);\n"
       "op(() => n.createMaterial('Over', [1, 1, 1, 1], over, 1, 1))",
       "RangeError: Textures need a positive size and an image of at most 32 MiB", true},
      {"op(() => n.setMaterialTexture(mat, new Uint8Array(0), 1, 1))",
       "RangeError: Textures need a positive size and an image of at most 32 MiB", true},
      // The size is checked before the header: these bytes are no image at all.
      {"op(() => n.setMaterialTexture(mat, new Uint8Array(9), 0, 1))",
       "RangeError: Textures need a positive size and an image of at most 32 MiB", true},
      {"op(() => n.setMaterialTexture(mat, new Uint8Array(9), 1, -1))",
       "RangeError: Textures need a positive size and an image of at most 32 MiB", true},
      {"op(() => n.setMaterialTexture(mat, new Uint8Array(9), Infinity, 1))",
       "RangeError: Textures need a positive size and an image of at most 32 MiB", true},
      {"op(() => n.setMaterialTexture(mat, new Uint8Array(9), 1, NaN))",
       "RangeError: Textures need a positive size and an image of at most 32 MiB", true},
      {"op(() => n.setMaterialTexture(mat, new Uint8Array(9), 1))", "TypeError: Expected a number", true},
      {"op(() => n.setMaterialTexture(mat, new Uint8Array(9), 1, 1))",
       "RangeError: Texture images must be PNG or JPEG files", true},
      // Formats the image reader knows but exports and renderers do not take.
      {"op(() => n.setMaterialTexture(mat, bmp, 1, 1))", "RangeError: Texture images must be PNG or JPEG files", true},
      {"op(() => n.setMaterialTexture(mat, png.slice(0, 12), 1, 1))",
       "RangeError: Texture images must be PNG or JPEG files", true},
      {"op(() => n.setMaterialTexture(mat, [1, 2, 3], 1, 1))", "TypeError: Expected a Uint8Array or ArrayBuffer", true},
      {"op(() => n.setMaterialTexture(mat, jpeg.buffer, 1, 5e-324)); n.materialTexture(mat).slice(1)", "[1, 5e-324]\n"},
      {"op(() => n.setMaterialTexture(mat, null)); n.materialTexture(mat)", "null\n"},
  };
  RunSteps(steps);
}

// Where a call has several bad arguments, the error that comes out shows which one was looked at
// first. Changing the reading order in a native changes these messages.
TEST_F(MaterialNativeTest, ArgumentsAreReadInTheirOrder) {
  // createMaterial is shown to read from the back: with a bad image and a bad color the image is
  // reported, and with a bad color and a bad name the color is. createLayer(null, ...) therefore
  // needs a good color before its name error can appear. `gone` is erased inside the operation
  // that made it and adopted afterwards, so later steps still hold a reference to a deleted
  // material.
  const Step steps[] = {
      {kMaterialStart, "\"function\"\n"},
      {"op(() => n.createMaterial('A', [2, 0, 0, 1], 'x', 1, 1))", "TypeError: Expected a Uint8Array or ArrayBuffer",
       true},
      {"op(() => n.createMaterial(5, [2, 0, 0, 1], null))", "RangeError: Color components must be from 0 to 1", true},
      {"op(() => n.createMaterial('A', [1, 0, 0], null))", "TypeError: Expected a Transformation", true},
      {"op(() => n.createMaterial('A', [1, 0, 0, 1.0000001], null))",
       "RangeError: Color components must be from 0 to 1", true},
      {"op(() => n.createLayer('L', [NaN, 0, 0, 1]))", "RangeError: Color components must be from 0 to 1", true},
      {"op(() => n.createLayer(null, [0, 0, 0, 0]))", "TypeError: Expected a string", true},
      // The finish is checked before the material: an erased one is reported only for good values.
      {"const gone = keep(op(() => { const x = n.createMaterial('Gone', [1, 1, 1, 1], null); n.eraseMaterial(x); "
       "return x; })); n.deleted(gone)",
       "true\n"},
      {"op(() => n.setMaterialFinish(gone, 2, 0.5))", "RangeError: Metallic and roughness must be from 0 to 1", true},
      {"op(() => n.setMaterialFinish(gone, 0.5, NaN))", "RangeError: Metallic and roughness must be from 0 to 1", true},
      {"op(() => n.setMaterialFinish(gone, 0.5, 0.5))", "ReferenceError: Entity has been deleted", true},
      {"op(() => n.setMaterialFinish(mat, '1', 0.5))", "TypeError: Expected a number", true},
      {"op(() => n.setMaterialFinish(mat, -0, 0.25)); n.materialFinish(mat)", "[0, 0.25]\n"},
      {"n.materialName(lay)", "TypeError: Entity has the wrong type for this operation", true},
      {"op(() => n.setLayerVisible(lay, 1))", "TypeError: Expected a boolean", true},
  };
  RunSteps(steps);
}

// The kind is a number from 0 to 3 in the natives; the classes use names such as 'normal' instead.
TEST_F(MaterialNativeTest, MapsTakeAKindAndAnImage) {
  // Fractions are cut off, so 3.7 stores map 3 and leaves map 2 empty. The range check comes
  // before the cut: -0.5 would become 0 but is refused, while -0 is taken as 0. An image of null
  // removes the map, and a map that is not set reads as null.
  const Step steps[] = {
      {kMaterialStart, "\"function\"\n"},
      {"op(() => n.setMaterialMap(mat, 1, new Uint8Array(0)))", "RangeError: Map images must be at most 32 MiB", true},
      // The image is read before the kind.
      {"op(() => n.setMaterialMap(mat, 7, bmp))", "RangeError: Map images must be PNG or JPEG files", true},
      {"op(() => n.setMaterialMap(mat, 7, png))", "RangeError: Unknown material map", true},
      {"op(() => n.setMaterialMap(mat, 1, 'png'))", "TypeError: Expected a Uint8Array or ArrayBuffer", true},
      {"op(() => n.setMaterialMap(mat, 3.7, png)); [n.materialMap(mat, 3).length === png.length, "
       "n.materialMap(mat, 2)]",
       "[true, null]\n"},
      {"op(() => n.setMaterialMap(mat, -0, jpeg)); n.materialMap(mat, 0).length === jpeg.length", "true\n"},
      {"op(() => n.setMaterialMap(mat, 3, null)); n.materialMap(mat, 3)", "null\n"},
      {"n.materialMap(mat, 4)", "RangeError: Unknown material map", true},
      {"n.materialMap(mat, -0.5)", "RangeError: Unknown material map", true},
      {"n.materialMap(mat, NaN)", "RangeError: Unknown material map", true},
      {"n.materialMap(mat)", "TypeError: Expected a number", true},
  };
  RunSteps(steps);
}

// Covers the difference between what a script writes and what the model keeps, and the values a
// new material or layer starts with.
TEST_F(MaterialNativeTest, ValuesReadBackAsStored) {
  // Colors are stored as floats: 0.1 comes back as Math.fround(0.1), which does not equal the
  // double 0.1. The finish keeps its precision, since 0.7 reads back as 0.7. A new layer is
  // visible until told otherwise, and an alpha of 0 is a valid color.
  const Step steps[] = {
      {kMaterialStart, "\"function\"\n"},
      {"[n.materialName(mat), n.materialColor(mat), n.materialFinish(mat), n.materialTexture(mat)]",
       "[\"Paint\", [0.5, 0.25, 1, 1], [0, 0.7], null]\n"},
      {"op(() => n.setMaterialColor(mat, [0.1, 0, 1, 0.5])); "
       "[n.materialColor(mat)[0] === Math.fround(0.1), n.materialColor(mat)[0] === 0.1]",
       "[true, false]\n"},
      {"op(() => n.setMaterialName(mat, '')); n.materialName(mat)", "\"\"\n"},
      {"const l2 = keep(op(() => n.createLayer('Walls', [0, 0.5, 1, 0]))); [n.layerName(l2), n.layerColor(l2), "
       "n.layerVisible(l2)]",
       "[\"Walls\", [0, 0.5, 1, 0], true]\n"},
      {"op(() => { n.setLayerVisible(l2, false); n.setLayerName(l2, 'Hidden'); n.setLayerColor(l2, [1, 1, 1, 1]) "
       "}); [n.layerName(l2), n.layerColor(l2), n.layerVisible(l2)]",
       "[\"Hidden\", [1, 1, 1, 1], false]\n"},
      {"op(() => n.eraseLayer(l2)); n.deleted(l2)", "true\n"},
  };
  RunSteps(steps);
}

// Works through the script classes, using the same painted edge as the native tests. The images
// are not declared here, so a test that needs them adds ImageDeclarations to its own script.
class MaterialTest : public testing::ModelEditFixture {
 protected:
  void SetUp() override {
    ModelEditFixture::SetUp();
    SeedPaintedEdge(document_.GetMutableModel());
  }
};

// Ends by looking at the model from C++, which shows that the assignments reached it and did not
// just change the script objects.
TEST_F(MaterialTest, MaterialsAndLayersThroughTheirClasses) {
  // The added `typeof png` gives the first step a result to compare. The step takes a pointer into
  // this string, so it has to be a named variable that lives until RunSteps is done.
  const std::string images = ImageDeclarations() + "typeof png";
  // Left-out parts get a default of 1: a color without `a` is opaque, and a texture with only a
  // width of 2 gets a height of 1, not one worked out from the square image. Metallic and
  // roughness are set in separate operations to show that setting one keeps the other. `edge.layer
  // === lay` holds after the edits, so the same object stands for the layer throughout.
  const Step steps[] = {
      {images.c_str(), "\"object\"\n"},
      {"const m = quarvel.activeModel; const op = (body) => m.operation('Paint', body);\n"
       "const edge = m.entities.ofType('Edge')[0]; const mat = edge.material; const lay = edge.layer;\n"
       "[mat.type, mat.name, mat.color, Object.isFrozen(mat.color), mat.metallic, mat.roughness, mat.texture]",
       "[\"Material\", \"Paint\", {\"r\":0.5,\"g\":0.25,\"b\":1,\"a\":1}, true, 0, 0.7, null]\n"},
      {"op(() => { mat.color = { r: 1, g: 0, b: 0 }; mat.name = 'Brick' }); [mat.name, mat.color.a]",
       "[\"Brick\", 1]\n"},
      {"op(() => { mat.texture = { image: png, width: 2 } }); const t = mat.texture;\n"
       "[Object.isFrozen(t), t.image.length === png.length, t.width, t.height]",
       "[true, true, 2, 1]\n"},
      {"op(() => { mat.texture = null }); mat.texture", "null\n"},
      {"op(() => { mat.metallic = 0.5 }); op(() => { mat.roughness = 0.25 }); [mat.metallic, mat.roughness]",
       "[0.5, 0.25]\n"},
      {"op(() => mat.setMap('normal', png)); [mat.getMap('normal').length === png.length, mat.getMap('opacity')]",
       "[true, null]\n"},
      {"mat.getMap('shiny')", "RangeError: Material maps are \"metallic\", \"roughness\", \"normal\", \"opacity\"",
       true},
      // These two checks come before the operation guard, so the operation goes on.
      {"op(() => { for (const edit of [() => mat.setMap('normal', 5), () => { lay.visible = 1 }]) {\n"
       "  try { edit() } catch (error) { console.log(String(error)) } }\n"
       "  lay.name = 'Top'; lay.visible = false; lay.color = { r: 0, g: 1, b: 0, a: 0.5 } });\n"
       "[lay.name, lay.visible, lay.color.g, lay.color.a, edge.layer === lay]",
       "TypeError: Maps need the bytes of a PNG or JPEG file as a Uint8Array, or null\n"
       "TypeError: Layer visibility must be a boolean\n"
       "[\"Top\", false, 1, 0.5, true]\n"},
  };
  RunSteps(steps);
  const model::Model& model = document_.GetModel();
  // Besides guarding the index below, the count shows that editing the material did not create a
  // second one.
  ASSERT_EQ(model.GetMaterials().size(), 1u);
  const model::Material material = model.GetMaterials()[0];
  EXPECT_EQ(material.GetName(), "Brick");
  // The finish lists metallic first and roughness second, as the script set them.
  EXPECT_EQ(material.GetFinish(), (model::MaterialFinish{0.5, 0.25}));
  EXPECT_TRUE(material.HasMap(model::MaterialMapKind::kNormal));
  ASSERT_EQ(model.GetLayers().size(), 1u);
  // The layer was hidden in the same operation that caught two errors, so this also shows that the
  // operation was committed.
  EXPECT_FALSE(model.GetLayers()[0].IsVisible());
}

// Unlike the two caught errors in the test above, these bad values are not caught by the script
// and must undo the whole operation.
TEST_F(MaterialTest, ABadValueInsideAnOperationLeavesTheSavedProjectAsItWas) {
  // The errors come from two levels. NaN for metallic is stopped as not finite, whereas a
  // roughness of 2 is finite and fails the check for 0 to 1. The last case assigns a real model
  // object of the wrong class, a material where a layer belongs.
  const BadValue cases[] = {
      {"mat.color = { r: 2, g: 0, b: 0 }", "RangeError: Color components must be from 0 to 1"},
      {"mat.color = null", "TypeError: Colors must be objects with r, g, b and optionally a"},
      {"mat.color = { r: 'x', g: 0, b: 0 }", "TypeError: Color components must be numbers"},
      {"mat.texture = { image: bmp }", "RangeError: Texture images must be PNG or JPEG files"},
      {"mat.texture = { image: [1, 2] }",
       "TypeError: Textures need an image: the bytes of a PNG or JPEG file as a Uint8Array"},
      {"mat.texture = { image: png, width: 0 }",
       "RangeError: Textures need a positive size and an image of at most 32 MiB"},
      {"mat.metallic = NaN", "RangeError: Metallic values must be finite"},
      {"mat.roughness = 2", "RangeError: Metallic and roughness must be from 0 to 1"},
      {"mat.setMap('normal', bmp)", "RangeError: Map images must be PNG or JPEG files"},
      {"mat.setMap('shiny', png)", "RangeError: Material maps are"},
      {"mat.name = 5", "TypeError: Expected a string"},
      {"lay.name = null", "TypeError: Expected a string"},
      {"lay.color = { r: 0, g: 0, b: 0, a: -1 }", "RangeError: Color components must be from 0 to 1"},
      {"edge.layer = mat", "TypeError: Expected a Layer or null"},
  };
  // The setup renames the material and hides the layer with good values first. If the rollback
  // missed these edits, the saved bytes would differ from those before the operation.
  ExpectBadValuesLeaveTheProject(
      ImageDeclarations() +
          "  const edge = ents.ofType('Edge')[0]; const mat = edge.material; const lay = edge.layer;\n"
          "  mat.name = 'Changed'; lay.visible = false;",
      cases);
}

}  // namespace
}  // namespace scripting
