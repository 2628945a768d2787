// The saved views of a file: which carry a camera the model can use, converted to metres, and the scenes made of
// them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "assembly/detail/SkpDocument.h"
#include "conversion/detail/ImportRecords.h"
#include "model/Scene.h"

namespace openskp {

// None unless eye, target and up are present and finite, the field of view lies strictly between 0 and 180
// degrees, the line of sight and the up vector are non-zero and not parallel, and an orthographic view has a
// positive finite height.
std::optional<SkpCamera> MakeSkpPageCamera(const SkpScene& page);

// The eye of an orthographic camera moved along the line of sight to where the field of view spans its height; a
// perspective camera's eye unchanged.
std::array<double, 3> PlacedEye(const SkpCamera& camera);

struct SkpScenes {
  std::vector<model::Scene> scenes;    // hidden-layer lists present and empty
  std::vector<const SkpScene*> pages;  // the page each scene came from
  uint64_t without_camera = 0;
};

// A scene for every page with a usable camera, in file order; an unnamed page is named "Scene <n>", n counting the
// scenes accepted before it.
SkpScenes MakeSkpScenes(const std::vector<SkpScene>& pages);

}  // namespace openskp
