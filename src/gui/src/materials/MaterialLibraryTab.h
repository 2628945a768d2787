// The "Library" tab of the Materials window: the library's materials as thumbnails grouped by category; a click
// downloads a material and, once it is there, selects the model's identical material or creates one.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/Action.h"
#include "gui/BackgroundTask.h"
#include "gui/ImagePreview.h"
#include "interchange/MaterialFile.h"
#include "interchange/materiallibrary/Library.h"
#include "materials/ImagePreviews.h"

namespace application {
struct PresentationState;
}

namespace gui {

class ImMaterialLibrary {
 public:
  // At most this many thumbnails decode at once.
  static constexpr uint64_t kMaxDecodes = 4;

  explicit ImMaterialLibrary(ImagePreviews& previews);
  ~ImMaterialLibrary();
  ImMaterialLibrary(const ImMaterialLibrary&) = delete;
  ImMaterialLibrary& operator=(const ImMaterialLibrary&) = delete;

  // Replaces the library; thumbnails, the pending click and the message stay.
  void SetLibrary(std::unique_ptr<materiallibrary::Library> library);
  // The tab's content; the library advances only while it is drawn.
  void Draw(const application::PresentationState& presentation, std::vector<application::Action>& actions);
  [[nodiscard]] const ImagePreview* GetPreview(size_t position);

  [[nodiscard]] const std::string& Error() const { return error_; }
  [[nodiscard]] bool HasLibrary() const { return library_ != nullptr; }

 private:
  struct Thumbnail {
    std::optional<BackgroundTask<std::expected<DecodedPreview, image::DecodeError>>> task;
    std::optional<ImagePreview> preview;
    bool failed = false;
  };

  void FollowPendingDownload(const application::PresentationState& presentation,
                             std::vector<application::Action>& actions);
  void DrawTile(const application::PresentationState& presentation, size_t position,
                std::vector<application::Action>& actions);

  ImagePreviews* previews_;
  std::unique_ptr<materiallibrary::Library> library_;
  std::map<std::string, Thumbnail> thumbnails_;
  uint64_t decodes_in_flight_ = 0;
  std::optional<std::string> pending_download_;
  uint64_t pending_model_serial_ = 0;
  std::string error_;
};

// Selects the first material of the model the file matches, else creates the file's material.
void UseLibraryMaterial(const application::PresentationState& presentation, const materialfile::MaterialFile& file,
                        std::vector<application::Action>& actions);

}  // namespace gui
