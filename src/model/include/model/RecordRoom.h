// Room made ahead in a model's record store for records about to be made, such as a paste's while its tool waits
// for the click: the first touch of the fresh memory is paid on a thread of the room's own meanwhile, not when the
// records are written.
#pragma once

#include <cstdint>
#include <memory>
#include <thread>

namespace model {

namespace detail {
class ModelState;
}

// What the records have not taken of the room is given back when the room goes; a model gone first needs nothing.
class RecordRoom {
 public:
  RecordRoom() = default;
  // Room in `state`'s store for `count` records past its last one.
  RecordRoom(std::weak_ptr<detail::ModelState> state, uint64_t count);
  RecordRoom(RecordRoom&& other) noexcept = default;
  RecordRoom& operator=(RecordRoom&& other) noexcept;
  RecordRoom(const RecordRoom&) = delete;
  RecordRoom& operator=(const RecordRoom&) = delete;
  ~RecordRoom();

 private:
  void Release();

  std::weak_ptr<detail::ModelState> state_;
  // Maps the room's memory in; only asks the system for pages, so the store may be written meanwhile.
  std::jthread mapping_;
};

}  // namespace model
