// The house of House.h written in the older single-file format.
#include <array>

#include "writer/LegacyWriter.h"
#include "writer/Pieces.h"

namespace skpwriter::legacy {
namespace {

// The objects before the document data took the slots below this.
constexpr uint64_t kSlotBase = 17;
// The same nine numbers as in House.cpp; the two formats describe the same wall only while both
// copies agree.
constexpr std::array<double, 9> kFrontWallTexture = {0, 2, 0, -2, 0, 0, 6, 0, 1};
constexpr Point3 kTarget{100, 60, 50};

}  // namespace

// The callbacks below share the slot variables by reference. LegacyFile runs them in the order
// materials, layers, definitions, roots, scenes, so a slot is filled in before a later callback
// reads it; until then it is 0.
Bytes LegacyHouseFile(int32_t version, bool image) {
  uint64_t brick = 0, glass = 0, walls = 0, roof = 0, window = 0, shed = 0, picture = 0;
  Document document;
  document.materials = [&](ModelWriter& m) {
    brick = m.Material("Brick", {160, 60, 40, 255}, 0.0, Texture{"brick.png", 24, 24, BrickPng()});
    glass = m.Material("Glass", {120, 170, 210, 255}, 0.4);
    return std::vector<uint64_t>{brick, glass};
  };
  document.layers = [&](ModelWriter& m) {
    walls = m.Layer("Walls", {200, 180, 150}, false);
    roof = m.Layer("Roof", {90, 90, 110}, true);
    return std::vector<uint64_t>{walls, roof};
  };
  document.definitions = [&](ModelWriter& m) {
    // The returned 1 becomes the definition's entity count and must match what the callback wrote.
    // The seeds stand 0x10 apart because each fills 16 rising bytes: 0x10 to 0x1F here, 0x20 to
    // 0x2F for the shed.
    window = m.Definition("Window", 0x10, [&](uint64_t) {
      m.Quad({{{0, 0, 0}, {30, 0, 0}, {30, 0, 30}, {0, 0, 30}}}, glass, 0);
      return 1u;
    });
    shed = m.Definition("Shed", 0x20, [&](uint64_t) {
      m.Quad({{{0, 0, 0}, {30, 0, 0}, {30, 30, 0}, {0, 30, 0}}}, brick, walls);
      return 1u;
    });
    // The count must leave out the picture when it is not written: two definitions without it,
    // three with it.
    if (!image) return 2u;
    picture = m.Definition("Picture", 0x30, [&](uint64_t) {
      m.Quad({{{0, 0, 0}, {24, 0, 0}, {24, 0, 24}, {0, 0, 24}}}, brick, 0);
      return 1u;
    });
    return 3u;
  };
  document.roots = [&](ModelWriter& m) {
    m.Quad({{{0, 0, 0}, {200, 0, 0}, {200, 0, 100}, {0, 0, 100}}}, brick, walls, kFrontWallTexture);
    m.Quad({{{0, 120, 0}, {0, 0, 0}, {0, 0, 100}, {0, 120, 100}}}, brick, walls);
    m.Quad({{{0, 0, 100}, {200, 0, 100}, {200, 120, 100}, {0, 120, 100}}}, brick, roof);
    // `true` writes the shed as a group, the windows below as component instances.
    m.Instance(true, "", shed, {220, 20, 0});
    m.Instance(false, "Window", window, {25, -1, 40}, 0, {{"dynamic_attributes", {{"panes", 4}}}});
    m.Instance(false, "Window", window, {85, -1, 40});
    m.Instance(false, "Window", window, {145, -1, 40});
    m.Text("Front door", {100, 0, 60}, {130, -40, 110}, 2);
    m.Dimension({0, 0, 0}, {200, 0, 0}, {0, 0, 1}, {0, -1, 0}, 2, 20);
    // Three faces, four instances, the text and the dimension make nine; the image makes ten.
    if (!image) return 9u;
    m.Image(picture, {120, 121, 30}, 0x40);
    return 10u;
  };
  document.scenes = [&](ArchiveWriter& w) {
    // The hidden layer is given by its slot, not by an id as in House.cpp. Above leaves the list
    // empty and hides nothing.
    WriteScenes(w, {{.name = "Front", .eye = {100, -420, 160}, .target = kTarget, .hidden_layers = {roof}},
                    {.name = "Above", .eye = {-150, -300, 500}, .target = kTarget}});
  };
  return LegacyFile(version, kSlotBase, document);
}

}  // namespace skpwriter::legacy
