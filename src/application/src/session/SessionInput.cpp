// Handling viewport events in the session: tool keys, tool results, click gestures and the viewport menu.
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "application/actions/Action.h"
#include "application/actions/SectionPlaneHandlers.h"
#include "application/commands/ToolCommands.h"
#include "application/document/DocumentBuilding.h"
#include "application/input/ClickGesture.h"
#include "application/presentation/PresentationState.h"
#include "application/selection/Outliner.h"
#include "application/selection/SelectionQueries.h"
#include "application/tooling/ToolOutcome.h"
#include "detail/SessionData.h"
#include "model/Face.h"
#include "tools/SurfaceCollection.h"
#include "tools/Tool.h"

namespace application {
namespace {

// Takes a viewport event through the session. An open component dialog, an open menu, a running
// import and a loading file each get a chance to end the handling early; then the click tracker
// sees the event and the router turns it into a variant, whose alternative decides what runs. Tool
// results go to ApplyToolResult, which passes a navigation request on to ApplyClickGesture. These
// paths share the outcome, the tool error, the click tracker and the document's selection.
// Overloaded joins the lambdas' call operators so that std::visit picks the arm by type.
template <typename... Arms>
struct Overloaded : Arms... {
  using Arms::operator()...;
};

// Read from the steady clock, which never runs backwards, so the time handed to ClassifyClick is
// not disturbed when the system time is changed.
int64_t MonotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A double click on geometry: a face with its edges (its whole smooth surface unless hidden geometry is shown, and
// without what the active section planes cut away), or an edge with what it bounds.
std::vector<model::Entity> ClickSelection(const model::DrawingElement& element, const viewport::ToolView& view,
                                          const model::Model& model, const tools::EditContext& context) {
  const HiddenDisplay display = HiddenDisplayOf(view);
  if (const auto face = tools::AsFace(element)) {
    std::optional<model::Entities> section_context;
    // The root entities are passed on only while the view shows section cuts. Otherwise the
    // optional stays empty and no section plane trims the selection.
    if (view.ShowsSectionCuts()) section_context = model.GetRootEntities();
    return SelectFaceWithEdges(*face, !view.ShowsHiddenGeometry(), section_context, context, display);
  }
  std::vector<model::Entity> around = tools::CollectNeighbours(element);
  // A named local is needed here because the span below points at it.
  const model::Entity clicked = element;
  DropHiddenElements(around, std::span(&clicked, 1), display);
  return around;
}

// Keeps the order and skips entities that are not drawing elements, so the result can be shorter
// than the input or empty.
std::vector<model::DrawingElement> DrawingElements(const std::vector<model::Entity>& entities) {
  std::vector<model::DrawingElement> elements;
  for (const model::Entity& entity : entities) {
    if (auto element = entity.AsDrawingElement()) elements.push_back(*element);
  }
  return elements;
}

}  // namespace

void DocumentSession::HandleViewportEvent(const ViewportEvent& event, uint16_t capture, int32_t framebuffer_width,
                                          int32_t framebuffer_height, float pixel_scale) {
  data_->HandleViewportEvent(event, capture, {framebuffer_width, framebuffer_height}, pixel_scale);
}

void DocumentSession::Data::HandleViewportEvent(const ViewportEvent& event, uint16_t capture,
                                                cgmath::Size<int32_t> framebuffer, float pixel_scale) {
  if (!initialized) return;
  // The make-component dialog is open: only Escape does something, it closes the dialog.
  if (edit_state.pending_component_name) {
    if (IsEscapePress(event, capture)) edit_state.ClearComponentRequest();
    return;
  }
  // An open context menu keeps the view's input until it closes.
  if (context_menu && event.kind != ViewportEventKind::kFocusLost) return;
  // While an import loads, Escape drops its result instead of reaching a tool. The interface keeps the input while
  // something loads, so the capture flags are not asked.
  if (import_placement.IsRunning() && IsEscapePress(event, 0)) {
    // Returning here makes one Escape cancel the import alone, even if a file is loading at the
    // same time.
    import_placement.Cancel();
    return;
  }
  // Escape while a file opens stops its conversion; the open document stays.
  if (lifecycle.IsLoading() && IsEscapePress(event, 0)) {
    lifecycle.CancelLoad();
    return;
  }
  // The size is applied before the tool context is made and the event is routed, so both work with
  // the size that came with this event.
  const float scale = ApplyViewportSize(view, framebuffer, pixel_scale);
  tools::ToolContext context = MakeToolContext();
  // The tracker sees the event before it is routed, because a tool result from this same event may
  // lead to ClassifyClick, which reads the tracker. Positions are divided by the scale: at scale
  // 2, (300, 200) is tracked as (150, 100).
  const bool broken = click_tracker.ObserveEvent(event, capture, {event.position.x / scale, event.position.y / scale});
  // A new press or key clears the last error and message. Other events, such as a pointer move,
  // leave them standing so that they can be read.
  if (event.kind == ViewportEventKind::kButtonDown || event.kind == ViewportEventKind::kKeyDown) {
    tool_error.clear();
    outcome.message.clear();
  }
  // A selection drag ends as soon as the interface takes the input.
  if ((capture & (kCaptureMouse | kCaptureKeyboard)) != 0 && broken &&
      tools.CurrentKind() == tools::ToolKind::kSelect) {
    CancelActiveTool(tools::CancelReason::kFocusLost);
  }
  // Escape leaves the context only while the Select tool is idle. While it holds the pointer, the
  // key goes on to the router instead.
  if (IsEscapePress(event, capture) && tools.CurrentKind() == tools::ToolKind::kSelect && !tools.IsPointerCaptured()) {
    LeaveContext();
    return;
  }
  RouteResult routed = RouteViewportInput(input_router, tools, context, event, capture);
  // One arm runs for the alternative that the router returned, and monostate means there is
  // nothing to do. A new alternative in RouteResult needs an arm here, or the visit does not
  // compile.
  std::visit(Overloaded{
                 [](std::monostate) {},
                 [this](const tools::ToolResult& result) { ApplyToolResult(result); },
                 [this](const SessionAction& action) {
                   if (auto applied = Apply(action); !applied) ReportError(std::move(applied.error().message));
                 },
                 [this](const ContextClick& click) {
                   if (auto opened = OpenViewportMenu(click.position); !opened) {
                     ReportError(std::move(opened.error().message));
                   }
                 },
                 [this](const ClearOutcome&) { outcome = InputOutcome(); },
                 [this](const ToolKeyPress& key) { RunToolKey(key.kind); },
             },
             routed);
  AfterViewportEvent();
}

// Runs a tool key through the command of its tool: finds the tool's row in a fresh presentation,
// runs the command with the same row number and applies the session actions it produced.
void DocumentSession::Data::RunToolKey(tools::ToolKind kind) {
  const PresentationState presentation = BuildPresentation();
  // The commands are brought in line with this presentation before one of them is looked up by id.
  SyncToolAndPluginCommands(commands, presentation);
  const std::vector<std::string> ids = ToolCommandIds(presentation);
  // Both lists are read by the same row, so ToolCommandIds must keep the order of tool_entries.
  // The first row of this kind is used; if there is none, the key does nothing.
  for (size_t row = 0; row < presentation.tool_entries.size() && row < ids.size(); ++row) {
    if (presentation.tool_entries[row].kind != kind) continue;
    std::vector<Action> actions;
    if (auto ran = commands.Run(ids[row], presentation, actions); !ran) {
      ReportError(std::move(ran.error()));
      return;
    }
    // Host actions, such as opening a dialog, are not carried out from the viewport.
    for (const Action& action : actions) {
      const std::optional<SessionAction> session_action = AsSessionAction(action);
      if (!session_action) continue;
      // A failed action is reported and the loop goes on with the next one.
      if (auto applied = Apply(*session_action); !applied) ReportError(std::move(applied.error().message));
    }
    return;
  }
}

// Finishes a tool's input in a fixed order: import bookkeeping, scene synchronization, the tool's
// requests, then the new outcome. A failed result still synchronizes the scene but stops before
// the requests.
void DocumentSession::Data::ApplyToolResult(const tools::ToolResult& result) {
  // The Paste tool committed a placed import: that is no geometry edit, and the import's warnings now stand.
  if (result && result->changes && import_placement.IsPlacing() && document) {
    // CountEdit skips the revision noted here, so the placed import is not counted as an edit as
    // well.
    usage.ExcludeRevision(document->GetModel().GetRevision());
    // The label is read while the import is still being placed, before FinishPlacing is called.
    const std::string label = import_placement.SourceLabel();
    lifecycle.AddImportWarnings(import_placement.FinishPlacing(), label);
  }
  SynchronizeScene(SyncReason::kAfterEdit);
  // The message is taken out before the outcome is reset. On success it is put back at the end; on
  // failure the error's text takes its place.
  std::string message = std::move(outcome.message);
  outcome = InputOutcome();
  if (!result) {
    ToolInputFailed(result.error().message);
    return;
  }
  if (const auto* click = std::get_if<tools::ContextNavigationRequest>(&result->request)) ApplyClickGesture(*click);
  if (const auto* pick = std::get_if<tools::MaterialPick>(&result->request)) {
    edit_state.paint.SetMaterial(pick->material, pick->sample);
  }
  // A stroke with a plain colour made a material of that colour; the next strokes reuse it.
  if (result->changes && document && CurrentToolKind() == tools::ToolKind::kPaint) {
    edit_state.paint.AdoptMatchingMaterial(document->GetModel());
  }
  AfterViewportEvent();
  // Made last, because it replaces the whole outcome, including what the request handlers above
  // left in it.
  outcome = MakeInputOutcome(*result);
  outcome.message = std::move(message);
}

// Stores the error twice: tool_error, which the presentation shows as guidance until the next
// press or key, and the outcome's message.
void DocumentSession::Data::ToolInputFailed(const std::string& message) {
  spdlog::warn("Tool input failed: {}", message);
  tool_error = message;
  outcome.message = message;
}

void DocumentSession::Data::ApplyClickGesture(const tools::ContextNavigationRequest& click) {
  // The document is used below without a null check, so this guard relies on editable meaning that
  // a document is open.
  if (!GetAvailability().editable) return;
  // The classification depends on the clicks tracked so far, the active path, the context boundary
  // and the present time, and gives the one gesture to carry out.
  const ClickGesture gesture = ClassifyClick(click_tracker, document->context.path, view, navigation.GetBoundary(),
                                             click, MonotonicNanoseconds());
  std::visit(Overloaded{
                 [](const input::None&) {},
                 [this](const input::LeaveContext&) { LeaveContext(); },
                 [this](const input::EnterContainer& enter) {
                   auto entered = EnterContext(enter.path, NavigationMode::kEnter, OutlinerSelectionMode::kReplace);
                   if (!entered) ReportError(std::move(entered.error().message));
                 },
                 [this](const input::DoubleClickGeometry& click_on) {
                   SelectElements(DrawingElements(
                       ClickSelection(click_on.element, view, document->GetModel(), document->context)));
                 },
                 [this](const input::MultiClickGeometry& click_on) {
                   std::vector<model::Entity> connected = SelectAllConnected(click_on.element, HiddenDisplayOf(view));
                   SelectElements(DrawingElements(connected));
                 },
                 [this](const input::DoubleClickAnnotation& click_on) {
                   // The counter rises only if the annotation could be selected, so a failed
                   // selection asks for no text editing.
                   if (SelectElements(std::span(&click_on.element, 1))) ++text_edit_requests;
                 },
                 [this](const input::DoubleClickSectionPlane& click_on) {
                   // The toggle is not told which plane was clicked. It gets the document, so the
                   // plane has to be selected first, and a failed selection ends the gesture.
                   if (!SelectElements(std::span(&click_on.element, 1))) return;
                   ActionContext context{*document, outcome, CurrentToolKind()};
                   if (auto toggled = HandleToggleSectionCut(context, *this); !toggled) {
                     ReportError(std::move(toggled.error().message));
                   }
                 },
             },
             gesture);
}

// Opens the menu for what lies under the pointer, with a plugin item going before model geometry.
// When nothing is editable it returns success without a menu.
document::TaskResult DocumentSession::Data::OpenViewportMenu(cgmath::Point2<float> position) {
  if (!GetAvailability().editable) return {};
  if (const std::optional<std::string> item = view.PluginItemAt(position)) {
    CancelActiveTool(tools::CancelReason::kFocusLost);
    // An item that is already selected keeps the plugin selection as it is, so the menu can serve
    // several items. Any other item becomes the only one, and the model selection is emptied.
    if (std::ranges::find(view.GetPluginSelection(), *item) == view.GetPluginSelection().end()) {
      view.SetPluginSelection({*item});
      document->context.selection.Clear();
    }
    OpenContextMenuRequest(position);
    return {};
  }
  // Prepared before anything is cancelled, so a failure returns with the active tool still running
  // and no menu opened.
  auto prepared = PrepareViewportMenu(document->context, document->GetModel(), view, position);
  if (!prepared) return std::unexpected(std::move(prepared.error()));
  CancelActiveTool(tools::CancelReason::kFocusLost);
  // Compared before the prepared selection is moved into the document. Without a pick, or with
  // different elements, the plugin selection is cleared; a pick that leaves the elements as they
  // were keeps it.
  const bool same_elements =
      prepared->picked.has_value() && prepared->selection.GetElements() == document->context.selection.GetElements();
  if (!same_elements) view.SetPluginSelection({});
  document->context.selection = std::move(prepared->selection);
  OpenContextMenuRequest(position);
  return {};
}

document::TaskResult DocumentSession::Data::OpenOutlinerMenu(const model::InstancePath& item,
                                                             cgmath::Point2<float> position) {
  if (!GetAvailability().editable) return {};
  CancelActiveTool(tools::CancelReason::kFocusLost);
  // A container that is already selected keeps the whole selection for the menu. Otherwise the
  // item is entered first, and if that fails the error is returned and no menu opens.
  if (!IsContainerSelected(document->context.selection, item)) {
    if (auto entered = EnterContext(item, NavigationMode::kOutliner, OutlinerSelectionMode::kReplace); !entered) {
      return entered;
    }
    view.SetPluginSelection({});
  }
  OpenContextMenuRequest(position);
  return {};
}

void DocumentSession::Data::OpenContextMenuRequest(cgmath::Point2<float> position) {
  // The serial goes up with each request, so a second menu at the same position can be told from
  // the first.
  context_menu = ContextMenuRequest{.serial = ++context_menu_serial, .position = position};
  outcome.changed = true;
}

// Replaces the selection and reports a failure itself, so callers need only the returned flag to
// decide whether to go on. A document must be open.
bool DocumentSession::Data::SelectElements(std::span<const model::DrawingElement> elements) {
  if (auto applied = document->context.selection.Apply(elements, tools::SelectionMode::kReplace); !applied) {
    ReportError(std::move(applied.error().message));
    return false;
  }
  return true;
}

}  // namespace application
