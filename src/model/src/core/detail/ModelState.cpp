// Model state construction: initial values, the process-wide serial and capacity hints.
#include "core/detail/ModelState.h"

#include <atomic>

#include "core/detail/ResolveRecord.h"

namespace model::detail {
namespace {

// A new state takes the next serial from this shared counter and starts with one context, which
// the factory then sizes along with the record store and lists.
std::atomic<uint64_t> next_serial{1};

}  // namespace

// Relaxed order is enough: the atomic increment alone keeps serials distinct, even across threads.
ModelState::ModelState() : contexts(1), serial(next_serial.fetch_add(1, std::memory_order_relaxed)) {}

ModelState::~ModelState() {
  NoteStateEnded();
}

std::shared_ptr<ModelState> MakeModelState(uint32_t length_unit, uint64_t definitions, uint64_t materials,
                                           uint64_t other_records, const ContextCapacity& root) {
  auto state = std::make_shared<ModelState>();
  state->units.lengthUnit = length_unit;
  // Definitions and materials are records too, so 10, 5 and 100 others reserve room for 115.
  state->entities.Reserve(definitions + materials + other_records);
  state->definitions.Reserve(definitions);
  state->materials.Reserve(materials);
  state->contexts[0].Reserve(root);
  return state;
}

}  // namespace model::detail
