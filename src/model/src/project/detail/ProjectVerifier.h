// The structural check of a whole project file: size prefix, identifier, root offset and every table.
#pragma once

#include <cstdint>
#include <span>

#include "project/detail/ProjectFile_generated.h"

namespace model::project {

// The most tables the verifier visits in a buffer of `size` bytes, once among the tables of the edge, loop and face
// lists and once among all the others. Every table of a well-formed file needs its own 4-byte vtable offset and a
// 4-byte offset that leads to it, so a file holds at most size / 8 tables; the limit follows the size, never below
// the library's default of 1,000,000, and so never refuses a model that could be written, while a buffer that
// reaches one table through many offsets still costs work in proportion to its size.
uint32_t MaxProjectTables(uint64_t size);

// The root table when `file` is a size-prefixed project buffer whose size prefix, identifier, root offset and
// structure pass; otherwise null. The tables of long lists are checked on several threads. `file` must start at an
// address aligned to 8, as the file's numbers are read in place.
const Project* VerifyProjectFile(std::span<const uint8_t> file);

struct VerifiedProject {
  const Project* project = nullptr;  // null when the structure fails
  // Every edge and loop passed the content checks ValidateProject runs on them (EdgePasses, LoopPasses).
  bool edges_and_loops_passed = false;
};
// VerifyProjectFile that, with `check_contents`, also puts each edge and loop through its content checks while its
// table is at hand, so that ValidateProject can leave them out.
VerifiedProject VerifyProjectFileCheckingElements(std::span<const uint8_t> file, bool check_contents);

}  // namespace model::project
