// The texture previews of the model's materials, decoded in the background and dropped when gone.
#include "materials/ImagePreviews.h"

#include <unordered_set>

#include "application/presentation/MaterialPresentation.h"

namespace gui {

// Keeps one entry per material id and turns its encoded image into an uploaded preview. Update
// prunes the entries, and GetPreview drives them by polling: it notices a new image, collects a
// finished decode or starts one, so a preview advances only while it is asked for. The uploader is
// not owned and must outlive this object, because the destructor still gives previews back through
// it.
ImagePreviews::ImagePreviews(TextureUploader* uploader) : uploader_(uploader) {}

ImagePreviews::~ImagePreviews() {
  for (auto& [id, entry] : entries_) ClearPreview(entry);
}

// The only place the in-flight count goes down. Resetting a task directly would leave the count
// too high and in time block new decodes.
void ImagePreviews::DropTask(Entry& entry) {
  if (!entry.task) return;
  entry.task.reset();
  --decodes_in_flight_;
}

void ImagePreviews::ClearPreview(Entry& entry) {
  if (!entry.preview) return;
  Release(*entry.preview);
  entry.preview.reset();
}

void ImagePreviews::Update(const detail::ShownModel& model, std::span<const application::MaterialPresentation> rows) {
  if (model.serial != model_serial_) {
    for (auto& [id, entry] : entries_) {
      DropTask(entry);
      ClearPreview(entry);
    }
    entries_.clear();
    model_serial_ = model.serial;
    materials_stamp_known_ = false;
  }
  // The list is rebuilt exactly when the model's revision moves on.
  if (materials_stamp_known_ && model.revision == materials_stamp_) return;
  materials_stamp_ = model.revision;
  materials_stamp_known_ = true;
  std::unordered_set<uint64_t> listed;
  for (const application::MaterialPresentation& row : rows) listed.insert(row.id.entity.GetValue());
  for (auto entry = entries_.begin(); entry != entries_.end();) {
    if (listed.contains(entry->first)) {
      ++entry;
      continue;
    }
    DropTask(entry->second);
    ClearPreview(entry->second);
    entry = entries_.erase(entry);
  }
}

const ImagePreview* ImagePreviews::GetPreview(uint64_t material_id, const application::MaterialImage& image) {
  Entry& entry = entries_[material_id];
  if (image != entry.source) {
    // A decode of the old image must not be taken as the result for the new one.
    DropTask(entry);
    entry.decoded = false;
    entry.source = image;
    if (image == nullptr) ClearPreview(entry);
  }
  if (entry.task) {
    if (std::optional<std::expected<DecodedPreview, image::DecodeError>> result = entry.task->TakeResult()) {
      DropTask(entry);
      entry.decoded = true;
      // The old preview goes even when the decode failed, so the caller gets null rather than a
      // picture of the previous image.
      ClearPreview(entry);
      if (result->has_value()) entry.preview = Upload(**result);
    }
  } else if (entry.source != nullptr && !entry.decoded && decodes_in_flight_ < kMaxDecodes) {
    // The task captures its own copy of the handle, as the entry's source may change or the entry
    // may be erased meanwhile.
    entry.task = DecodeTask::Start([source = entry.source] { return DecodePreview(*source); });
    // Without a thread the texture is simply not previewed this time.
    if (entry.task) {
      ++decodes_in_flight_;
    } else {
      entry.decoded = true;
    }
  }
  // Points into the entry, so it must not be kept across a later Update or GetPreview.
  return entry.preview ? &*entry.preview : nullptr;
}

const ImagePreview* ImagePreviews::GetPreview(const application::MaterialPresentation& row) {
  return GetPreview(row.id.entity.GetValue(), application::ImageOf(row.texture));
}

ImagePreview ImagePreviews::Upload(const DecodedPreview& decoded) {
  return UploadPreview(uploader_, decoded);
}

void ImagePreviews::Release(ImagePreview& preview) {
  ReleasePreview(uploader_, preview);
}

}  // namespace gui
