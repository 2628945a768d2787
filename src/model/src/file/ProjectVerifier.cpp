// The structural check of a project file, with a table limit that follows the file's size.
#include "file/detail/ProjectVerifier.h"

#include <algorithm>

namespace project {

namespace {

// The library checks a vector's length field at 4 bytes and not its elements, so a vector of doubles or of Vec3
// may start 4 bytes off its 8-byte alignment; its numbers are read in place, so such a file is refused.
class ProjectAlignment {
 public:
  explicit ProjectAlignment(const uint8_t* start) : start_(start) {}

  bool Check(const Project& project) const {
    if (!Check(*project.root_entities())) return false;
    for (const ComponentDefinition* definition : *project.definitions()) {
      if (!Check(*definition->entities())) return false;
    }
    return true;
  }

 private:
  bool Check(const Entities& entities) const {
    if (!Aligned(entities.vertices())) return false;
    for (const Face* face : *entities.faces()) {
      if (!Aligned(face->uv_transform()) || !Aligned(face->back_uv_transform())) return false;
    }
    for (const Container* container : *entities.containers()) {
      if (!Aligned(container->transform())) return false;
    }
    return true;
  }
  template <typename Vector>
  bool Aligned(const Vector* vector) const {
    return vector == nullptr || vector->size() == 0 || (vector->Data() - start_) % 8 == 0;
  }

  const uint8_t* start_;
};

}  // namespace

uint32_t MaxProjectTables(uint64_t size) {
  constexpr uint64_t kLibraryDefault = 1'000'000;
  return static_cast<uint32_t>(std::max(kLibraryDefault, size / 8));
}

const Project* VerifyProjectFile(std::span<const uint8_t> file) {
  // The library's verifier asserts on buffers of 2 GiB and more, so they never reach it.
  if (file.size() < 12 || file.size() >= FLATBUFFERS_MAX_BUFFER_SIZE) return nullptr;
  flatbuffers::Verifier::Options options;
  options.max_tables = MaxProjectTables(file.size());
  flatbuffers::Verifier verifier(file.data(), file.size(), options);
  if (!VerifySizePrefixedProjectBuffer(verifier)) return nullptr;
  const Project* project = GetSizePrefixedProject(file.data());
  return ProjectAlignment(file.data()).Check(*project) ? project : nullptr;
}

}  // namespace project
