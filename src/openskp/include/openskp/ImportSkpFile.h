// Opening an SKP file as a new model, and the view its first usable scene gives.
#pragma once

#include <expected>
#include <filesystem>

#include "foundation/cgmath/Point.h"
#include "interchange/ImportedModel.h"

namespace openskp {

// Reads, parses and converts the file. A file that can't be read gives kind 0 "failed to read '<path>': <reason>";
// one the reader or the conversion refuses kind 1 "failed to parse '<path>': <reason>"; a conversion step its own
// kind and "failed to open '<path>': <reason>".
std::expected<interchange::ImportedModel, interchange::ImportError> ImportSkpFile(const std::filesystem::path& path);

// The same read for a file imported as a component to place under the pointer: contents that lie beyond the
// supported coordinate range but whose extent fits it are moved by a whole offset into it (interchange's
// OffsetIntoRange), and a warning of kind 6 names the offset. The model's scenes keep the file's cameras.
std::expected<interchange::ImportedModel, interchange::ImportError> ImportSkpAsComponent(
    const std::filesystem::path& path);

// The camera as a view takes it: an orthographic camera's eye moved along its line of sight to where the field of
// view spans its height.
struct ViewCameraValues {
  cgmath::Point3<double> eye;
  cgmath::Point3<double> target;
  cgmath::Vector3<double> up;
  bool perspective = true;
  double field_of_view = 35.0;  // degrees
};
ViewCameraValues SkpCameraToViewCamera(const interchange::SkpCamera& camera);

}  // namespace openskp
