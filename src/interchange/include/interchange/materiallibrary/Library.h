// The material library as the interface sees it: the entries of the index, thumbnails asked for lazily, materials
// downloaded on request and checked against their digests, and a cache folder that keeps a library seen once usable
// offline. Used on the application thread only; Update takes in what the source has finished.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "interchange/materialfile/MaterialFile.h"
#include "interchange/materiallibrary/LibraryIndex.h"
#include "interchange/materiallibrary/LibrarySource.h"

namespace materiallibrary {

enum class LibraryState : uint8_t {
  kLoading = 0,  // the library's index has not answered yet
  kReady = 1,
  kFailed = 2,  // the index did not arrive or did not parse
};

struct LibraryError {
  std::string id;  // the entry's id
  std::string message;
  friend bool operator==(const LibraryError&, const LibraryError&) = default;
};

enum class RequestKind : uint8_t { kIndex = 0, kThumbnail = 1, kMaterial = 2 };

struct PendingRequest {
  RequestKind kind = RequestKind::kIndex;
  std::string id;      // empty for the index
  std::string sha256;  // the entry's digest when it was asked for
};

class Library {
 public:
  // Makes no request yet. An empty cache folder means nothing is read from or written to disk.
  Library(std::unique_ptr<LibrarySource> source, std::filesystem::path cache_folder);

  // Once a frame, before anything else: the first call reads the cached index and asks for the library's own.
  void Update();

  // Loading is reported as Ready while the cached index gives entries.
  [[nodiscard]] LibraryState GetState() const;
  // Valid until the next Update; tiles are addressed by their position here.
  [[nodiscard]] std::span<const LibraryEntry> GetEntries() const { return entries_; }
  // The thumbnail's bytes, or empty while there is none. The first call for an entry reads the cache or asks the
  // source, once while the entry keeps its digest. Valid until the next Update.
  [[nodiscard]] std::span<const uint8_t> GetThumbnail(size_t position);
  // The downloaded material, or null; valid until the next Update.
  [[nodiscard]] const materialfile::MaterialFile* GetMaterial(size_t position) const;
  [[nodiscard]] bool IsDownloading(size_t position) const;
  // Makes the entry's material available from the cache, else by a download, unless it is there or on its way.
  void RequestDownload(size_t position);
  // The download failures since the last call.
  [[nodiscard]] std::vector<LibraryError> TakeErrors();

 private:
  [[nodiscard]] const LibraryEntry* Entry(size_t position) const;
  // The first entry with the id, or null.
  [[nodiscard]] std::optional<size_t> FindEntry(const std::string& id) const;
  [[nodiscard]] std::optional<std::vector<uint8_t>> ReadCacheFile(const std::filesystem::path& relative) const;
  void WriteCacheFile(const std::filesystem::path& relative, std::span<const uint8_t> bytes) const;
  // Drops the materials and thumbnails whose entry the new list changes, then takes the list.
  void ReplaceEntries(std::vector<LibraryEntry> entries);
  void TakeIndex(const LibraryResult& result);
  void TakeThumbnail(const PendingRequest& request, LibraryResult& result);
  void TakeMaterial(const PendingRequest& request, const LibraryResult& result);

  std::unique_ptr<LibrarySource> source_;
  std::filesystem::path cache_folder_;
  bool started_ = false;
  LibraryState state_ = LibraryState::kLoading;
  std::vector<LibraryEntry> entries_;
  std::map<uint64_t, PendingRequest> pending_;
  std::map<std::string, std::vector<uint8_t>, std::less<>> thumbnails_;  // empty: asked for and not there
  std::map<std::string, materialfile::MaterialFile, std::less<>> materials_;
  std::map<std::string, uint64_t, std::less<>> downloads_;  // id to the request in flight
  std::vector<LibraryError> errors_;
};

}  // namespace materiallibrary
