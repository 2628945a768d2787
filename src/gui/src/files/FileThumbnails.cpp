// The file browser's image thumbnails, decoded in the background and refreshed when files change.
#include "files/detail/FileThumbnails.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

#include "foundation/files/RegularFile.h"
#include "foundation/text/AsciiCase.h"

namespace gui::detail {
namespace {

// Keeps one entry per path and lets the drawing drive the work: Get stamps an entry with frame_,
// and the next Update looks for that stamp before raising frame_. Update collects finished tasks
// first, so StartDecodes can use the freed slots in the same call. in_flight_ counts the tasks
// held by entries and those moved to abandoned_; a slot is given back only once the task's result
// has been taken. Textures go through ReleaseTexture before an entry is erased or gets a new
// preview.
constexpr int64_t kModifiedCheckInterval = 1'000'000'000;
constexpr int64_t kUnknownTime = std::numeric_limits<int64_t>::min();

int64_t SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Follows links; only equality of two readings matters.
int64_t LastWriteTime(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_time_type time = std::filesystem::last_write_time(path, error);
  return error ? kUnknownTime : static_cast<int64_t>(time.time_since_epoch().count());
}

std::expected<DecodedPreview, std::string> DecodeFile(const std::filesystem::path& path) {
  const std::string unreadable = "unreadable";
  const auto bytes = files::ReadRegularFile(path, FileThumbnails::kMaxFileBytes);
  if (!bytes) return std::unexpected(unreadable);
  std::expected<DecodedPreview, image::DecodeError> preview = DecodePreview(*bytes);
  if (!preview) return std::unexpected(DescribeDecodeError(preview.error()));
  return std::move(*preview);
}

}  // namespace

bool IsImageExtension(std::string_view extension) {
  const std::string lower = AsciiLower(extension);
  return lower == ".png" || lower == ".jpg" || lower == ".jpeg" || lower == ".bmp";
}

FileThumbnails::FileThumbnails(TextureUploader* uploader, Clock clock)
    : uploader_(uploader), clock_(clock ? std::move(clock) : Clock(SteadyNanoseconds)) {}

// Textures go back through uploader_, so the uploader must outlive this object.
FileThumbnails::~FileThumbnails() {
  Clear();
}

void FileThumbnails::Update() {
  CollectAbandoned();
  CollectFinished();
  CheckModified();
  StartDecodes();
  Evict();
  // Raised last, because the steps above recognise what was just shown by last_requested ==
  // frame_. A Get at frame 1 is served by the Update that ends by setting 2.
  ++frame_;
}

// A new path gets an empty entry here. A changed version drops the running decode but keeps the
// preview, so the caller goes on drawing the old picture.
const ImagePreview* FileThumbnails::Get(const std::filesystem::path& path, std::string_view version) {
  Entry& entry = entries_[path.native()];
  if (entry.version != version) {
    Abandon(entry);
    entry.done = false;
    entry.version = std::string(version);
  }
  entry.last_requested = frame_;
  return entry.preview ? &*entry.preview : nullptr;
}

bool FileThumbnails::HasFailed(const std::filesystem::path& path) const {
  const auto found = entries_.find(path.native());
  return found != entries_.end() && found->second.failed;
}

void FileThumbnails::Clear() {
  for (auto& [key, entry] : entries_) {
    Abandon(entry);
    ReleaseTexture(entry);
  }
  // in_flight_ is not reset, since the tasks just abandoned hold their slots until
  // CollectAbandoned sees them finish.
  entries_.clear();
  status_.clear();
}

void FileThumbnails::CollectAbandoned() {
  const auto finished = std::ranges::remove_if(
      abandoned_, [](parallel::BackgroundTask<Result>& task) { return task.TakeResult().has_value(); });
  in_flight_ -= static_cast<uint64_t>(std::ranges::distance(finished));
  abandoned_.erase(finished.begin(), finished.end());
}

void FileThumbnails::CollectFinished() {
  for (auto& [key, entry] : entries_) {
    if (!entry.task) continue;
    std::optional<Result> result = entry.task->TakeResult();
    if (!result) continue;
    entry.task.reset();
    --in_flight_;
    entry.done = true;
    entry.failed = !result->has_value();
    // A failed decode leaves any earlier preview in place, so Get can return a picture while
    // HasFailed is true.
    if (entry.failed) continue;
    ReleaseTexture(entry);
    entry.preview = UploadPreview(uploader_, **result);
  }
}

// The old picture stays on screen until the new decode replaces it.
void FileThumbnails::CheckModified() {
  const int64_t now = clock_();
  if (now - last_modified_check_ < kModifiedCheckInterval) return;
  last_modified_check_ = now;
  for (auto& [key, entry] : entries_) {
    if (!entry.done || entry.last_requested != frame_) continue;
    const int64_t modified = LastWriteTime(std::filesystem::path(key));
    if (modified != kUnknownTime && modified != entry.modified) entry.done = entry.failed = false;
  }
}

// Only what the frame drawn since the last update showed, and never more than two decodes, abandoned ones counted.
void FileThumbnails::StartDecodes() {
  for (auto& [key, entry] : entries_) {
    if (in_flight_ >= kMaxDecodes) return;
    if (entry.last_requested != frame_ || entry.task || entry.done) continue;
    std::filesystem::path path(key);
    // Read before the decode starts, so a write during decoding shows up later as a different time
    // and causes another decode.
    entry.modified = LastWriteTime(path);
    // The task owns its copy of the path because the entry may be erased while it runs.
    entry.task = parallel::BackgroundTask<Result>::Start([path = std::move(path)] { return DecodeFile(path); });
    if (!entry.task) {
      // Marked failed so that it is not started again every frame; a change of the file tries again.
      status_ = parallel::kBackgroundTaskFailed;
      entry.done = entry.failed = true;
      continue;
    }
    ++in_flight_;
  }
}

// Least recently shown first; entries of the frame just drawn stay, however many there are.
void FileThumbnails::Evict() {
  if (entries_.size() <= kKeptEntries) return;
  std::vector<std::pair<uint64_t, const std::string*>> candidates;
  for (const auto& [key, entry] : entries_) {
    if (entry.last_requested < frame_) candidates.emplace_back(entry.last_requested, &key);
  }
  // With 300 entries, 40 of them just shown, there are 260 candidates and min(260, 44) = 44 go;
  // with 290 just shown, the 10 candidates go and 290 stay.
  const size_t count = std::min(candidates.size(), entries_.size() - kKeptEntries);
  std::ranges::partial_sort(
      candidates, candidates.begin() + static_cast<std::ptrdiff_t>(count), [](const auto& first, const auto& second) {
        return first.first != second.first ? first.first < second.first : *first.second < *second.second;
      });
  for (size_t index = 0; index < count; ++index) {
    const auto found = entries_.find(*candidates[index].second);
    Abandon(found->second);
    ReleaseTexture(found->second);
    entries_.erase(found);
  }
}

void FileThumbnails::Abandon(Entry& entry) {
  if (!entry.task) return;
  abandoned_.push_back(std::move(*entry.task));
  // Moving the task out leaves the optional engaged, so without the reset StartDecodes would still
  // see a task here.
  entry.task.reset();
}

// Leaves entry.preview set; callers must overwrite it or erase the entry right after, or the
// texture would be released twice.
void FileThumbnails::ReleaseTexture(Entry& entry) {
  if (entry.preview) ReleasePreview(uploader_, *entry.preview);
}

}  // namespace gui::detail
