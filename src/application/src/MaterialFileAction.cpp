// Turning a read material file into the action that adds the material to the model.
#include "application/MaterialFileAction.h"

namespace application {

CreateMaterialAction MakeCreateMaterialAction(const materialfile::MaterialFile& file) {
  CreateMaterialAction action{
      .name = file.name,
      .color = {file.color[0], file.color[1], file.color[2], file.color[3]},
      .credit = file.credit.IsEmpty() ? std::string() : materialfile::CreditToJsonText(file.credit),
      .metallic = file.metallic,
      .roughness = file.roughness};
  if (file.image) {
    action.texture =
        MaterialTexture{.image = file.image->data, .width = file.image->width, .height = file.image->height};
  }
  for (size_t slot = 0; slot < file.maps.size(); ++slot) {
    if (file.maps[slot]) action.maps[slot] = file.maps[slot]->data;
  }
  return action;
}

}  // namespace application
