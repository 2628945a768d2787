// A small house as an SKP file: textured walls on their own layer (the front wall's texture turned and enlarged), a
// roof on a layer the file hides, a group, three instances of a window component (the first with an attribute
// dictionary), a text, a dimension and two scenes, the first hiding the roof's layer.
#pragma once

#include "writer/SkpWriter.h"

namespace skpwriter {

// The model data of the house.
Bytes HouseModel();
// The whole file: the model data, the units (millimetres), two materials (one textured with a PNG) and a style.
Bytes HouseFile();

}  // namespace skpwriter
