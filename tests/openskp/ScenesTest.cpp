// The model's view and its scenes from their property lists.
#include <gtest/gtest.h>

#include <stdexcept>

#include "records/detail/Scenes.h"
#include "writer/SkpWriter.h"

namespace openskp {
namespace {

using skpwriter::Bytes;
using skpwriter::Concat;
using skpwriter::F64;

// A property with its 16-bit key, as property lists store it.
Bytes Prop(uint16_t key, const Bytes& value) {
  // The key goes low byte first, then a 32-bit size, then the value: key 13501 (0x34BD) starts
  // with BD 34, and a 24-byte vector gives the size 24.
  Bytes out = {static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8)};
  return Concat({out, skpwriter::Le32(static_cast<uint32_t>(value.size())), value});
}

Bytes Vec3Bytes(double x, double y, double z) {
  return Concat({F64(x), F64(y), F64(z)});
}

TEST(SkpScenes, CameraFieldsTakeTheirFirstPropertyOfTheRightSize) {
  struct Case {
    const char* name;
    Bytes list;
    RawCamera camera;
  };
  // The first property with a key decides: the 16-byte eye leaves the field unset although a
  // 24-byte one follows. A single stray byte after a valid eye discards the whole list, eye
  // included. For 13506 the value 0 means orthographic, 1 means not, and an empty value leaves the
  // default. The height from 13507 is kept for a perspective camera too.
  const Case cases[] = {
      {"empty list", {}, RawCamera{}},
      {"full perspective camera",
       Concat({Prop(13501, Vec3Bytes(1, 2, 3)), Prop(13502, Vec3Bytes(0, 0, 0)), Prop(13503, Vec3Bytes(0, 0, 1)),
               Prop(13508, F64(50)), Prop(13506, {1}), Prop(13507, F64(9))}),
       RawCamera{.eye = {{1, 2, 3}}, .target = {{0, 0, 0}}, .up = {{0, 0, 1}}, .fov = 50, .ortho_height = 9}},
      {"first eye of the wrong size wins", Concat({Prop(13501, Bytes(16)), Prop(13501, Vec3Bytes(1, 2, 3))}),
       RawCamera{}},
      {"orthographic", Prop(13506, {0}), RawCamera{.orthographic = true}},
      {"empty orthographic flag", Prop(13506, {}), RawCamera{}},
      {"field of view of the wrong size", Prop(13508, Bytes(4)), RawCamera{}},
      {"malformed list", Concat({Prop(13501, Vec3Bytes(1, 2, 3)), Bytes{1}}), RawCamera{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_camera(c.list), c.camera);
  }
}

Bytes Scene(std::string_view name, const Bytes& id, const Bytes& hidden, const Bytes& camera) {
  // The id sits two levels down, in 1502 within 1500, beside the name in the 28500 header. The
  // camera list is wrapped in 13500 within 29002.
  const Bytes header = Concat({Prop(28501, skpwriter::ToBytes(name)), Prop(1500, Prop(1502, id))});
  return Prop(29000, Concat({Prop(28500, header), Prop(29002, Prop(13500, camera)), Prop(29008, hidden)}));
}

// The node's payload stays in `payload`.
TlvNode ScenesRecord(const Bytes& payload) {
  return TlvNode{.offset = 0, .length = payload.size(), .tag = "0702", .children = {}, .payload = payload};
}

TEST(SkpScenes, ScenesWithNamesCamerasHiddenLayersAndSelection) {
  const Bytes camera = Prop(13501, Vec3Bytes(4, 5, 6));
  // Hidden layers are a run of ids, each after its length byte: 01 05 gives 5 and 02 0A 00 gives
  // 10, low byte first, while the closing zero length adds no id. In "Back" the length 4 has one
  // byte behind it.
  const Bytes scenes =
      Concat({Scene("Front", {1}, {0x01, 0x05, 0x02, 0x0A, 0x00, 0x00}, camera),
              Scene("Back", {2}, {0x01, 0x07, 0x04, 0x01}, {}), Scene("Front again", {1}, {}, {}), Prop(29000, {}),
              Prop(29000, Prop(28500, Prop(28501, skpwriter::ToBytes("Only name"))))});
  // Property 28002 holds the selected id and 28001 the scenes. The id {1} belongs to both "Front"
  // and "Front again", so both count as selected.
  const Bytes record = Prop(28000, Concat({Prop(28002, {1}), Prop(28001, scenes)}));
  const TlvNode node = ScenesRecord(record);
  const std::vector<RawPage> pages = scan_pages(&node);
  // Five 29000 entries give four pages, as the empty one is dropped. A scene with just a name is
  // kept, with a default camera.
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(pages[0].name, "Front");
  EXPECT_EQ(pages[0].hidden_layer_ids, (std::vector<uint64_t>{5, 10}));
  EXPECT_EQ(pages[0].camera.eye, (std::array<double, 3>{4, 5, 6}));
  EXPECT_TRUE(pages[0].selected);
  EXPECT_EQ(pages[1].hidden_layer_ids, (std::vector<uint64_t>{7}));  // the entry running past the value ends the run
  EXPECT_FALSE(pages[1].selected);
  EXPECT_TRUE(pages[2].selected);
  EXPECT_EQ(pages[3].name, "Only name");
  EXPECT_EQ(pages[3].camera, RawCamera{});
  EXPECT_FALSE(pages[3].selected);

  // Without a selected scene's id none is selected.
  const Bytes unselected_record = Prop(28000, Prop(28001, scenes));
  const TlvNode unselected = ScenesRecord(unselected_record);
  for (const RawPage& page : scan_pages(&unselected)) EXPECT_FALSE(page.selected);
  EXPECT_TRUE(scan_pages(nullptr).empty());
}

TEST(SkpScenes, AHiddenLayerIdWiderThan64BitsFailsTheScenes) {
  // A length byte of 9 and nine id bytes, one more than a uint64_t holds. Unlike an entry cut
  // short, which just ends its run, this one throws out of scan_pages and no page is returned.
  Bytes hidden = {0x09};
  hidden.resize(10, 0x01);
  const Bytes record = Prop(28000, Prop(28001, Scene("Wide", {1}, hidden, {})));
  const TlvNode node = ScenesRecord(record);
  EXPECT_THROW(scan_pages(&node), std::overflow_error);
}

}  // namespace
}  // namespace openskp
