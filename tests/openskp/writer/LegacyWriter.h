// Builds SKP files of the older single-file format: an object archive whose objects start with a class declaration,
// a class reference or a back-reference, numbered by slot in stream order, with each class's body laid out the way
// the file's major version lays it out.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "writer/SkpWriter.h"

namespace skpwriter::legacy {

using Point3 = std::array<double, 3>;

// One integer entry per key, as attribute dictionaries of the tests need.
using Dictionary = std::map<std::string, int32_t>;

class ArchiveWriter {
 public:
  // `slot_base` is the number the first declaration takes: the objects before the document data used the rest.
  ArchiveWriter(int32_t version, uint64_t slot_base);

  int32_t version() const { return version_; }
  uint64_t next_slot() const { return next_slot_; }
  Bytes& out() { return out_; }

  // The tag of a new object of the class: its declaration the first time, a class reference after (the long form
  // above slot 0x7FFF). Returns the object's slot.
  uint64_t Begin(std::string_view class_name, uint16_t schema = 0);
  void Null();
  // A back-reference; the long form above 0x7FFE.
  void Ref(uint64_t slot);
  void U8(uint8_t value);
  void U16(uint16_t value);
  void U32(uint32_t value);
  void F64(double value);
  void Reals(std::initializer_list<double> values);
  void Point(const Point3& p);
  void Zeros(size_t count);
  void Raw(const Bytes& bytes);
  // FF FE FF, the length and the text's UTF-16LE units (ASCII text).
  void String(std::string_view text);
  // A counted list: the count's place now, its value once the elements are written.
  size_t CountPlace();
  void SetCount(size_t place, uint32_t count);

  // The attribute container reference (null, or a container of integer dictionaries) and, from version 17, the
  // persistent id's mask and bytes.
  void EntityHeader(uint64_t persistent_id = 0, const std::map<std::string, Dictionary>& dictionaries = {});
  // The flag block (material, hidden) and the layer reference (0: none).
  void DrawingElement(uint16_t material, bool hidden, uint64_t layer);
  // The string record and 15 bytes of a font.
  void Font();
  // A camera object: eye, target, up (0, 0, 1), two unused reals, perspective, field of view, height, then a
  // string record between zeros, `tail` of them at the end.
  void CameraObject(const Point3& eye, const Point3& target, double field_of_view, size_t tail);

 private:
  int32_t version_;
  uint64_t next_slot_;
  std::map<std::string, uint64_t, std::less<>> classes_;
  Bytes out_;
};

struct Texture {
  std::string file_name;
  double width = 0.0;
  double height = 0.0;
  Bytes image;
};

// Writes a model's objects through an ArchiveWriter. Every method returns the new object's slot.
class ModelWriter {
 public:
  explicit ModelWriter(ArchiveWriter& archive) : w_(archive) {}

  uint64_t Material(std::string_view name, std::array<uint8_t, 4> rgba, double transparency,
                    const std::optional<Texture>& texture = std::nullopt);
  uint64_t Layer(std::string_view name, std::array<uint8_t, 3> rgb, bool hidden);
  // A flat quad with its own four vertices and edges; `material` 0 for none. Below version 4 the material stands
  // in the face's container reference. A texture matrix puts texture coordinates in the face's container.
  uint64_t Quad(const std::array<Point3, 4>& corners, uint64_t material, uint64_t layer,
                const std::optional<std::array<double, 9>>& texture_matrix = std::nullopt);
  // A `rows` by `columns` grid of square faces of `cell` in the xy plane, row by row, sharing their vertices and
  // edges: an edge is declared by the first face that uses it and named by a back-reference after. Returns how many.
  uint32_t Patch(uint32_t rows, uint32_t columns, double cell,
                 const std::function<uint64_t(uint32_t row, uint32_t column)>& material, uint64_t layer);
  // A definition whose entity list `contents` writes, given the definition's slot, returning how many it wrote.
  uint64_t Definition(std::string_view name, uint8_t guid_seed, const std::function<uint32_t(uint64_t)>& contents);
  uint64_t Instance(bool group, std::string_view name, uint64_t definition, const Point3& translation,
                    uint64_t layer = 0, const std::map<std::string, Dictionary>& dictionaries = {});
  uint64_t Text(std::string_view label, const Point3& anchor, const Point3& position, uint32_t kind);
  uint64_t Dimension(const Point3& start, const Point3& end, const Point3& a, const Point3& b, uint32_t mode,
                     double distance);
  // An image placed by 12 transform values (no scale) of the given definition.
  uint64_t Image(uint64_t definition, const Point3& translation, uint8_t guid_seed);

 private:
  void Thumbnail();

  ArchiveWriter& w_;
};

struct Scene {
  std::string name;
  Point3 eye;
  Point3 target;
  double field_of_view = 40.0;
  std::vector<uint64_t> hidden_layers;
};

// A scene list of schema 13 (below 15: cameras and thumbnails as objects) or 15; then a null selected scene. The
// scanner's form has the flags 0x0C00 and its hidden layers closed by the value 1, which the list grammar refuses.
void WriteScenes(ArchiveWriter& archive, const std::vector<Scene>& scenes, uint16_t schema = 13,
                 bool scanner_form = false);

// The document prologue around a model: material count and materials, the layer section, the definition anchor
// (a back-reference to `anchor_layer`), the definitions, the root entity list and the scene list.
struct Document {
  std::function<std::vector<uint64_t>(ModelWriter&)> materials;  // their slots
  std::function<std::vector<uint64_t>(ModelWriter&)> layers;
  std::function<uint32_t(ModelWriter&)> definitions;  // how many
  std::function<uint32_t(ModelWriter&)> roots;        // how many
  std::function<void(ArchiveWriter&)> scenes;
  size_t anchor_layer = 0;  // index into the layers' slots
};

// The header naming "{version.0.1}" then the archive at `slot_base`.
Bytes LegacyFile(int32_t version, uint64_t slot_base, const Document& document);

// The house of House.h in the older format: brick walls on "Walls" (the front wall with the texture matrix), the
// roof on the hidden "Roof", the shed group, three window instances (the first with a dictionary), a text, a
// dimension, and the scenes "Front" (hiding "Roof") and "Above"; with `image`, also an image of the brick texture.
Bytes LegacyHouseFile(int32_t version, bool image = false);

// For measuring, at version 20: the model of LargeModelFile (LargeModel.h), `instances` definitions of `side` by
// `side` square faces sharing their edges, each placed once with a dictionary, ten materials (two textured), five
// layers and five scenes, each hiding one.
Bytes LegacyLargeModelFile(uint32_t instances, uint32_t side);
// The chain of PlacementChainFile (Hostile.h) at version 20: the root places the first of `copies.size()`
// definitions `copies[0]` times, each places the next `copies[i + 1]` times, and the last is empty.
Bytes LegacyPlacementChainFile(std::span<const uint32_t> copies);
// One material, `layers` layers and a definition, the definition anchor naming the last layer: the base probe's
// right candidate is the last it tries, and every other trial reads all layers before failing.
Bytes LegacyManyLayersFile(uint32_t layers);

}  // namespace skpwriter::legacy
