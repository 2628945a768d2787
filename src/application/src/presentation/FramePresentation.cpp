// Filling a frame's paint fields and what the session's state and the selection make available.
#include "application/presentation/FramePresentation.h"

#include "application/document/OpenDocumentState.h"
#include "application/materials/MaterialValues.h"
#include "model/ComponentDefinition.h"
#include "viewport/View.h"

namespace application {

// Fills the paint fields and the flags that say which commands can be used. PresentPaint resets
// the material fields and sets them again only when a material is chosen and a model is given.
// PresentAvailability sets editable and has_selection, which PresentSession's steps read, so the
// state must pass through it before it goes there.
void PresentPaint(PresentationState& state, const PaintSettings& paint, tools::ToolKind selected_tool,
                  const model::Model* model) {
  state.paint_color = paint.GetColor();
  state.paint_material.reset();
  state.paint_material_values.reset();
  if (const std::optional<model::Material> material = paint.GetMaterial(); material && model != nullptr) {
    auto values = std::make_shared<const MaterialValues>(DescribeMaterialValues(*model, *material));
    // The id is read before the next line moves the pointer away.
    state.paint_material = values->id;
    state.paint_material_values = std::move(values);
  }
  state.paint_revision = paint.MaterialSerial();
  // Picking a material counts as painting too.
  state.paint_tool_active = selected_tool == tools::ToolKind::kPaint || selected_tool == tools::ToolKind::kPickMaterial;
}

void PresentAvailability(PresentationState& state, const SessionAvailability& availability,
                         const OpenDocumentState* document, const SelectionFacts* selection, bool has_clipboard,
                         const std::optional<std::string>& pending_component_name, const viewport::ToolView& view) {
  state.editable = availability.editable;
  state.export_enabled = availability.editable;
  // The null test comes first and is carried into both lines below, so the document is reached
  // only when there is one.
  const bool history_open = document != nullptr && availability.document_available;
  state.can_undo = history_open && document->GetModel().CanUndo();
  state.can_redo = history_open && document->GetModel().CanRedo();
  state.session_idle = availability.ready;
  state.document_available = availability.document_available;
  state.import_enabled = availability.editable;

  const bool editing = document != nullptr && selection != nullptr && availability.editable;
  // A selection alone is not enough: it must lie in the current context and the session must be
  // editable. Copy and cut follow this flag.
  state.has_selection = editing && selection->in_context;
  state.can_copy = state.has_selection;
  state.can_cut = state.has_selection;
  // Pasting needs no selection, only clipboard content and an editable session.
  state.can_paste = availability.editable && has_clipboard;
  state.has_selection_bounds = editing && selection->has_bounds;
  if (state.has_selection) {
    state.select_related_connected = selection->related_connected;
    state.select_related_bounding = selection->related_bounding;
    state.select_related_material = selection->related_material;
  }
  state.has_plugin_selection = editing && !view.GetPluginSelection().empty();

  state.component_name_prompt = pending_component_name;
  // The definition names are gathered only while a component name is being asked for, which spares
  // the walk over all definitions otherwise.
  if (pending_component_name && document != nullptr) {
    for (const model::ComponentDefinition& definition : document->GetModel().GetDefinitions()) {
      state.definition_names.push_back(definition.GetName());
    }
  }
}

}  // namespace application
