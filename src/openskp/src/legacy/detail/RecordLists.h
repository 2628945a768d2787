// The lists of records that faces (their loops) and loops (their edge uses) hold. Each list is kept whole in blocks
// that the archive owns, so that a record holds a view of its list instead of an allocation of its own.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace openskp {

struct V;

using RecordList = std::span<const V* const>;

class RecordLists {
 public:
  // A copy of the list that lives as long as this.
  RecordList keep(RecordList list);

 private:
  std::vector<std::unique_ptr<const V*[]>> blocks_;
  size_t used_ = 0;
  size_t capacity_ = 0;
};

}  // namespace openskp
