// A small house as an SKP file: textured walls on their own layer (the front wall's texture turned and enlarged), a
// roof on a layer the file hides, a group, three instances of a window component (the first with an attribute
// dictionary), a text, a dimension and two scenes, the first hiding the roof's layer.
#pragma once

#include "writer/Pieces.h"

namespace skpwriter {

// The model data of the house, its root's positions (and the scenes' cameras) moved by `origin` in inches; the front
// wall's texture stays where the file's texture axes put it. The root holds `extra_root` too.
Bytes HouseModel(const Corner& origin = {}, const Bytes& extra_root = {});
// The whole file: the model data, the units (millimetres), two materials (one textured with a PNG) and a style.
Bytes HouseFile(const Corner& origin = {}, const Bytes& extra_root = {});
// The whole file around the given model data.
Bytes HouseFileAround(const Bytes& model);

}  // namespace skpwriter
