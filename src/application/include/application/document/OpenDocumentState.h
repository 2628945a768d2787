// The session's open document: the document itself, the context the user edits and the hides remembered for it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "application/document/Document.h"
#include "application/edits/HideRecord.h"
#include "tools/EditContext.h"

namespace application {

struct OpenDocumentState {
  // The document takes the calling thread as its owner; the context starts on `root` with an empty selection.
  OpenDocumentState(model::Model model, model::InstancePath root, std::filesystem::path path);

  const model::Model& GetModel() const { return document.GetModel(); }
  model::Model& GetModel() { return document.GetMutableModel(); }

  // Oldest first; at most kMaxHideRecords.
  std::vector<HideRecord> hide_records;
  // The serial of the model the session last synchronised.
  uint64_t model_serial = 0;
  document::Document document;
  tools::EditContext context;
};

}  // namespace application
