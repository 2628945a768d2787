// A house for the scene builders as an SKP file: a textured front wall, a door component placed three times (once
// mirrored) and a fourth time painted, a handle group inside the door with a half-transparent material, and a bench
// on a coloured layer.
#pragma once

#include "writer/SkpWriter.h"

namespace scenetest {

skpwriter::Bytes SceneHouseFile();

}  // namespace scenetest
