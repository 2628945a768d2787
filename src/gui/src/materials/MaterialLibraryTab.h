// The "Library" tab of the Materials window: the library's materials as thumbnails grouped by category; a click
// downloads a material and, once it is there, selects the model's identical material or creates one.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "application/actions/Action.h"
#include "foundation/parallel/BackgroundTask.h"
#include "gui/ImagePreview.h"
#include "materials/ImagePreviews.h"

namespace application {
class MaterialLibrary;
struct PresentationState;
}  // namespace application

namespace gui {

class ImMaterialLibrary {
 public:
  // At most this many thumbnails decode at once.
  static constexpr uint64_t kMaxDecodes = 4;

  explicit ImMaterialLibrary(ImagePreviews& previews);
  ~ImMaterialLibrary();
  ImMaterialLibrary(const ImMaterialLibrary&) = delete;
  ImMaterialLibrary& operator=(const ImMaterialLibrary&) = delete;

  // Replaces the library, which must outlive the tab; thumbnails stay.
  void SetLibrary(application::MaterialLibrary* library) { library_ = library; }
  // The tab's content; the library advances only while it is drawn.
  void Draw(const application::PresentationState& presentation, std::vector<application::Action>& actions);
  [[nodiscard]] const ImagePreview* GetPreview(size_t position);

  [[nodiscard]] bool HasLibrary() const { return library_ != nullptr; }

 private:
  struct Thumbnail {
    std::optional<parallel::BackgroundTask<std::expected<DecodedPreview, image::DecodeError>>> task;
    std::optional<ImagePreview> preview;
    bool failed = false;
  };

  void DrawTile(const application::PresentationState& presentation, size_t position,
                std::vector<application::Action>& actions);

  ImagePreviews* previews_;
  application::MaterialLibrary* library_ = nullptr;
  std::map<std::string, Thumbnail> thumbnails_;
  uint64_t decodes_in_flight_ = 0;
};

}  // namespace gui
