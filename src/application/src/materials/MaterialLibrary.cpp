// The material library behind the Materials window's Library tab: tiles, swatches, downloads and clicks.
#include "application/materials/MaterialLibrary.h"

#include <algorithm>
#include <utility>

#include "application/materials/MaterialFileAction.h"
#include "application/materials/MaterialLibraryOrder.h"
#include "application/materials/MaterialValues.h"
#include "application/presentation/ModelLists.h"
#include "application/presentation/PresentationState.h"
#include "interchange/materialfile/MaterialTransfer.h"
#include "interchange/materiallibrary/Library.h"

namespace application {

// Turns a click on a library tile into an action: a material already in the model that matches the
// file is selected for painting, and only without a match is a new one created. Choose does this
// at once if the file is at hand; otherwise it remembers one wanted download, which Update
// finishes on a later call. Update must therefore be called regularly, and it also keeps the tiles
// in step with the library's entries.
SessionAction UseLibraryMaterial(const PresentationState& presentation, const materialfile::MaterialFile& file) {
  if (presentation.materials != nullptr) {
    for (const MaterialPresentation& row : *presentation.materials) {
      if (materialfile::MaterialMatchesFile(row.name, row.color, row.texture.get(), file)) {
        return SelectPaintMaterialAction{.material = row.id};
      }
    }
  }
  return MakeCreateMaterialAction(file);
}

MaterialLibrary::MaterialLibrary(std::unique_ptr<materiallibrary::Library> library) : library_(std::move(library)) {}

// Defined here, where Library is a complete type, as destroying the unique_ptr requires.
MaterialLibrary::~MaterialLibrary() = default;

// Tiles stay parallel to the library's entries: the same position is used for both, so only order_
// may hold the display order and tiles_ must not be sorted.
void MaterialLibrary::RebuildTiles() {
  const std::span<const materiallibrary::LibraryEntry> entries = library_->GetEntries();
  // Runs on every Update, so unchanged entries return early and cost only the comparison.
  if (std::ranges::equal(entries, shown_entries_)) return;
  shown_entries_.assign(entries.begin(), entries.end());
  tiles_.clear();
  tiles_.reserve(entries.size());
  for (const materiallibrary::LibraryEntry& entry : entries) {
    // The thumbnail key joins id and hash: id "oak" with hash "ab12" gives "oak/ab12". A new hash
    // gives a new key, so a picture cached under the old one is not reused.
    tiles_.push_back({.id = entry.id,
                      .name = entry.name,
                      .category = entry.category,
                      .credit = materialfile::FormatCredit(entry.credit),
                      .thumbnail_key = entry.id + "/" + entry.sha256});
  }
  order_ = LibraryDisplayOrder(entries);
}

std::optional<SessionAction> MaterialLibrary::Update(const PresentationState& presentation) {
  library_->Update();
  RebuildTiles();
  // A click belongs to the model it was made in; after a change of model its download must not add
  // a material to the new one.
  if (pending_download_ && presentation.model_serial != pending_model_serial_) pending_download_.reset();
  // Taking the errors empties the list even for downloads that nobody waits for; only the wanted
  // one sets the message and ends the wait.
  for (const materiallibrary::LibraryError& failure : library_->TakeErrors()) {
    if (pending_download_ && failure.id == *pending_download_) {
      pending_download_.reset();
      error_ = "Couldn't download the material: " + failure.message;
    }
  }
  if (!pending_download_) return std::nullopt;
  // Looked up by id because the entries may have moved since the click. If the entry has gone, the
  // wait ends without a message.
  const auto found = std::ranges::find(tiles_, *pending_download_, &MaterialLibraryTile::id);
  if (found == tiles_.end()) {
    pending_download_.reset();
    return std::nullopt;
  }
  const materialfile::MaterialFile* file = library_->GetMaterial(static_cast<size_t>(found - tiles_.begin()));
  // Not there yet: the download stays pending and the next Update looks again.
  if (file == nullptr) return std::nullopt;
  // Cleared before returning, so one click yields one action.
  pending_download_.reset();
  return UseLibraryMaterial(presentation, *file);
}

MaterialLibraryState MaterialLibrary::GetState() const {
  switch (library_->GetState()) {
    case materiallibrary::LibraryState::kLoading:
      return MaterialLibraryState::kLoading;
    case materiallibrary::LibraryState::kReady:
      return MaterialLibraryState::kReady;
    case materiallibrary::LibraryState::kFailed:
      break;
  }
  return MaterialLibraryState::kFailed;
}

std::span<const uint8_t> MaterialLibrary::GetThumbnail(size_t position) {
  return library_->GetThumbnail(position);
}

std::optional<MaterialLibrarySwatch> MaterialLibrary::GetSwatch(size_t position,
                                                                const PresentationState& presentation) const {
  // Without the file's contents there is no swatch; this only looks and does not request a
  // download.
  const materialfile::MaterialFile* file = library_->GetMaterial(position);
  if (file == nullptr) return std::nullopt;
  const MaterialValues* paint = presentation.paint_material_values.get();
  return MaterialLibrarySwatch{
      .has_image = file->image.has_value(),
      .color = {file->color[0], file->color[1], file->color[2], file->color[3]},
      .painted = paint != nullptr &&
                 materialfile::MaterialMatchesFile(paint->name, paint->color, paint->texture.get(), *file)};
}

bool MaterialLibrary::IsDownloading(size_t position) const {
  return library_->IsDownloading(position);
}

std::optional<SessionAction> MaterialLibrary::Choose(size_t position, const PresentationState& presentation) {
  // Each click clears the old message first, even if the position turns out to be out of range.
  error_.clear();
  if (position >= tiles_.size()) return std::nullopt;
  if (const materialfile::MaterialFile* file = library_->GetMaterial(position)) {
    // A later click wins: an earlier download still awaited no longer leads to an action.
    pending_download_.reset();
    return UseLibraryMaterial(presentation, *file);
  }
  // Replaces any earlier wanted id, so only the last tile clicked is used when its file arrives.
  pending_download_ = tiles_[position].id;
  pending_model_serial_ = presentation.model_serial;
  library_->RequestDownload(position);
  return std::nullopt;
}

}  // namespace application
