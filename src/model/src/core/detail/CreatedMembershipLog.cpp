// The created-membership log: encoding each change against the one before it, and reading them back in order.
#include "core/detail/CreatedMembershipLog.h"

#include <algorithm>
#include <utility>

#include "core/detail/VarUint.h"
#include "foundation/parallel/ParallelFor.h"

namespace model::detail {
namespace {

// The header byte: the list in the low four bits, then the flag, then whether the context repeats, then in the
// top two bits a small id difference plus one (zigzagged 0 to 2: the same id, one down or one up), or 0 when the
// difference follows as a number.
constexpr uint8_t kListBits = 0x0F;
constexpr uint8_t kInserted = 0x10;
constexpr uint8_t kSameContext = 0x20;
constexpr int kShortDifferenceShift = 6;
constexpr uint64_t kLargestShortDifference = 2;

// Differences of ids in either direction as small unsigned numbers.
constexpr uint64_t ZigZag(uint64_t difference) {
  return (difference << 1) ^ static_cast<uint64_t>(static_cast<int64_t>(difference) >> 63);
}
uint64_t UnZigZag(uint64_t value) {
  return (value >> 1) ^ (~(value & 1) + 1);
}

}  // namespace

CreatedMembershipLog::Iterator::Iterator(const uint8_t* at, const uint8_t* end) : at_(at), end_(end) {
  if (at_ != end_) Decode();
}

CreatedMembershipLog::Iterator& CreatedMembershipLog::Iterator::operator++() {
  at_ = next_;
  if (at_ != end_) Decode();
  return *this;
}

void CreatedMembershipLog::Iterator::Decode() {
  const uint8_t* read = at_;
  const uint8_t header = *read++;
  current_.list = static_cast<ListNumber>(header & kListBits);
  current_.inserted = (header & kInserted) != 0;
  if ((header & kSameContext) == 0) current_.context = TakeVarUint(read);
  const uint8_t short_difference = header >> kShortDifferenceShift;
  current_.id += UnZigZag(short_difference != 0 ? short_difference - 1u : TakeVarUint(read));
  next_ = read;
}

CreatedMembershipLog::CreatedMembershipLog(const CreatedMembershipLog& other)
    : bytes_(other.bytes_),
      size_(other.size_),
      capacity_(other.size_),
      last_context_(other.last_context_),
      last_id_(other.last_id_),
      notes_(other.notes_),
      last_note_(other.last_note_),
      notes_complete_(other.notes_complete_) {}

CreatedMembershipLog::CreatedMembershipLog(CreatedMembershipLog&& other) noexcept
    : bytes_(std::move(other.bytes_)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      last_context_(std::exchange(other.last_context_, 0)),
      last_id_(std::exchange(other.last_id_, 0)),
      notes_(std::move(other.notes_)),
      last_note_(std::exchange(other.last_note_, std::nullopt)),
      notes_complete_(std::exchange(other.notes_complete_, true)) {
  other.notes_.clear();
}

CreatedMembershipLog& CreatedMembershipLog::operator=(const CreatedMembershipLog& other) {
  if (this != &other) {
    bytes_ = other.bytes_;
    size_ = other.size_;
    capacity_ = std::max(capacity_, other.size_);
    last_context_ = other.last_context_;
    last_id_ = other.last_id_;
    notes_ = other.notes_;
    last_note_ = other.last_note_;
    notes_complete_ = other.notes_complete_;
  }
  return *this;
}

CreatedMembershipLog& CreatedMembershipLog::operator=(CreatedMembershipLog&& other) noexcept {
  if (this != &other) {
    bytes_ = std::move(other.bytes_);
    other.bytes_.clear();
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    last_context_ = std::exchange(other.last_context_, 0);
    last_id_ = std::exchange(other.last_id_, 0);
    notes_ = std::move(other.notes_);
    other.notes_.clear();
    last_note_ = std::exchange(other.last_note_, std::nullopt);
    notes_complete_ = std::exchange(other.notes_complete_, true);
  }
  return *this;
}

void CreatedMembershipLog::Encode(const CreatedMembership& change) {
  uint8_t header = static_cast<uint8_t>(static_cast<uint32_t>(change.list) & kListBits);
  if (change.inserted) header |= kInserted;
  if (change.context == last_context_) header |= kSameContext;
  const uint64_t difference = ZigZag(change.id - last_id_);
  const bool short_difference = difference <= kLargestShortDifference;
  if (short_difference) header |= static_cast<uint8_t>((difference + 1) << kShortDifferenceShift);
  bytes_.push_back(header);
  if (change.context != last_context_) PutVarUint(bytes_, change.context);
  if (!short_difference) PutVarUint(bytes_, difference);
  last_context_ = change.context;
  last_id_ = change.id;
  ++size_;
}

void CreatedMembershipLog::push_back(const CreatedMembership& change) {
  if (size_ == capacity_) capacity_ = size_ + std::max<uint64_t>(size_, 1);
  Encode(change);
  notes_complete_ = false;
}

void CreatedMembershipLog::push_back(const CreatedMembership& change, ChangeCategory categories) {
  if (size_ == capacity_) capacity_ = size_ + std::max<uint64_t>(size_, 1);
  Encode(change);
  AddNote({IsContextList(change.list) ? change.context : kNoteWithoutContext, categories});
}

void CreatedMembershipLog::AddNote(const Note& note) {
  // A run of changes mostly repeats the note of the change before.
  if (last_note_ == note) return;
  last_note_ = note;
  const auto at = std::ranges::lower_bound(notes_, note);
  if (at == notes_.end() || *at != note) notes_.insert(at, note);
}

void CreatedMembershipLog::Append(const CreatedMembershipLog& other) {
  if (other.size_ > capacity_ - size_) capacity_ = size_ + std::max(size_, other.size_);
  if (!other.empty()) {
    // Only the other's first change was encoded against an empty log; each later one against the change before
    // it, as here, so their bytes are copied as they are.
    Iterator second = other.begin();
    Encode(*second++);
    const auto rest = static_cast<size_t>(second.at_ - other.bytes_.data());
    bytes_.insert(bytes_.end(), other.bytes_.begin() + static_cast<std::ptrdiff_t>(rest), other.bytes_.end());
    size_ += other.size_ - 1;
    last_context_ = other.last_context_;
    last_id_ = other.last_id_;
  }
  for (const Note& note : other.notes_) AddNote(note);
  notes_complete_ = notes_complete_ && other.notes_complete_;
}

void CreatedMembershipLog::AppendInParallel(uint64_t count,
                                            const std::function<void(uint64_t, CreatedMembershipLog&)>& changes_of) {
  // Each part encodes its items from the change the item before it made, as the log would have it then, so the
  // parts' bytes only need to be laid end to end; the copying is spread over the threads too. Finding that change
  // asks changes_of again, which is why it must be pure.
  std::vector<CreatedMembershipLog> parts((count + kPartItems - 1) / kPartItems);
  parallel::ParallelFor(parts.size(), 1, [&](size_t begin, size_t end) {
    for (size_t p = begin; p < end; ++p) {
      CreatedMembershipLog& part = parts[p];
      const uint64_t first = p * kPartItems;
      const uint64_t last = std::min(count, first + kPartItems);
      part.last_context_ = last_context_;
      part.last_id_ = last_id_;
      CreatedMembershipLog before;
      for (uint64_t item = first; item-- > 0 && before.empty();) changes_of(item, before);
      if (!before.empty()) {
        part.last_context_ = before.last_context_;
        part.last_id_ = before.last_id_;
      }
      part.reserve(2 * (last - first));
      for (uint64_t i = first; i < last; ++i) changes_of(i, part);
    }
  });
  std::vector<size_t> offsets(parts.size() + 1, bytes_.size());
  for (size_t p = 0; p < parts.size(); ++p) offsets[p + 1] = offsets[p] + parts[p].bytes_.size();
  bytes_.resize(offsets.back());
  parallel::ParallelFor(parts.size(), 1, [&](size_t begin, size_t end) {
    for (size_t p = begin; p < end; ++p) std::ranges::copy(parts[p].bytes_, bytes_.begin() + offsets[p]);
  });
  for (const CreatedMembershipLog& part : parts) {
    if (part.empty()) continue;
    size_ += part.size_;
    last_context_ = part.last_context_;
    last_id_ = part.last_id_;
    for (const Note& note : part.notes_) AddNote(note);
    notes_complete_ = notes_complete_ && part.notes_complete_;
    if (part.last_note_) last_note_ = part.last_note_;
  }
  if (size_ > capacity_) capacity_ = size_;
}

void CreatedMembershipLog::AppendInsertionRun(uint64_t context, uint64_t first, std::span<const EntityType> kinds,
                                              const InsertionsByKind& insertions) {
  if (kinds.empty()) return;
  const auto note_of = [&](ListNumber list, ChangeCategory categories) {
    return Note{IsContextList(list) ? context : kNoteWithoutContext, categories};
  };
  const auto push_item = [&](uint64_t i) {
    const KindInsertions& item = insertions[static_cast<uint32_t>(kinds[i])];
    push_back({context, item.list, first + i, true}, item.categories);
    if (item.also) push_back({context, *item.also, first + i, true}, item.also_categories);
  };
  push_item(0);
  const uint64_t count = kinds.size();
  if (count == 1) return;

  // After the first item every change names this context and the id one above the change before (a first list)
  // or the same id (a second list).
  constexpr uint8_t kNextId = (ZigZag(1) + 1) << kShortDifferenceShift;
  constexpr uint8_t kSameId = (ZigZag(0) + 1) << kShortDifferenceShift;
  std::array<uint8_t, kEntityTypeCount> headers{};
  std::array<uint8_t, kEntityTypeCount> also_headers{};
  for (uint32_t kind = 0; kind < kEntityTypeCount; ++kind) {
    const KindInsertions& item = insertions[kind];
    headers[kind] =
        static_cast<uint8_t>(static_cast<uint32_t>(item.list) & kListBits) | kInserted | kSameContext | kNextId;
    if (item.also) {
      also_headers[kind] =
          static_cast<uint8_t>(static_cast<uint32_t>(*item.also) & kListBits) | kInserted | kSameContext | kSameId;
    }
  }
  // Items 1 to count - 1 in parts: each part's byte count first, then its bytes from its offset.
  const uint64_t parts = (count - 1 + kPartItems - 1) / kPartItems;
  std::vector<uint64_t> offsets(parts + 1, 0);
  std::vector<uint32_t> kinds_present(parts, 0);
  parallel::ParallelFor(parts, 1, [&](size_t begin, size_t end) {
    for (size_t p = begin; p < end; ++p) {
      uint64_t bytes = 0;
      uint32_t present = 0;
      for (uint64_t i = 1 + p * kPartItems; i < std::min(count, 1 + (p + 1) * kPartItems); ++i) {
        const auto kind = static_cast<uint32_t>(kinds[i]);
        bytes += insertions[kind].also ? 2 : 1;
        present |= uint32_t{1} << kind;
      }
      offsets[p + 1] = bytes;
      kinds_present[p] = present;
    }
  });
  for (uint64_t p = 0; p < parts; ++p) offsets[p + 1] += offsets[p];
  const size_t start = bytes_.size();
  bytes_.resize(start + offsets.back());
  parallel::ParallelFor(parts, 1, [&](size_t begin, size_t end) {
    for (size_t p = begin; p < end; ++p) {
      uint8_t* out = bytes_.data() + start + offsets[p];
      for (uint64_t i = 1 + p * kPartItems; i < std::min(count, 1 + (p + 1) * kPartItems); ++i) {
        const auto kind = static_cast<uint32_t>(kinds[i]);
        *out++ = headers[kind];
        if (insertions[kind].also) *out++ = also_headers[kind];
      }
    }
  });
  size_ += offsets.back();
  if (size_ > capacity_) capacity_ = size_;
  last_id_ = first + count - 1;
  uint32_t present = 0;
  for (const uint32_t part : kinds_present) present |= part;
  for (uint32_t kind = 0; kind < kEntityTypeCount; ++kind) {
    if ((present & (uint32_t{1} << kind)) == 0) continue;
    const KindInsertions& item = insertions[kind];
    AddNote(note_of(item.list, item.categories));
    if (item.also) AddNote(note_of(*item.also, item.also_categories));
  }
  // The last change's note is the one the next change is compared with.
  const KindInsertions& last = insertions[static_cast<uint32_t>(kinds.back())];
  AddNote(last.also ? note_of(*last.also, last.also_categories) : note_of(last.list, last.categories));
}

void CreatedMembershipLog::reserve(uint64_t changes) {
  if (changes <= capacity_) return;
  capacity_ = changes;
  // Most changes name the next id in the same context: one byte each past the bytes already written. A bulk run is
  // followed by a few changes of the edit that made it (listing its definition, placing it), so room is left for
  // them: one of them growing a log of millions would copy it whole into fresh memory on one thread. A small log
  // gets at most as much room again as it asked for, as a vector's growth would give it.
  const uint64_t more = changes - size_;
  bytes_.reserve(bytes_.size() + more + std::min<uint64_t>(more, kFollowingChangeBytes));
}

void CreatedMembershipLog::clear() {
  bytes_.clear();
  size_ = 0;
  last_context_ = 0;
  last_id_ = 0;
  notes_.clear();
  last_note_.reset();
  notes_complete_ = true;
}

}  // namespace model::detail
