// Finishing a writer scope: keep the net change, note its categories and fold it into the enclosing journal.
#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "core/detail/ChangeClassification.h"
#include "core/detail/Check.h"
#include "core/detail/History.h"
#include "core/detail/IdRangesInParallel.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/PluginData.h"
#include "core/detail/RunWhole.h"
#include "core/detail/TrustChecks.h"

namespace model::detail {
namespace {

// Passes notes on to the operation, skipping one that repeats the previous note.
class ChangeNoter {
 public:
  explicit ChangeNoter(ModelState& state) : state_(state) {}

  void Note(std::optional<uint64_t> context, ChangeCategory categories) {
    const uint64_t key = context.value_or(kNoContext);
    if (has_previous_ && previous_context_ == key && previous_categories_ == categories) return;
    state_.NoteChange(context, categories);
    has_previous_ = true;
    previous_context_ = key;
    previous_categories_ = categories;
  }

 private:
  ModelState& state_;
  bool has_previous_ = false;
  uint64_t previous_context_ = kNoContext;  // kNoContext stands for a note without a context
  ChangeCategory previous_categories_ = ChangeCategory::kNone;
};

// The records the scope created are tallied where Finish classifies them, in the same pass.
void TallyOutermostScope(ModelState& state, const Journal& journal) {
  for (const auto& [plugin, data] : journal.document_data) {
    state.TallyPluginData(plugin, data.before ? data.before->size() : 0, false);
    state.TallyPluginData(plugin, state.DocumentDataSize(plugin), true);
  }
  const RecordStore& records = state.entities;
  for (const auto& [id, images] : journal.records) {
    if (images.before) state.TallyRecordPluginData(*images.before, false);
    state.TallyRecordPluginData(records[EntityId(id)], true);
  }
}

// Disengages the settings and drops the plugin data that ended where they started.
void DropSettingsBackAtStart(const ModelState& state, Journal& journal) {
  if (journal.units && journal.units->before == state.units) journal.units.reset();
  if (journal.scenes && journal.scenes->before == state.scenes) journal.scenes.reset();
  if (journal.scene_transition && journal.scene_transition->before == state.scene_transition) {
    journal.scene_transition.reset();
  }
  if (journal.sun && journal.sun->before == state.sun) journal.sun.reset();
  std::erase_if(journal.document_data, [&](const auto& entry) {
    const auto current = state.document_data.find(entry.first);
    const std::optional<std::string>& before = entry.second.before;
    if (current == state.document_data.end()) return !before.has_value();
    return before.has_value() && *before == current->second;
  });
}

// What the records a scope created tell its finish, gathered over ranges of their ids in parallel and then taken
// range by range in id order.
struct CreatedRangeSummary {
  std::vector<uint64_t> deleted;
  std::vector<uint64_t> with_plugin_data;
  std::vector<ChangeClassification> notes;  // distinct within the range
  bool survived = false;
};

void SummarizeIds(const ModelState& state, uint64_t begin, uint64_t end, std::vector<CreatedRangeSummary>& out) {
  const size_t offset = out.size();
  out.resize(offset + IdRangeCount(begin, end));
  const RecordStore& records = state.entities;
  ForEachIdRangeInParallel(begin, end, [&](size_t range, uint64_t from, uint64_t to) {
    CreatedRangeSummary& summary = out[offset + range];
    for (uint64_t value = from; value < to; ++value) {
      const EntityId id(value);
      const EntityRecord& current = records[id];
      if (current.deleted) {
        summary.deleted.push_back(value);
        continue;
      }
      if (PluginDataOf(current) != nullptr) summary.with_plugin_data.push_back(value);
      const ChangeClassification change = ClassifyChange(state, id, std::nullopt, current);
      const auto same = [&](const ChangeClassification& note) {
        return note.context == change.context && note.categories == change.categories;
      };
      if (summary.notes.empty() || !same(summary.notes.back())) {
        if (std::ranges::none_of(summary.notes, same)) summary.notes.push_back(change);
      }
      summary.survived = true;
    }
  });
}

// A run nothing changed since it was written tells what each of its records would through one of each kind: the
// classification of a new geometry record depends only on its kind and its owner, which the run shares.
CreatedRangeSummary SummarizeFreshRun(const ModelState& state, const FreshRun& run) {
  CreatedRangeSummary summary;
  for (const uint64_t value : run.representatives) {
    const EntityId id(value);
    summary.notes.push_back(ClassifyChange(state, id, std::nullopt, state.entities[id]));
  }
  summary.survived = run.begin != run.end;
  return summary;
}

// The run's summary against its records read one by one: a record written other than through the writer's four
// record writers (which touch its run) shows here as soon as it changes what the finish is told.
void CheckFreshRunSummary(const ModelState& state, const FreshRun& run, const CreatedRangeSummary& fresh) {
  const RunWhole whole;
  std::vector<CreatedRangeSummary> ranges;
  SummarizeIds(state, run.begin, run.end, ranges);
  std::vector<std::pair<std::optional<uint64_t>, ChangeCategory>> read;
  bool survived = false;
  bool plain = true;
  for (const CreatedRangeSummary& range : ranges) {
    plain = plain && range.deleted.empty() && range.with_plugin_data.empty();
    survived = survived || range.survived;
    for (const ChangeClassification& note : range.notes) read.emplace_back(note.context, note.categories);
  }
  std::vector<std::pair<std::optional<uint64_t>, ChangeCategory>> told;
  for (const ChangeClassification& note : fresh.notes) told.emplace_back(note.context, note.categories);
  const auto distinct = [](auto& notes) {
    std::ranges::sort(notes);
    notes.erase(std::ranges::unique(notes).begin(), notes.end());
  };
  distinct(read);
  distinct(told);
  QUARVEL_CHECK(plain && survived == fresh.survived && read == told, kMutationWriterSource,
                "the untouched bulk run from id {} no longer speaks for its records: one was written past the writer",
                run.begin);
}

// Summaries in id order: the ids between untouched fresh runs record by record, each such run as one.
std::vector<CreatedRangeSummary> SummarizeCreated(const ModelState& state, const Journal& journal) {
  std::vector<CreatedRangeSummary> summaries;
  uint64_t next = journal.created_begin;
  for (const FreshRun& run : journal.fresh_runs.Runs()) {
    if (run.touched || !journal.IsCreated(run.begin) || run.end > journal.created_end) continue;
    SummarizeIds(state, next, run.begin, summaries);
    summaries.push_back(SummarizeFreshRun(state, run));
    if constexpr (kCheckTrust) CheckFreshRunSummary(state, run, summaries.back());
    next = run.end;
  }
  SummarizeIds(state, next, journal.created_end, summaries);
  return summaries;
}

// True when some created id is still in some list once the created memberships are played out.
bool CreatedMembershipSurvives(const Journal& journal) {
  std::map<std::tuple<uint64_t, ListNumber, uint64_t>, bool> final_state;
  for (const auto& change : journal.created_memberships) {
    final_state[{change.context, change.list, change.id}] = change.inserted;
  }
  return std::ranges::any_of(final_state, [](const auto& entry) { return entry.second; });
}

std::optional<uint64_t> MembershipContext(ListNumber list, uint64_t context) {
  return IsContextList(list) ? std::optional<uint64_t>(context) : std::nullopt;
}

}  // namespace

void MutationWriter::Finish() {
  History& history = state_.history;
  const RecordStore& records = state_.entities;
  // The journal stays on top of the scope stack until it is nested, so that running out of memory part way
  // leaves the destructor rolling back this scope's own journal.
  Journal& journal = history.scopes.back();
  const bool outermost = history.scopes.size() == 1;
  if (outermost) TallyOutermostScope(state_, journal);

  DropSettingsBackAtStart(state_, journal);
  if (journal.units || journal.scenes || journal.scene_transition || journal.sun || !journal.document_data.empty()) {
    state_.NoteChange(std::nullopt, ChangeCategory::kMetadata);
  }

  ChangeNoter noter(state_);
  journal.records.EraseIf([&](const RecordImages::Entry& entry) {
    const EntityId id(entry.first);
    const EntityRecord& current = records[id];
    if (current.deleted) history.pending_release.push_back(id.GetValue());
    const std::optional<EntityRecord>& before = entry.second.before;
    const bool unchanged = before ? before->type == current.type && before->deleted == current.deleted &&
                                        PayloadsEqual(before->payload, current.payload)
                                  : current.deleted;
    if (unchanged) return true;
    const ChangeClassification change = ClassifyChange(state_, id, before, current);
    noter.Note(change.context, change.categories);
    return false;
  });

  // A vertex back where it started changed nothing; one that moved changed its context's geometry.
  journal.positions.EraseIf([&](const PositionImages::Entry& entry) {
    if (records[EntityId(entry.id)].payload.Get<VertexRecord>().position == entry.before) return true;
    noter.Note(state_.FindOwnerContext(EntityId(entry.id)), ChangeCategory::kGeometry | ChangeCategory::kTopology);
    return false;
  });

  bool created_survived = false;
  bool created_deleted = false;
  for (const CreatedRangeSummary& summary : SummarizeCreated(state_, journal)) {
    history.pending_release.insert(history.pending_release.end(), summary.deleted.begin(), summary.deleted.end());
    if (outermost) {
      for (const uint64_t id : summary.with_plugin_data) state_.TallyRecordPluginData(records[EntityId(id)], true);
    }
    for (const ChangeClassification& note : summary.notes) noter.Note(note.context, note.categories);
    created_survived = created_survived || summary.survived;
    created_deleted = created_deleted || !summary.deleted.empty();
  }
  if (!created_survived && !CreatedMembershipSurvives(journal)) {
    journal.created_begin = journal.created_end = 0;
    journal.created_memberships.clear();
  }

  for (const auto& [key, change] : journal.memberships) {
    noter.Note(MembershipContext(key.list, key.context),
               MembershipCategories(key.list, records[EntityId(key.id)].type));
  }
  const CreatedMembershipLog& created_memberships = journal.created_memberships;
  if (!created_deleted && created_memberships.NotesComplete()) {
    // Every change notes, as no created record was deleted: the notes the log kept say it all.
    for (const CreatedMembershipLog::Note& note : created_memberships.Notes()) {
      noter.Note(note.context == CreatedMembershipLog::kNoteWithoutContext ? std::nullopt
                                                                           : std::optional<uint64_t>(note.context),
                 note.categories);
    }
  } else {
    for (const auto& change : created_memberships) {
      const EntityRecord& record = records[EntityId(change.id)];
      if (record.deleted) continue;
      noter.Note(MembershipContext(change.list, change.context), MembershipCategories(change.list, record.type));
    }
  }

  const ChangeCategory context_categories = ChangeCategory::kGeometry | ChangeCategory::kTopology;
  for (const uint64_t context : journal.created_contexts) state_.NoteChange(context, context_categories);
  for (const uint64_t context : journal.retired_contexts) state_.NoteChange(context, context_categories);

  if (!journal.IsEmpty()) ++state_.edit_stamp;

  if (history.scopes.size() >= 2) {
    history.scopes[history.scopes.size() - 2].Nest(std::move(journal));
  } else if (history.active) {
    // No finish reads the operation's journal, and later scopes edit its records unseen by its runs.
    journal.fresh_runs.clear();
    history.active->changes.Nest(std::move(journal));
  }
  // Without an active operation (a builder's normalising pass) there is no history to keep the journal in.
  history.scopes.pop_back();
  finished_ = true;
}

}  // namespace model::detail
