// The texture previews of the open model's materials, one per material: decoded in the background two at a time,
// kept while the material keeps its texture object, and given back when the material, its texture or the model
// goes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>

#include "application/materials/MaterialImage.h"
#include "detail/ShownModel.h"
#include "foundation/parallel/BackgroundTask.h"
#include "gui/ImagePreview.h"

namespace application {
struct MaterialPresentation;
}  // namespace application

namespace gui {

class ImagePreviews {
 public:
  // At most this many texture decodes run at once.
  static constexpr uint64_t kMaxDecodes = 2;

  explicit ImagePreviews(TextureUploader* uploader);
  ~ImagePreviews();
  ImagePreviews(const ImagePreviews&) = delete;
  ImagePreviews& operator=(const ImagePreviews&) = delete;

  // Once a frame, open or not: another model empties the cache; a rebuilt material list drops the entries of
  // materials no longer in it.
  void Update(const detail::ShownModel& model, std::span<const application::MaterialPresentation> rows);
  // The preview of the material's image, once decoded; a new image handle starts a new decode, keeping the old
  // preview on show until it is done.
  [[nodiscard]] const ImagePreview* GetPreview(uint64_t material_id, const application::MaterialImage& image);
  [[nodiscard]] const ImagePreview* GetPreview(const application::MaterialPresentation& row);

  [[nodiscard]] ImagePreview Upload(const DecodedPreview& decoded);
  void Release(ImagePreview& preview);

  [[nodiscard]] uint64_t DecodesInFlight() const { return decodes_in_flight_; }
  [[nodiscard]] size_t EntryCount() const { return entries_.size(); }

 private:
  using DecodeTask = parallel::BackgroundTask<std::expected<DecodedPreview, image::DecodeError>>;
  struct Entry {
    application::MaterialImage source;
    std::optional<DecodeTask> task;
    // A result for this source was taken (either way), so it is not decoded again.
    bool decoded = false;
    std::optional<ImagePreview> preview;
  };
  void DropTask(Entry& entry);
  void ClearPreview(Entry& entry);

  TextureUploader* uploader_;
  uint64_t model_serial_ = 0;
  uint64_t materials_stamp_ = 0;
  bool materials_stamp_known_ = false;
  uint64_t decodes_in_flight_ = 0;
  std::unordered_map<uint64_t, Entry> entries_;
};

}  // namespace gui
