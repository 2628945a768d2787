// The downloading material library as the Materials window's Library tab uses it: the entries as tiles grouped by
// category, their thumbnails and swatches, and a click that selects the model's identical material or creates
// one, downloading the material first when it is not there yet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "application/actions/SessionAction.h"
#include "model/Color.h"

namespace materialfile {
struct MaterialFile;
}  // namespace materialfile
namespace materiallibrary {
class Library;
struct LibraryEntry;
}  // namespace materiallibrary

namespace application {

struct PresentationState;

enum class MaterialLibraryState : uint8_t {
  kLoading = 0,
  kReady = 1,
  // Offline or unreadable: the tiles, if any, are those saved on this computer.
  kFailed = 2,
};

struct MaterialLibraryTile {
  std::string id;
  std::string name;
  std::string category;
  // One line naming the source, authors and licence; empty for none.
  std::string credit;
  // Changes when the entry's material does, so a thumbnail is decoded again.
  std::string thumbnail_key;
};

// The look of a tile once its material is downloaded.
struct MaterialLibrarySwatch {
  bool has_image = false;
  // Shown where the material has no image.
  model::Color color;
  // The paint material is this one.
  bool painted = false;
};

class MaterialLibrary {
 public:
  explicit MaterialLibrary(std::unique_ptr<materiallibrary::Library> library);
  ~MaterialLibrary();
  MaterialLibrary(const MaterialLibrary&) = delete;
  MaterialLibrary& operator=(const MaterialLibrary&) = delete;

  // Once a frame while the tab shows: takes in what the library finished, and gives the action of a clicked
  // material whose download arrived meanwhile. A click made for another model is dropped.
  [[nodiscard]] std::optional<SessionAction> Update(const PresentationState& presentation);
  [[nodiscard]] MaterialLibraryState GetState() const;
  // Valid until the next Update; tiles are addressed by their position here.
  [[nodiscard]] std::span<const MaterialLibraryTile> GetTiles() const { return tiles_; }
  // The tiles' positions grouped by category, in the order each category first occurs.
  [[nodiscard]] std::span<const size_t> GetDisplayOrder() const { return order_; }
  // Empty while there is none; the first call asks for it. Valid until the next Update.
  [[nodiscard]] std::span<const uint8_t> GetThumbnail(size_t position);
  // None until the tile's material is downloaded.
  [[nodiscard]] std::optional<MaterialLibrarySwatch> GetSwatch(size_t position,
                                                               const PresentationState& presentation) const;
  [[nodiscard]] bool IsDownloading(size_t position) const;
  // The action of a clicked tile, or none while its material downloads.
  [[nodiscard]] std::optional<SessionAction> Choose(size_t position, const PresentationState& presentation);
  // The last download failure of a clicked tile, as the tab shows it; empty after the next click.
  [[nodiscard]] const std::string& GetError() const { return error_; }

 private:
  // Rebuilds the tiles when the library's entries changed.
  void RebuildTiles();

  std::unique_ptr<materiallibrary::Library> library_;
  std::vector<materiallibrary::LibraryEntry> shown_entries_;
  std::vector<MaterialLibraryTile> tiles_;
  std::vector<size_t> order_;
  std::optional<std::string> pending_download_;
  uint64_t pending_model_serial_ = 0;
  std::string error_;
};

// Selects the first material of the model the file matches, else creates the file's material.
[[nodiscard]] SessionAction UseLibraryMaterial(const PresentationState& presentation,
                                               const materialfile::MaterialFile& file);

}  // namespace application
