// Which hidden elements the view shows, as the selection queries and the edit host pass it on.
#pragma once

namespace application {

struct HiddenDisplay {
  // Hidden edges, faces and annotations.
  bool hidden_geometry = false;
  // Hidden groups and component instances.
  bool hidden_objects = false;
};

}  // namespace application
