// The material library: its index, lazy thumbnails, verified downloads and the offline cache folder.
#include "interchange/materiallibrary/Library.h"

#include <string_view>
#include <system_error>
#include <utility>

#include "foundation/files/AtomicFile.h"
#include "foundation/files/RegularFile.h"
#include "foundation/hash/Sha256.h"
#include "interchange/materialfile/MaterialFileIo.h"

namespace materiallibrary {
namespace {

namespace fs = std::filesystem;

std::string_view AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Ids and digests come from the index, whose rules keep them to plain file names.
fs::path MaterialCachePath(const LibraryEntry& entry) {
  return fs::path(entry.id) / (entry.sha256 + ".qvmat");
}

fs::path ThumbnailCachePath(const LibraryEntry& entry) {
  return fs::path(entry.id) / (entry.sha256 + "-thumbnail.jpg");
}

// The material the bytes hold when they are the file the index describes.
std::expected<materialfile::MaterialFile, std::string> ReadVerifiedMaterial(std::span<const uint8_t> bytes,
                                                                            std::string_view sha256) {
  if (hash::Sha256Hex(bytes) != sha256) return std::unexpected("The downloaded material doesn't match the library");
  return materialfile::ReadMaterialFile(bytes);
}

}  // namespace

Library::Library(std::unique_ptr<LibrarySource> source, std::filesystem::path cache_folder)
    : source_(std::move(source)), cache_folder_(std::move(cache_folder)) {}

void Library::Update() {
  if (!started_) {
    started_ = true;
    if (const auto cached = ReadCacheFile("index.json")) {
      if (auto parsed = ParseIndex(AsText(*cached))) ReplaceEntries(std::move(*parsed));
    }
    // Asked once for the library's lifetime; a failure is not retried.
    pending_.emplace(source_->Request("index.json"), PendingRequest{.kind = RequestKind::kIndex});
  }
  for (LibraryResult& result : source_->TakeCompleted()) {
    const auto found = pending_.find(result.id);
    if (found == pending_.end()) continue;
    const PendingRequest request = std::move(found->second);
    pending_.erase(found);
    switch (request.kind) {
      case RequestKind::kIndex:
        TakeIndex(result);
        break;
      case RequestKind::kThumbnail:
        TakeThumbnail(request, result);
        break;
      case RequestKind::kMaterial:
        TakeMaterial(request, result);
        break;
    }
  }
}

LibraryState Library::GetState() const {
  return state_ == LibraryState::kLoading && !entries_.empty() ? LibraryState::kReady : state_;
}

std::span<const uint8_t> Library::GetThumbnail(size_t position) {
  const LibraryEntry* entry = Entry(position);
  if (!entry) return {};
  if (const auto found = thumbnails_.find(entry->id); found != thumbnails_.end()) return found->second;
  if (auto cached = ReadCacheFile(ThumbnailCachePath(*entry))) {
    return thumbnails_.emplace(entry->id, std::move(*cached)).first->second;
  }
  // The empty placeholder keeps the thumbnail from being asked for again while the entry keeps its digest.
  thumbnails_.emplace(entry->id, std::vector<uint8_t>());
  pending_.emplace(source_->Request(entry->id + "/thumbnail.jpg"),
                   PendingRequest{.kind = RequestKind::kThumbnail, .id = entry->id, .sha256 = entry->sha256});
  return {};
}

const materialfile::MaterialFile* Library::GetMaterial(size_t position) const {
  const LibraryEntry* entry = Entry(position);
  if (!entry) return nullptr;
  const auto found = materials_.find(entry->id);
  return found == materials_.end() ? nullptr : &found->second;
}

bool Library::IsDownloading(size_t position) const {
  const LibraryEntry* entry = Entry(position);
  return entry && downloads_.contains(entry->id);
}

void Library::RequestDownload(size_t position) {
  const LibraryEntry* entry = Entry(position);
  if (!entry || materials_.contains(entry->id) || downloads_.contains(entry->id)) return;
  // A cached file that is not the one the index names is passed over, and later replaced by the download.
  if (const auto cached = ReadCacheFile(MaterialCachePath(*entry))) {
    if (auto material = ReadVerifiedMaterial(*cached, entry->sha256)) {
      materials_.emplace(entry->id, std::move(*material));
      return;
    }
  }
  const uint64_t request = source_->Request(entry->id + "/material.qvmat");
  pending_.emplace(request, PendingRequest{.kind = RequestKind::kMaterial, .id = entry->id, .sha256 = entry->sha256});
  downloads_.emplace(entry->id, request);
}

std::vector<LibraryError> Library::TakeErrors() {
  return std::exchange(errors_, {});
}

const LibraryEntry* Library::Entry(size_t position) const {
  return position < entries_.size() ? &entries_[position] : nullptr;
}

std::optional<size_t> Library::FindEntry(const std::string& id) const {
  for (size_t position = 0; position < entries_.size(); ++position) {
    if (entries_[position].id == id) return position;
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> Library::ReadCacheFile(const std::filesystem::path& relative) const {
  if (cache_folder_.empty()) return std::nullopt;
  auto bytes = files::ReadRegularFile(cache_folder_ / relative, kMaxItemBytes);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

void Library::WriteCacheFile(const std::filesystem::path& relative, std::span<const uint8_t> bytes) const {
  if (cache_folder_.empty()) return;
  const fs::path path = cache_folder_ / relative;
  std::error_code ignored;
  fs::create_directories(path.parent_path(), ignored);
  // A replacement that fails leaves the earlier file whole; the cache is only a convenience, so nothing is said.
  static_cast<void>(files::ReplaceFileAtomically(path, AsText(bytes)));
}

void Library::ReplaceEntries(std::vector<LibraryEntry> entries) {
  std::erase_if(materials_, [&](const auto& material) { return ItemChanged(entries_, entries, material.first); });
  std::erase_if(thumbnails_, [&](const auto& thumbnail) { return ItemChanged(entries_, entries, thumbnail.first); });
  entries_ = std::move(entries);
}

void Library::TakeIndex(const LibraryResult& result) {
  if (result.outcome) {
    if (auto parsed = ParseIndex(AsText(*result.outcome))) {
      WriteCacheFile("index.json", *result.outcome);
      ReplaceEntries(std::move(*parsed));
      state_ = LibraryState::kReady;
      return;
    }
  }
  // The entries of a cached index stay: the library is offline but what it saved can be shown.
  state_ = LibraryState::kFailed;
}

void Library::TakeThumbnail(const PendingRequest& request, LibraryResult& result) {
  // Failures and empty answers keep the placeholder: no picture, and no second request.
  if (!result.outcome || result.outcome->empty()) return;
  const auto position = FindEntry(request.id);
  if (!position || entries_[*position].sha256 != request.sha256) return;
  WriteCacheFile(ThumbnailCachePath(entries_[*position]), *result.outcome);
  thumbnails_.insert_or_assign(request.id, std::move(*result.outcome));
}

void Library::TakeMaterial(const PendingRequest& request, const LibraryResult& result) {
  if (const auto download = downloads_.find(request.id);
      download != downloads_.end() && download->second == result.id) {
    downloads_.erase(download);
  }
  const auto position = FindEntry(request.id);
  if (!position) return;
  if (entries_[*position].sha256 != request.sha256) {
    // A newer index changed the material while it was on its way: fetch the current one instead.
    RequestDownload(*position);
    return;
  }
  if (!result.outcome) {
    errors_.push_back({.id = request.id, .message = result.outcome.error()});
    return;
  }
  auto material = ReadVerifiedMaterial(*result.outcome, request.sha256);
  if (!material) {
    errors_.push_back({.id = request.id, .message = std::move(material.error())});
    return;
  }
  WriteCacheFile(MaterialCachePath(entries_[*position]), *result.outcome);
  materials_.insert_or_assign(request.id, std::move(*material));
}

}  // namespace materiallibrary
