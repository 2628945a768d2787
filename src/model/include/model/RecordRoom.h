// Room made ahead in a model's record store for records about to be made, such as a paste's while its tool waits
// for the click, with the owner table's growth and the member lists' blocks they take: the first touch of the fresh
// memory is paid on a thread of the room's own meanwhile, not when the records are written.
#pragma once

#include <cstdint>
#include <memory>
#include <thread>
#include <utility>

namespace model {

namespace detail {
class ModelState;
}

// What the records have not taken of the room is given back when the room goes; a model gone first needs nothing.
class RecordRoom {
 public:
  RecordRoom() = default;
  // Room in `state`'s store for `count` records past its last one, and for `list_ids` of them entered in new
  // contexts' member lists.
  RecordRoom(std::weak_ptr<detail::ModelState> state, uint64_t count, uint64_t list_ids);
  RecordRoom(RecordRoom&& other) noexcept
      : state_(std::move(other.state_)),
        stocked_(std::exchange(other.stocked_, false)),
        mapping_(std::move(other.mapping_)) {}
  RecordRoom& operator=(RecordRoom&& other) noexcept;
  RecordRoom(const RecordRoom&) = delete;
  RecordRoom& operator=(const RecordRoom&) = delete;
  ~RecordRoom();

  // Ends the mapping ahead, keeping the room: the records about to be written take the faults left, side by side,
  // rather than beside a thread taking the same ones.
  void StopMapping();

 private:
  void Release();

  std::weak_ptr<detail::ModelState> state_;
  bool stocked_ = false;  // whether blocks were readied for the member lists
  // Maps the room's memory in; only asks the system for pages, so the store may be written meanwhile.
  std::jthread mapping_;
};

}  // namespace model
