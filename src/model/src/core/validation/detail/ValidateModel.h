// The model validator: the structural invariants every drawing context must hold before a model is used.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "core/detail/OwnerTable.h"
#include "model/ModelError.h"

namespace model::detail {

class ModelState;

// The first violation over every drawing context, or nothing for a sound model. It checks that every listed id
// names a live record of its list's kind held by one context only, that positions, guides and annotations are
// valid, that references name live records of the right kind (geometry inside the referring record's own context),
// that edges, edge uses, loops, faces and curves agree with each other, that the holes of every face pass
// CheckFaceHoles with `hole_mode` (1 also rejects holes of one face that overlap or nest, 0 accepts them), that
// containers place live definitions through finite invertible transforms, and that no definition contains itself.
// Long record lists are checked on worker threads that are joined before it returns; nothing may write the model
// meanwhile.
[[nodiscard]] std::optional<ModelError> ValidateModel(const ModelState& state, int32_t hole_mode);
// ValidateModel that, for a sound model whose lists name no deleted record (one being built), also returns the
// context listing each record, as the model's owner table holds it: the checks have found it already.
// With `geometry_checked`, the vertex, edge, edge-use, loop and face lists of every context hold exactly the records
// a builder made for them, their references, positions and edge lengths checked before (as a project file's are):
// those lists' memberships, positions, references and edges are taken as sound, and only how loops and faces agree
// with their edges is checked. The test build then validates the whole model as well and stops the program unless
// both end alike, so that a rule added to the left-out passes and not to the checks that vouch for them shows.
[[nodiscard]] std::expected<OwnerTable, ModelError> ValidateModelWithOwners(const ModelState& state, int32_t hole_mode,
                                                                            bool geometry_checked = false);

// The same checks over the given contexts only (in ascending order, each once), as after an edit that touched
// them; a context id that names no live context is an error. References into other contexts are judged by the
// model's owner table. The definition walk follows definitions into contexts outside the set.
[[nodiscard]] std::optional<ModelError> ValidateEntities(const ModelState& state, std::span<const uint64_t> contexts,
                                                         int32_t hole_mode);

// ValidateEntities over one live context after an edit that changed there only records among `touched` (ascending,
// each once; ids the context does not list are passed over), for a context found sound before it: the same first
// error, from the touched records and those whose checks read them (AddRecordsReadingTouched). A change large next
// to the context is left to the passes over its lists, which run in parallel. The test build validates the whole
// context as well and stops the program unless both end alike.
[[nodiscard]] std::optional<ModelError> ValidateTouchedRecords(ModelState& state, uint64_t context,
                                                               std::vector<EntityId> touched, int32_t hole_mode);

// The first face of live `context` among `touched` (ascending, each once) or reading a touched record
// (AddRecordsReadingTouched) whose holes fail CheckFaceHoles in the strict mode: the face rules an edit must leave
// kept, checked at the cost of what it touched. The faces' loops must be sound.
[[nodiscard]] std::optional<ModelError> CheckTouchedFaceHoles(ModelState& state, uint64_t context,
                                                              std::vector<EntityId> touched);

// Only the walk for component definitions that contain themselves, from the given contexts in the given order, as
// when instances are placed into them.
[[nodiscard]] std::optional<ModelError> ValidateDefinitionCycles(const ModelState& state,
                                                                 std::span<const uint64_t> contexts);

// No chain of definitions placed one inside another is longer than kMaxComponentNesting, the most a project file
// holds: the edits that nest definitions ask it, so that every model they leave can be saved and opened again.
[[nodiscard]] std::optional<ModelError> ValidateNestingDepth(const ModelState& state);

}  // namespace model::detail
