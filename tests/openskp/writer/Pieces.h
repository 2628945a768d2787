// The records that the writer's models share: entity ids handed out in order, instances, definitions, layers,
// scenes with their cameras, attribute dictionaries, and a brick texture.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "writer/SkpWriter.h"

namespace skpwriter {

using Corner = std::array<double, 3>;

// Entity ids are handed out in order, so every record of the file has its own.
class Ids {
 public:
  uint32_t Next() { return next_++; }

 private:
  uint32_t next_ = 1;
};

// A vertex record and an edge record between two vertex ids.
Bytes Vertex(uint32_t id, const Corner& at);
Bytes Edge(uint32_t id, uint32_t start, uint32_t end);
// A flat quad of four corners: its vertices, edges and the face over them, with a material, a layer and the front
// side's texture matrix.
Bytes Quad(Ids& ids, const std::array<Corner, 4>& corners, uint8_t material, std::optional<uint8_t> layer,
           std::optional<std::array<double, 9>> texture_matrix = std::nullopt);

// A `rows` by `columns` patch of square faces of side `cell` in the xy plane, sharing their vertices and edges, on one
// layer, each face taking `material(row, column)`.
Bytes Patch(Ids& ids, uint32_t rows, uint32_t columns, double cell,
            const std::function<uint32_t(uint32_t row, uint32_t column)>& material, uint32_t layer);

Bytes Doubles(std::initializer_list<double> values);

// A transform list of 13 numbers: the linear part as given, the translation, the scale 1.
Bytes Placement(const std::array<double, 9>& linear, double x, double y, double z);
Bytes Placement(double x, double y, double z);

// A component instance or group (by its definition's kind) with an entity header holding `dictionaries` (records
// of AttributeDictionary), a material and a layer.
Bytes Instance(Ids& ids, std::string_view name, uint32_t definition, const Bytes& placement,
               std::optional<uint32_t> material = std::nullopt, std::optional<uint32_t> layer = std::nullopt,
               const Bytes& dictionaries = {});
// A dictionary of one integer entry, as an entity header holds it.
Bytes AttributeDictionary(std::string_view name, std::string_view key, int32_t value);

// A definition record: kind 0 a component, 1 a group.
Bytes Definition(uint32_t id, std::string_view name, uint8_t kind, const Bytes& contents);
Bytes Layer(uint32_t id, std::string_view name, bool hidden);
// A material reference of the model data, which the material XML of the same name completes.
Bytes MaterialReference(uint32_t id, std::string_view name);

Bytes Camera(const Corner& eye, const Corner& target);
// One page of the scene list; `hidden_layers` is its hidden-layer list as stored.
Bytes Scene(std::string_view name, uint32_t id, const Corner& eye, const Corner& target, const Bytes& hidden_layers);
// The scene list record, `selected` naming one page's id.
Bytes Scenes(uint32_t selected, const Bytes& pages);

// An 8 by 8 PNG of bricks and mortar.
Bytes BrickPng();

}  // namespace skpwriter
