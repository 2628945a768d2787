// Answering a call after the frame that shows its effect rendered: the interaction state, the screenshot and the
// outcome, compared against the state the bridge captured when it first saw the call.
#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <utility>

#include "app/McpBridge.h"
#include "application/presentation/PresentationState.h"
#include "application/session/DocumentSession.h"
#include "detail/BridgeState.h"
#include "foundation/units/LengthUnit.h"
#include "mcp/ToolCatalogue.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Group.h"
#include "render/ImageFiles.h"
#include "render/SnapshotTarget.h"
#include "tools/Selection.h"

namespace app {
namespace {

// Limits the descriptions alone; selection_count and selection_size still cover the whole
// selection.
constexpr size_t kMaxSelectedItems = 10;

// Groups and component instances do not get here from DescribeElement, which words them itself
// with their names. Types without a case share the word "Entity".
std::string_view ElementName(model::EntityType type) {
  switch (type) {
    case model::EntityType::kEdge:
      return "Edge";
    case model::EntityType::kFace:
      return "Face";
    case model::EntityType::kGuide:
      return "Guide";
    case model::EntityType::kText:
      return "Text";
    case model::EntityType::kLinearDimension:
      return "Dimension";
    case model::EntityType::kSectionPlane:
      return "Section Plane";
    case model::EntityType::kComponentDefinition:
      return "Component Definition";
    default:
      return "Entity";
  }
}

// Validity is tested first, since the names below are looked up through the element's state and
// id. An instance named "Left" of the definition "Door" reads Component "Left" (Door); without a
// name it reads Component "Door".
std::string DescribeElement(const model::DrawingElement& element) {
  if (!element.IsValid()) return "Entity";
  if (element.GetType() == model::EntityType::kGroup) {
    const std::string name = model::Group(element.GetState(), element.GetId()).GetName();
    return name.empty() ? "Group (unnamed)" : "Group \"" + name + "\"";
  }
  if (element.GetType() == model::EntityType::kComponentInstance) {
    const model::ComponentInstance instance(element.GetState(), element.GetId());
    const std::string definition = instance.GetDefinition().GetName();
    const std::string name = instance.GetName();
    if (name.empty()) return "Component \"" + definition + "\"";
    return "Component \"" + name + "\" (" + definition + ")";
  }
  return std::string(ElementName(element.GetType()));
}

// The scale is applied per axis: a box from 1 to 3 in x with a scale of 1.5 is 3 wide. Callers
// must rule out an empty box first.
std::array<double, 3> Extent(const cgmath::BBox3<double>& box, const std::array<double, 3>& scale) {
  return {(box.max.x - box.min.x) * scale[0], (box.max.y - box.min.y) * scale[1], (box.max.z - box.min.z) * scale[2]};
}

// One group or component: its contents along its own axes. Otherwise the union of the selected elements' bounds,
// guides, texts and dimensions left out. Metres, along the editing context's axes.
std::optional<std::array<double, 3>> SelectionSize(std::span<const model::DrawingElement> selection) {
  // A single group or component is measured in its definition's own axes, so turning it does not
  // change its size. Other single elements fall through to the union below.
  if (selection.size() == 1 && selection[0].IsValid()) {
    const model::DrawingElement& element = selection[0];
    std::optional<std::pair<model::ComponentDefinition, cgmath::Affine3<double>>> instance;
    if (element.GetType() == model::EntityType::kGroup) {
      const model::Group group(element.GetState(), element.GetId());
      instance.emplace(group.GetDefinition(), group.GetTransformation());
    } else if (element.GetType() == model::EntityType::kComponentInstance) {
      const model::ComponentInstance component(element.GetState(), element.GetId());
      instance.emplace(component.GetDefinition(), component.GetTransformation());
    }
    if (instance) {
      const auto bounds = instance->first.GetBounds();
      // An empty definition has no size, and it returns here without trying the union of bounds.
      if (!bounds || bounds->IsEmpty()) return std::nullopt;
      const cgmath::Affine3<double>& transform = instance->second;
      // The length of a transformed axis is the scale along it, with rotation and position
      // dropped. A definition 2 m wide, scaled by 1.5 and turned by 45 degrees, reports 3 m.
      return Extent(*bounds, {cgmath::Length(transform.XAxis()), cgmath::Length(transform.YAxis()),
                              cgmath::Length(transform.ZAxis())});
    }
  }
  // Starts as an empty box, so the first Grow sets it and no origin point is mixed in.
  auto box = cgmath::BBox3<double>::Empty();
  for (const model::DrawingElement& element : selection) {
    const model::EntityType type = element.GetType();
    if (type == model::EntityType::kGuide || type == model::EntityType::kText ||
        type == model::EntityType::kLinearDimension || !element.IsValid()) {
      continue;
    }
    if (const auto bounds = element.GetBounds()) box.Grow(*bounds);
  }
  // Still empty when the selection is empty, when everything in it was skipped, or when no element
  // had bounds; the size is then absent, not zero.
  if (box.IsEmpty()) return std::nullopt;
  return Extent(box, {1.0, 1.0, 1.0});
}

// Translates the presentation into the bridge's form. Shortcuts, selected items and the
// selection's size are left out for the callers to add, because not every answer carries them. The
// count is passed in from the session snapshot.
mcp::InteractionState FrameState(const application::PresentationState& presentation, size_t selection_count) {
  mcp::InteractionState state{
      .active_tool = presentation.active_tool,
      .selection_count = selection_count,
      .measurement_label = presentation.measurement_label,
      .measurement_text = presentation.measurement_text,
      .copy_mode = presentation.copy_mode,
      .inference_lock = presentation.inference_lock,
      .guidance = presentation.guidance,
      .selection = presentation.selection_summary,
      .edit_path = presentation.edit_path_label,
      .undo = presentation.undo_name,
      .redo = presentation.redo_name,
      .modified = presentation.modified,
      .units = std::string(units::GetLengthUnit(units::LengthUnit{presentation.units.lengthUnit}).symbol),
      .revision = presentation.model_revision,
      .undo_count = presentation.undo_count,
      .loading = presentation.loading};
  for (const tools::StatusToggle& toggle : presentation.tool_modes) {
    state.modes.push_back({.name = std::string(toggle.label), .on = toggle.on});
  }
  return state;
}

// Joins the keys of a hint with plus signs and puts the action after a colon: the keys "Shift" and
// "A" with the action "Lock" give "Shift+A: Lock".
std::vector<std::string> ShortcutTexts(const application::PresentationState& presentation) {
  std::vector<std::string> texts;
  for (const tools::KeyHint& hint : presentation.tool_shortcuts) {
    std::string keys;
    for (const std::string_view key : hint.keys) {
      // Empty entries are skipped before the separator is added, so they leave no stray plus sign.
      if (key.empty()) continue;
      if (!keys.empty()) keys += '+';
      keys += key;
    }
    texts.push_back(keys + ": " + std::string(hint.action));
  }
  return texts;
}

// The calls whose answer only reads the program's state, which the last frame shows while nothing changed since.
bool OnlyReads(const mcp::ToolRequest& request) {
  // A read that also wants a capture needs the pixels of a drawn frame, so it has to wait for
  // CompleteFrame.
  return !request.capture &&
         (request.kind == mcp::ToolRequestKind::kCameraGet || request.kind == mcp::ToolRequestKind::kStateGet);
}

// The selected elements, described, and the selection's size, which only a completing frame works out.
void DescribeSelection(mcp::InteractionState& state, std::span<const model::DrawingElement> selection) {
  // With 25 elements selected, the first 10 are described, in selection order, while the size
  // below is worked out from all 25.
  for (size_t i = 0; i < std::min(selection.size(), kMaxSelectedItems); ++i) {
    state.selected_items.push_back(DescribeElement(selection[i]));
  }
  state.selection_size = SelectionSize(selection);
}

// Gates the merge of command_outcome_ in BuildOutcome. A new kind of call that fills
// command_outcome_ must be added here, or its output and saved path are dropped from the answer.
bool CarriesCommandResult(mcp::ToolRequestKind kind) {
  switch (kind) {
    case mcp::ToolRequestKind::kOpenModel:
    case mcp::ToolRequestKind::kSaveModel:
    case mcp::ToolRequestKind::kSceneShow:
    case mcp::ToolRequestKind::kCommandList:
    case mcp::ToolRequestKind::kCommandRun:
    case mcp::ToolRequestKind::kRunScript:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Runs in a fixed order: remember the state shown, read and use the pixels, then build and send
// the answer. Each path that completes the call with an error returns at once, so the call is not
// completed twice. Frames that complete nothing still pass through to refresh shown_ and feed the
// recording.
void McpBridge::CompleteFrame(FrameCaptures captures, bool rendered, const application::PresentationState& presentation,
                              cgmath::Size<int32_t> size) {
  if (!runtime_) return;
  const detail::SessionSnapshot snapshot = detail::TakeSessionSnapshot(*session_);
  mcp::InteractionState state = FrameState(presentation, snapshot.selection.size());
  // Stored on every frame, before the selection is described, so that AnswerReadAtOnce can reuse
  // it. The shortcuts are kept beside the state, not in it, since they are sent in fewer cases.
  shown_ = ShownFrame{
      .state = state, .shortcuts = ShortcutTexts(presentation), .last_error = presentation.last_error, .size = size};
  const mcp::ToolRequest* active = runtime_->ActiveRequest();
  if (captures.complete) DescribeSelection(state, snapshot.selection);
  // Shortcuts go out when the state was asked for, or when the tool differs from the one in use as
  // this call was first seen. The sequence must match, because captured_ may still describe
  // another call.
  if (active != nullptr &&
      (active->kind == mcp::ToolRequestKind::kStateGet ||
       (active->sequence == captured_.sequence && session_->CurrentToolKind() != captured_.current_tool))) {
    state.shortcuts = shown_->shortcuts;
  }

  // A capture that failed stops the recording when the frame was meant for it, and fails the call it completes.
  const auto fail_capture = [&](const std::string& message) {
    if (captures.record_frame) StopRecordingAfterError(message);
    if (captures.complete) runtime_->CompleteWithError(message);
  };
  std::vector<uint8_t> png;
  if (captures.screenshot || captures.record_frame) {
    // Without a rendered frame there are no pixels to read. The recording and the waiting call are
    // told separately, as a frame may serve either or both.
    if (!rendered) {
      if (captures.record_frame) StopRecordingAfterError("could not render recording frame");
      if (captures.complete) runtime_->CompleteWithError("could not prepare the framebuffer capture");
      return;
    }
    // Read back once, then shared by the screenshot and the recording.
    auto pixels = capture_target_->ReadPixels();
    if (!pixels) {
      fail_capture(pixels.error());
      return;
    }
    const auto [width, height] = capture_target_->GetSize();
    if (captures.screenshot) {
      // The pixels are handed over to the encoder here and must not be read after this point.
      auto encoded = render::EncodePng({.width = width, .height = height, .pixels = std::move(*pixels)});
      if (!encoded) {
        fail_capture(encoded.error());
        return;
      }
      png = std::move(*encoded);
    }
    if (captures.record_frame) {
      // When a screenshot was made, the pixels are already given away, so the finished PNG is
      // passed and the frame is not encoded twice. Otherwise the pointer is null and RecordFrame
      // takes the pixels.
      auto recorded = RecordFrame(std::move(*pixels), width, height, captures.screenshot ? &png : nullptr, state);
      if (!recorded) {
        StopRecordingAfterError(recorded.error());
        if (captures.complete) runtime_->CompleteWithError(recorded.error());
        return;
      }
    }
  }

  // A frame drawn just for the recording, or with no call active, ends here.
  if (!captures.complete || active == nullptr) return;
  std::optional<mcp::ToolOutcome> outcome = BuildOutcome(*active, state, size, presentation.last_error);
  // No outcome means that BuildOutcome has already completed the call with an error.
  if (!outcome) return;
  if (captures.screenshot) {
    runtime_->CompleteWithScreenshot(png, *outcome);
  } else {
    runtime_->CompleteWithState(*outcome);
  }
}

// Returns false when the call must wait for a frame: nothing shown yet, no active call, a call
// that does more than read, or a runtime not ready to complete it. It relies on the last frame
// still being true to the program's state.
bool McpBridge::AnswerReadAtOnce() {
  const mcp::ToolRequest* active = runtime_->ActiveRequest();
  if (!shown_ || active == nullptr || !OnlyReads(*active) || !runtime_->IsReadyToComplete()) return false;
  // Works on a copy, so the selection details added below do not leak into shown_.
  mcp::InteractionState state = shown_->state;
  DescribeSelection(state, detail::TakeSessionSnapshot(*session_).selection);
  if (active->kind == mcp::ToolRequestKind::kStateGet) state.shortcuts = shown_->shortcuts;
  if (std::optional<mcp::ToolOutcome> outcome = BuildOutcome(*active, state, shown_->size, shown_->last_error)) {
    // The answer belongs to this frame, which is counted once it is kept or drawn, as any frame that completes a call.
    ++outcome->rendered_frame;
    runtime_->CompleteWithState(*outcome);
  }
  // Also true when BuildOutcome gave nothing, since the call was then completed with an error and
  // needs no frame.
  return true;
}

// Gathers the answer in layers: the frame's state, the differences since the call was first seen,
// what its input did, then what its command reported. Later layers can raise handled and committed
// but not clear them. It returns nullopt after completing the call with an error itself, so the
// caller must not complete it again.
std::optional<mcp::ToolOutcome> McpBridge::BuildOutcome(const mcp::ToolRequest& request,
                                                        const mcp::InteractionState& state, cgmath::Size<int32_t> size,
                                                        std::string_view last_error) {
  mcp::ToolOutcome outcome;
  outcome.rendered_frame = runtime_->RenderedFrames();
  outcome.state = state;
  outcome.capture_size = mcp::ToolOutcome::Size{.width = size.width, .height = size.height};
  outcome.include_interface = capture_.IncludeInterface();

  const cgmath::Size<int32_t> viewport = session_->GetViewportSize();
  // Guards the divisions below; with an empty viewport the rectangle is left unset.
  if (viewport.width > 0 && viewport.height > 0) {
    const application::ViewportRect rect = session_->GetViewportRect();
    const double sx = static_cast<double>(size.width) / viewport.width;
    const double sy = static_cast<double>(size.height) / viewport.height;
    // The edges are rounded and the size is their difference, so the far edge lands on its own
    // rounded position. At a scale of 1.5, x 1 and width 3 give edges 2 and 6, so the width is 4;
    // rounding 4.5 by itself would give 5 and end at 7.
    const auto left = static_cast<int32_t>(std::lround(rect.x * sx));
    const auto top = static_cast<int32_t>(std::lround(rect.y * sy));
    outcome.viewport =
        mcp::ToolOutcome::Rect{.x = left,
                               .y = top,
                               .width = static_cast<int32_t>(std::lround((rect.x + rect.width) * sx)) - left,
                               .height = static_cast<int32_t>(std::lround((rect.y + rect.height) * sy)) - top};
  }

  // The captured state is a valid baseline for the call it was taken for; for any other call,
  // differences would mean nothing.
  const bool captured = request.sequence == captured_.sequence;
  const camera::Camera camera = session_->GetCamera();
  const mcp::ToolResultParts parts = mcp::ToolResultPartsFor(request.kind);
  // The camera is sent when there is no baseline to compare with, when it has moved, or when this
  // kind of call reports it anyway.
  if (!captured || camera != captured_.camera || parts.camera) outcome.camera = camera;

  // Scripts and model opening take neither flag from this comparison.
  if (captured && request.kind != mcp::ToolRequestKind::kRunScript &&
      request.kind != mcp::ToolRequestKind::kOpenModel) {
    const detail::SessionSnapshot now = detail::TakeSessionSnapshot(*session_);
    const bool changed =
        camera != captured_.camera || session_->GetActiveToolKind() != captured_.active_tool ||
        now.selection_fingerprint != captured_.selection_fingerprint || now.selection != captured_.selection ||
        session_->HasUnsavedChanges() != captured_.unsaved_changes || gui_->IsModalActive() != captured_.modal_open;
    // A new serial means that another model is loaded, so its revision cannot be compared with the
    // captured one. Just a command run counts as committed then; other calls are handled if
    // something else differs.
    if (now.model_serial != captured_.model_serial) {
      outcome.committed = request.kind == mcp::ToolRequestKind::kCommandRun;
      outcome.handled = outcome.committed || changed;
    } else {
      // Within one model a different revision is a committed edit, and a commit implies handled. A
      // change of camera, tool or selection alone gives handled without committed.
      outcome.committed = now.model_revision != captured_.model_revision;
      outcome.handled = outcome.committed || changed;
    }
  }

  // The input's flags are added to those found by comparison, so input that was used but left no
  // visible difference still counts as handled.
  if (request.sequence == last_input_request_) {
    outcome.handled = outcome.handled || input_outcome_.handled;
    outcome.committed = outcome.committed || input_outcome_.committed;
    outcome.inferences = input_outcome_.inferences;
    outcome.model_point = input_outcome_.model_point;
    outcome.error = input_outcome_.error;
    // The general last error is borrowed when the error count has grown since the input started;
    // an older error is not blamed on this call.
    if (outcome.error.empty() && session_->GetErrorCount() > errors_at_input_start_) {
      outcome.error = last_error;
    }
  }

  // OpenModel reported success before the load had finished, so its real result is decided here.
  if (request.kind == mcp::ToolRequestKind::kOpenModel && session_->GetLoadState() != application::LoadState::kLoaded) {
    runtime_->CompleteWithError(last_error.empty() ? "Could not open the model" : last_error);
    return std::nullopt;
  }

  // The sequence test keeps the outcome of an earlier command out of this answer.
  if (CarriesCommandResult(request.kind) && request.sequence == command_request_) {
    if (request.kind == mcp::ToolRequestKind::kCommandList || request.kind == mcp::ToolRequestKind::kCommandRun) {
      const std::optional<gui::CommandOutcome>& answer = gui_->CommandResult();
      // No answer at all differs from a failed command: the first asks the client to try again,
      // the second passes on the interface's own text.
      if (!answer) {
        runtime_->CompleteWithError("The interface did not answer the command; try again once Quarvel has loaded.");
        return std::nullopt;
      }
      if (!answer->success) {
        runtime_->CompleteWithError(answer->text);
        return std::nullopt;
      }
      // RunCommand left the output empty; the interface's text fills it before the merge below.
      command_outcome_.output = answer->text;
    }
    outcome.output = command_outcome_.output;
    outcome.saved_path = command_outcome_.saved_path;
    outcome.handled = outcome.handled || command_outcome_.handled;
    outcome.committed = outcome.committed || command_outcome_.committed;
  }

  mcp::Recording& recording = capture_.GetRecording();
  // The stop waits until the answer is built, after CompleteFrame has recorded its frame, and
  // comes before the status is read, so the status describes the stopped recording.
  if (request.kind == mcp::ToolRequestKind::kRecordingStop) {
    if (auto stopped = recording.Stop(mcp::SteadyMilliseconds()); !stopped) {
      runtime_->CompleteWithError(stopped.error());
      return std::nullopt;
    }
  }
  const mcp::RecordingStatus status = recording.GetStatus(mcp::SteadyMilliseconds());
  // Kinds of call unrelated to recording still carry the status while one is active or has failed,
  // so the client learns of a failure without asking.
  if (status.active || !status.error.empty() || parts.recording) outcome.recording = status;

  return outcome;
}

// Exactly one of the two inputs is used: the PNG when it is given, otherwise the pixels, whose
// encoding is left to the recording.
std::expected<void, std::string> McpBridge::RecordFrame(std::vector<uint8_t> pixels, int32_t width, int32_t height,
                                                        const std::vector<uint8_t>* png,
                                                        const mcp::InteractionState& state) {
  mcp::Recording& recording = capture_.GetRecording();
  const uint64_t frame = runtime_->RenderedFrames();
  if (png != nullptr) return recording.Capture(*png, frame, state, mcp::SteadyMilliseconds());
  // Taken before the move below empties the vector; it is the size of the raw pixels, not of the
  // PNG.
  const uint64_t byte_count = pixels.size();
  // The writers encode the pixels, which move into the encoder.
  auto owned = std::make_shared<std::vector<uint8_t>>(std::move(pixels));
  // Copies of the encoder share one buffer through the pointer, which keeps it alive after this
  // method returns. Running it moves the pixels out, so it can make its image once.
  mcp::Recording::Encoder encoder = [owned, width, height] {
    return render::EncodePng({.width = width, .height = height, .pixels = std::move(*owned)});
  };
  return recording.CaptureWithEncoder(std::move(encoder), byte_count, frame, state, mcp::SteadyMilliseconds());
}

}  // namespace app
