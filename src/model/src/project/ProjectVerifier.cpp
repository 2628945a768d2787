// The structural check of a project file, with a table limit that follows the file's size. The tables of the
// long element lists are checked on several threads after the rest of the file, and the checks of each edge's and
// each loop's contents may run beside them while the table is at hand.
#include "project/detail/ProjectVerifier.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "foundation/parallel/ParallelFor.h"
#include "project/detail/ProjectValidation.h"

namespace model::project {

namespace {

template <typename T>
using TableList = flatbuffers::Vector<flatbuffers::Offset<T>>;

// The generated tables hide their base; the checks of single fields are the base's.
const flatbuffers::Table& AsTable(const auto& table) {
  return reinterpret_cast<const flatbuffers::Table&>(table);
}

// The library checks a vector's length field at 4 bytes and not its elements, so a vector of doubles or of Vec3
// may start 4 bytes off its 8-byte alignment; its numbers are read in place, so such a file is refused.
template <typename Vector>
bool Aligned(const Vector* vector, const uint8_t* file_start) {
  return vector == nullptr || vector->size() == 0 || (vector->Data() - file_start) % 8 == 0;
}

bool FaceAligned(const Face& face, const uint8_t* file_start) {
  return Aligned(face.uv_transform(), file_start) && Aligned(face.back_uv_transform(), file_start);
}

// A noted list and the contents it belongs to.
template <typename T>
struct NotedList {
  const TableList<T>* list;
  const Entities* entities;
};

// The edge, loop and face lists of every drawing context, whose tables are left for the parallel phase.
struct ElementLists {
  std::vector<NotedList<Edge>> edges;
  std::vector<NotedList<Loop>> loops;
  std::vector<NotedList<Face>> faces;
  uint64_t tables = 0;
};

// The library's own check of the project, its definitions and their entities, step for step, except that the
// element lists are checked as vectors here and their tables are noted for later. Everything else is checked by
// the library's checks of the tables below these three.
class StructureWalk {
 public:
  StructureWalk(flatbuffers::Verifier& verifier, const uint8_t* file_start, ElementLists& elements)
      : verifier_(verifier), file_start_(file_start), elements_(elements) {}

  bool WalkProject(const Project& project) {
    const flatbuffers::Table& table = AsTable(project);
    return table.VerifyTableStart(verifier_) && table.VerifyField<uint32_t>(verifier_, Project::VT_VERSION, 4) &&
           table.VerifyField<uint32_t>(verifier_, Project::VT_LENGTH_UNIT, 4) &&
           table.VerifyField<uint32_t>(verifier_, Project::VT_DECIMALS, 4) &&
           table.VerifyField<uint8_t>(verifier_, Project::VT_SHOW_UNIT_SUFFIX, 1) &&
           table.VerifyOffsetRequired(verifier_, Project::VT_MATERIALS) &&
           verifier_.VerifyVector(project.materials()) && verifier_.VerifyVectorOfTables(project.materials()) &&
           table.VerifyOffsetRequired(verifier_, Project::VT_DEFINITIONS) &&
           verifier_.VerifyVector(project.definitions()) && WalkDefinitions(project.definitions()) &&
           table.VerifyOffsetRequired(verifier_, Project::VT_ROOT_ENTITIES) && WalkEntities(project.root_entities()) &&
           table.VerifyOffset(verifier_, Project::VT_CAMERA) && verifier_.VerifyTable(project.camera()) &&
           table.VerifyOffset(verifier_, Project::VT_PLUGIN_DATA) && verifier_.VerifyVector(project.plugin_data()) &&
           verifier_.VerifyVectorOfTables(project.plugin_data()) && table.VerifyOffset(verifier_, Project::VT_SCENES) &&
           verifier_.VerifyVector(project.scenes()) && verifier_.VerifyVectorOfTables(project.scenes()) &&
           table.VerifyOffset(verifier_, Project::VT_LAYERS) && verifier_.VerifyVector(project.layers()) &&
           verifier_.VerifyVectorOfTables(project.layers()) &&
           table.VerifyOffset(verifier_, Project::VT_SCENE_TRANSITION) &&
           verifier_.VerifyTable(project.scene_transition()) && table.VerifyOffset(verifier_, Project::VT_SUN) &&
           verifier_.VerifyTable(project.sun()) && verifier_.EndTable();
  }

 private:
  bool WalkDefinitions(const TableList<ComponentDefinition>* definitions) {
    if (definitions == nullptr) return true;
    for (const ComponentDefinition* definition : *definitions) {
      if (!WalkDefinition(*definition)) return false;
    }
    return true;
  }

  bool WalkDefinition(const ComponentDefinition& definition) {
    const flatbuffers::Table& table = AsTable(definition);
    return table.VerifyTableStart(verifier_) && table.VerifyOffsetRequired(verifier_, ComponentDefinition::VT_NAME) &&
           verifier_.VerifyString(definition.name()) &&
           table.VerifyOffsetRequired(verifier_, ComponentDefinition::VT_ENTITIES) &&
           WalkEntities(definition.entities()) && table.VerifyOffset(verifier_, ComponentDefinition::VT_PLUGIN_DATA) &&
           verifier_.VerifyVector(definition.plugin_data()) &&
           verifier_.VerifyVectorOfTables(definition.plugin_data()) &&
           table.VerifyField<uint8_t>(verifier_, ComponentDefinition::VT_FACING_CAMERA, 1) && verifier_.EndTable();
  }

  bool WalkEntities(const Entities* entities) {
    if (entities == nullptr) return true;
    const flatbuffers::Table& table = AsTable(*entities);
    return table.VerifyTableStart(verifier_) && table.VerifyOffsetRequired(verifier_, Entities::VT_VERTICES) &&
           verifier_.VerifyVector(entities->vertices()) && Aligned(entities->vertices(), file_start_) &&
           table.VerifyOffsetRequired(verifier_, Entities::VT_EDGES) &&
           Defer(entities->edges(), *entities, elements_.edges) &&
           table.VerifyOffsetRequired(verifier_, Entities::VT_CURVES) && verifier_.VerifyVector(entities->curves()) &&
           verifier_.VerifyVectorOfTables(entities->curves()) &&
           table.VerifyOffsetRequired(verifier_, Entities::VT_LOOPS) &&
           Defer(entities->loops(), *entities, elements_.loops) &&
           table.VerifyOffsetRequired(verifier_, Entities::VT_FACES) &&
           Defer(entities->faces(), *entities, elements_.faces) &&
           table.VerifyOffsetRequired(verifier_, Entities::VT_CONTAINERS) &&
           verifier_.VerifyVector(entities->containers()) && verifier_.VerifyVectorOfTables(entities->containers()) &&
           ContainersAligned(entities->containers()) && table.VerifyOffset(verifier_, Entities::VT_GUIDES) &&
           verifier_.VerifyVector(entities->guides()) && verifier_.VerifyVectorOfTables(entities->guides()) &&
           table.VerifyOffset(verifier_, Entities::VT_TEXTS) && verifier_.VerifyVector(entities->texts()) &&
           verifier_.VerifyVectorOfTables(entities->texts()) &&
           table.VerifyOffset(verifier_, Entities::VT_DIMENSIONS) && verifier_.VerifyVector(entities->dimensions()) &&
           verifier_.VerifyVectorOfTables(entities->dimensions()) &&
           table.VerifyOffset(verifier_, Entities::VT_SECTION_PLANES) &&
           verifier_.VerifyVector(entities->section_planes()) &&
           verifier_.VerifyVectorOfTables(entities->section_planes()) && verifier_.EndTable();
  }

  template <typename T>
  bool Defer(const TableList<T>* list, const Entities& entities, std::vector<NotedList<T>>& lists) {
    if (!verifier_.VerifyVector(list)) return false;
    if (list != nullptr && list->size() != 0) {
      lists.push_back({list, &entities});
      elements_.tables += list->size();
    }
    return true;
  }

  bool ContainersAligned(const TableList<Container>* containers) const {
    if (containers == nullptr) return true;
    return std::ranges::all_of(
        *containers, [&](const Container* container) { return Aligned(container->transform(), file_start_); });
  }

  flatbuffers::Verifier& verifier_;
  const uint8_t* file_start_;
  ElementLists& elements_;
};

// Checks the tables of the noted lists in ranges on several threads, each range with its own verifier and its
// share of the table limit in proportion to its elements, so that all ranges together visit at most the limit.
// False also when a range needs more than its share; the caller then checks the whole file the library's way.
// Given the project, each edge and loop whose table passed is also put through its content checks, which only
// read what the walk and its own table check have covered; whether all of them passed is kept.
class ElementCheck {
 public:
  ElementCheck(std::span<const uint8_t> file, const flatbuffers::Verifier::Options& options, uint64_t elements,
               const Project* contents_of)
      : file_(file),
        options_(options),
        elements_(std::max<uint64_t>(elements, 1)),
        project_(contents_of),
        counts_(contents_of != nullptr ? CountsOf(*contents_of) : ProjectCounts{}) {}

  bool Run(const ElementLists& lists) {
    const auto no_content_check = [](const Entities&, uint32_t) { return true; };
    const auto edge_passes = [&](const Entities& entities, uint32_t i) {
      return EdgePasses(entities, *project_, counts_, i);
    };
    const auto loop_passes = [](const Entities& entities, uint32_t i) { return LoopPasses(entities, i); };
    const auto aligned = [&](const Face& face) { return FaceAligned(face, file_.data()); };
    const auto any = [](const auto&) { return true; };
    for (const auto& edges : lists.edges) {
      if (project_ != nullptr) {
        Check(edges, any, edge_passes);
      } else {
        Check(edges, any, no_content_check);
      }
    }
    for (const auto& loops : lists.loops) {
      if (project_ != nullptr) {
        Check(loops, any, loop_passes);
      } else {
        Check(loops, any, no_content_check);
      }
    }
    for (const auto& faces : lists.faces) Check(faces, aligned, no_content_check);
    return !failed_.load();
  }

  // After a Run that passed with a project: whether every edge and loop passed its content checks.
  bool ContentsPassed() const { return project_ != nullptr && !content_failed_.load(); }

 private:
  template <typename T, typename Extra, typename Content>
  void Check(const NotedList<T>& noted, const Extra& extra, const Content& content) {
    const TableList<T>& list = *noted.list;
    parallel::ParallelFor(list.size(), [&](size_t begin, size_t end) {
      flatbuffers::Verifier::Options options = options_;
      options.max_tables = static_cast<flatbuffers::uoffset_t>(
          std::max<uint64_t>(1, uint64_t{options_.max_tables} * (end - begin) / elements_));
      flatbuffers::Verifier verifier(file_.data(), file_.size(), options);
      // One failed content check leaves the rest to ValidateProject, which reports the first in its order.
      bool contents = !content_failed_.load(std::memory_order_relaxed);
      for (size_t i = begin; i < end && !failed_.load(std::memory_order_relaxed); ++i) {
        const auto index = static_cast<flatbuffers::uoffset_t>(i);
        const T* table = list.Get(index);
        if (!verifier.VerifyTable(table) || !extra(*table)) {
          failed_.store(true, std::memory_order_relaxed);
        } else if (contents && !content(*noted.entities, index)) {
          contents = false;
          content_failed_.store(true, std::memory_order_relaxed);
        }
      }
    });
  }

  std::span<const uint8_t> file_;
  flatbuffers::Verifier::Options options_;
  uint64_t elements_;
  const Project* project_;
  ProjectCounts counts_;
  std::atomic<bool> failed_ = false;
  std::atomic<bool> content_failed_ = false;
};

flatbuffers::Verifier::Options VerifierOptions(uint64_t size) {
  flatbuffers::Verifier::Options options;
  options.max_tables = MaxProjectTables(size);
  return options;
}

// The library's check of the whole file on one thread, for a file whose element ranges need more than their share
// of the table limit or fail; then the walk again for the alignment of the vectors read in place.
const Project* VerifyOnOneThread(std::span<const uint8_t> file, const flatbuffers::Verifier::Options& options) {
  flatbuffers::Verifier verifier(file.data(), file.size(), options);
  if (!VerifySizePrefixedProjectBuffer(verifier)) return nullptr;
  const Project* project = GetSizePrefixedProject(file.data());
  ElementLists elements;
  flatbuffers::Verifier walk_verifier(file.data(), file.size(), options);
  if (!StructureWalk(walk_verifier, file.data(), elements).WalkProject(*project)) return nullptr;
  for (const auto& faces : elements.faces) {
    if (!std::ranges::all_of(*faces.list, [&](const Face* face) { return FaceAligned(*face, file.data()); }))
      return nullptr;
  }
  return project;
}

}  // namespace

uint32_t MaxProjectTables(uint64_t size) {
  constexpr uint64_t kLibraryDefault = 1'000'000;
  return static_cast<uint32_t>(std::max(kLibraryDefault, size / 8));
}

VerifiedProject VerifyProjectFileCheckingElements(std::span<const uint8_t> file, bool check_contents) {
  // The library's verifier asserts on buffers of 2 GiB and more, so they never reach it.
  if (file.size() < 12 || file.size() >= FLATBUFFERS_MAX_BUFFER_SIZE) return {};
  const flatbuffers::Verifier::Options options = VerifierOptions(file.size());
  flatbuffers::Verifier verifier(file.data(), file.size(), options);
  // The size prefix, the identifier and the root offset, as the library checks them.
  constexpr size_t kRootStart = sizeof(flatbuffers::uoffset_t);
  if (!verifier.Verify<flatbuffers::uoffset_t>(0U) ||
      flatbuffers::ReadScalar<flatbuffers::uoffset_t>(file.data()) != file.size() - kRootStart ||
      !flatbuffers::BufferHasIdentifier(file.data() + kRootStart, ProjectIdentifier())) {
    return {};
  }
  const flatbuffers::uoffset_t root = verifier.VerifyOffset(kRootStart);
  if (root == 0) return {};
  const auto* project = reinterpret_cast<const Project*>(file.data() + kRootStart + root);

  ElementLists elements;
  if (!StructureWalk(verifier, file.data(), elements).WalkProject(*project)) return {};
  ElementCheck check(file, options, elements.tables, check_contents ? project : nullptr);
  if (check.Run(elements)) return {project, check.ContentsPassed()};
  return {VerifyOnOneThread(file, options), false};
}

const Project* VerifyProjectFile(std::span<const uint8_t> file) {
  return VerifyProjectFileCheckingElements(file, false).project;
}

}  // namespace model::project
