// Tracking whether the open model changed since it was saved, and running tasks on the thread that owns it.
#include "application/document/Document.h"

#include <utility>

#include "model/InstancePath.h"

namespace document {

Document::Document(model::Model model, std::filesystem::path path)
    : model_(std::move(model)),
      path_(std::move(path)),
      source_path_(path_),
      saved_position_(model_.GetHistoryPosition()),
      owner_thread_(std::this_thread::get_id()) {}

bool Document::IsModified() const {
  return !saved_ || model_.GetHistoryPosition() != saved_position_;
}

void Document::MarkSaved(std::filesystem::path path) {
  path_ = std::move(path);
  saved_position_ = model_.GetHistoryPosition();
  saved_ = true;
}

TaskResult Document::RunTask(const Task& task) {
  if (std::this_thread::get_id() != owner_thread_ || busy_) {
    return std::unexpected(DocumentError{DocumentError::kUnavailable, "Document is unavailable for a task"});
  }
  std::expected<model::InstancePath, model::ModelError> root = model::InstancePath::Root(model_);
  if (!root) return std::unexpected(DocumentError{DocumentError::kFailed, std::move(root.error().message)});

  tools::EditContext context(std::move(*root));
  DocumentTask document_task{model_, context.selection, context, {}};
  // Cleared on the way out, also when the task throws.
  struct BusyScope {
    explicit BusyScope(bool& flag) : busy(flag) { busy = true; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    ~BusyScope() { busy = false; }
    bool& busy;
  } busy_scope(busy_);
  return task(document_task);
}

}  // namespace document
