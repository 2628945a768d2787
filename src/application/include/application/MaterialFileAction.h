// Turning a read material file into the action that adds it to the model.
#pragma once

#include "application/SessionAction.h"
#include "interchange/MaterialFile.h"

namespace application {

// The name, texture, colour, finish and maps of the record, and its credit as JSON text when it has one; the id,
// category, tags, thumbnail and entry names stay behind.
[[nodiscard]] CreateMaterialAction MakeCreateMaterialAction(const materialfile::MaterialFile& file);

}  // namespace application
