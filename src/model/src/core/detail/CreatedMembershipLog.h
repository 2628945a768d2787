// The journal's sequence of membership changes of the ids it created, kept compact: a large creation makes one
// or two such changes per record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "core/detail/ContextContents.h"
#include "core/detail/UnwrittenBytes.h"
#include "model/ChangeCategory.h"

namespace model::detail {

// A membership change of an id that the journal created; inserted false is a removal.
struct CreatedMembership {
  uint64_t context = 0;
  ListNumber list = ListNumber::kElements;
  uint64_t id = 0;
  bool inserted = false;

  friend bool operator==(const CreatedMembership&, const CreatedMembership&) = default;
};

// A sequence of CreatedMembership in the order the changes were made. Each change is encoded against the one
// before it: one byte for the list, the flag, whether the context is the same and an id difference of at most
// one, then the context only when it differs and a larger difference of the ids as a variable-length number, so a
// change of the same or the next created id costs one byte instead of the 32 of the struct. Reading walks the changes
// in order. `capacity` counts changes the way a vector's capacity would, for the history's byte estimate.
//
// Beside the changes, the log keeps the distinct notes they make (the context of a context's list and the
// categories), given by the writer as it logs each change, so that finishing a large creation need not read the
// record of every change again. They are complete only while every change came with its note.
class CreatedMembershipLog {
 public:
  // The context (kNoteWithoutContext for a model-wide list) and the categories one change notes.
  struct Note {
    uint64_t context = 0;
    ChangeCategory categories = ChangeCategory::kNone;
    friend auto operator<=>(const Note&, const Note&) = default;
  };
  static constexpr uint64_t kNoteWithoutContext = ~uint64_t{0};

  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = CreatedMembership;
    using difference_type = std::ptrdiff_t;
    using pointer = const CreatedMembership*;
    using reference = const CreatedMembership&;

    Iterator() = default;
    const CreatedMembership& operator*() const { return current_; }
    const CreatedMembership* operator->() const { return &current_; }
    Iterator& operator++();
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }

   private:
    friend class CreatedMembershipLog;
    Iterator(const uint8_t* at, const uint8_t* end);
    // Decodes the change at `at_` against the current one.
    void Decode();

    const uint8_t* at_ = nullptr;  // the current change's encoding; `end_` once past the last
    const uint8_t* next_ = nullptr;
    const uint8_t* end_ = nullptr;
    CreatedMembership current_;
  };

  CreatedMembershipLog() = default;
  CreatedMembershipLog(const CreatedMembershipLog& other);
  CreatedMembershipLog(CreatedMembershipLog&& other) noexcept;
  CreatedMembershipLog& operator=(const CreatedMembershipLog& other);
  CreatedMembershipLog& operator=(CreatedMembershipLog&& other) noexcept;

  Iterator begin() const { return Iterator(bytes_.data(), bytes_.data() + bytes_.size()); }
  Iterator end() const { return Iterator(bytes_.data() + bytes_.size(), bytes_.data() + bytes_.size()); }
  uint64_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  uint64_t capacity() const { return capacity_; }

  // Appends a change whose note is not known here: the notes are incomplete from then on.
  void push_back(const CreatedMembership& change);
  // Appends a change with the categories it notes.
  void push_back(const CreatedMembership& change, ChangeCategory categories);
  // Appends the other log's changes after this one's.
  void Append(const CreatedMembershipLog& other);
  // Items per part of AppendInParallel: each part is encoded by one thread.
  static constexpr uint64_t kPartItems = uint64_t{1} << 16;
  // Appends the changes of `count` items from several threads: changes_of(i, log) pushes the changes of item i in
  // order. The log comes out as if the items had pushed theirs one after another.
  //
  // Expects that changes_of is pure and safe to call from several threads at once: besides once for every item, it
  // is called again, into a scratch log, for the items before each part back to the nearest one that pushes a
  // change, since that change is what the part's first change is encoded against. An item that pushed other changes
  // the second time would leave the part decoding to wrong ids and contexts, with nothing to notice it.
  void AppendInParallel(uint64_t count, const std::function<void(uint64_t, CreatedMembershipLog&)>& changes_of);
  // What each item of one kind inserts in AppendInsertionRun: its id into `list`, then into `also` when set, each
  // change with the categories it notes.
  struct KindInsertions {
    ListNumber list = ListNumber::kElements;
    ChangeCategory categories = ChangeCategory::kNone;
    std::optional<ListNumber> also;
    ChangeCategory also_categories = ChangeCategory::kNone;
  };
  using InsertionsByKind = std::array<KindInsertions, kEntityTypeCount>;
  // Appends the insertions of the ids first, first + 1, ... (one per kind of `kinds`) into lists of `context`, as
  // pushing each change with its note would, writing the bytes from several threads: past the first item every
  // change is one byte that its kind alone decides.
  void AppendInsertionRun(uint64_t context, uint64_t first, std::span<const EntityType> kinds,
                          const InsertionsByKind& insertions);
  void reserve(uint64_t changes);
  // The most bytes reserve leaves beyond the changes it was asked for.
  static constexpr uint64_t kFollowingChangeBytes = 4096;
  // Forgets the changes and keeps the capacity, as a vector does.
  void clear();

  // Whether `Notes` holds the note of every change.
  bool NotesComplete() const { return notes_complete_; }
  // The distinct notes, ascending.
  std::span<const Note> Notes() const { return notes_; }

 private:
  void Encode(const CreatedMembership& change);
  void AddNote(const Note& note);

  UnwrittenBytes bytes_;
  uint64_t size_ = 0;
  uint64_t capacity_ = 0;
  // The last change encoded, which the next one is encoded against.
  uint64_t last_context_ = 0;
  uint64_t last_id_ = 0;
  std::vector<Note> notes_;
  std::optional<Note> last_note_;  // the note of the last change logged with one
  bool notes_complete_ = true;
};

}  // namespace model::detail
