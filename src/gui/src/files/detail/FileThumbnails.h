// The file browser's thumbnails: image files shown in the last frame are decoded in the background, two at a time,
// uploaded as textures, decoded again when the file changes on disk, and forgotten beyond 256 entries off screen.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/parallel/BackgroundTask.h"
#include "gui/ImagePreview.h"

namespace gui::detail {

// ".png", ".jpg", ".jpeg" and ".bmp" in any letter case.
[[nodiscard]] bool IsImageExtension(std::string_view extension);

class FileThumbnails {
 public:
  static constexpr size_t kKeptEntries = 256;
  static constexpr uint64_t kMaxDecodes = 2;
  static constexpr uintmax_t kMaxFileBytes = 32u << 20u;

  // Nanoseconds of a steady clock; tests give their own.
  using Clock = std::function<int64_t()>;

  explicit FileThumbnails(TextureUploader* uploader, Clock clock = {});
  ~FileThumbnails();
  FileThumbnails(const FileThumbnails&) = delete;
  FileThumbnails& operator=(const FileThumbnails&) = delete;

  // Once per frame before the browser draws: collects finished decodes, looks for changed files at most once a
  // second, starts decodes of what the last frame showed, and evicts.
  void Update();
  // Asks for a file's thumbnail; `version` changes when the listed date or size does. What is there now, possibly
  // of an older version; valid until the next call of another member.
  const ImagePreview* Get(const std::filesystem::path& path, std::string_view version);
  [[nodiscard]] bool HasFailed(const std::filesystem::path& path) const;
  // Forgets every entry and gives every texture back; running decodes finish unread.
  void Clear();

  // "Could not start a background task." once a decode could not start, until the next Clear.
  [[nodiscard]] const std::string& Status() const { return status_; }
  [[nodiscard]] uint64_t DecodesInFlight() const { return in_flight_; }
  [[nodiscard]] size_t EntryCount() const { return entries_.size(); }

 private:
  using Result = std::expected<DecodedPreview, std::string>;
  struct Entry {
    std::string version;
    int64_t modified = 0;
    std::optional<parallel::BackgroundTask<Result>> task;
    std::optional<ImagePreview> preview;
    bool done = false;
    bool failed = false;
    uint64_t last_requested = 0;
  };

  void CollectAbandoned();
  void CollectFinished();
  void CheckModified();
  void StartDecodes();
  void Evict();
  void Abandon(Entry& entry);
  void ReleaseTexture(Entry& entry);

  TextureUploader* uploader_;
  Clock clock_;
  uint64_t frame_ = 1;
  uint64_t in_flight_ = 0;
  std::vector<parallel::BackgroundTask<Result>> abandoned_;
  int64_t last_modified_check_ = 0;
  std::unordered_map<std::string, Entry> entries_;
  std::string status_;
};

}  // namespace gui::detail
