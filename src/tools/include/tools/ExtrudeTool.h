// The push/pull tool: pulls a face of the active editing context along its normal, or along an axis of the context
// chosen with an arrow key, into a solid. The distance follows the pointer, snaps to what the pointer finds, can be
// typed, or repeats the previous one on a double click; a length typed after the extrusion replaces it in the same
// undo step.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "model/Edge.h"
#include "model/Entities.h"
#include "model/ExtrusionPlan.h"
#include "model/Face.h"
#include "tools/GestureTool.h"
#include "tools/ToolResult.h"
#include "tools/TypedValue.h"

namespace tools {

class ExtrudeTool final : public GestureTool {
 public:
  enum class Phase : int32_t {
    // Nothing under way; the pointer hovers faces.
    kPicking = 0,
    // The face follows the pointer.
    kExtruding = 1,
    // The extrusion is committed; a typed length replaces it.
    kAdjusting = 2,
  };

  void Deactivate(ToolContext& context) override;
  void Suspend(ToolContext& context) override;
  void Resume(ToolContext& context) override;
  void Draw(ToolContext& context) override;
  ToolStatus Status() const override;
  std::string MeasurementValue() const override;
  MeasurementBox MeasurementState() const override;
  bool IsTyping() const override;
  ToolResult OnCharacter(ToolContext& context, uint32_t character) override;
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) override;
  ToolResult OnKeyUp(ToolContext& context, Key key, Modifiers modifiers) override;

  Phase GetPhase() const { return phase_; }

  // The two end positions of an edge.
  struct Segment {
    cgmath::Point3<double> start;
    cgmath::Point3<double> end;
  };
  // The edges of the new faces that lie on one of `segments` moved by `offset` (both ends within 1e-7), each once,
  // in the order the faces' loops meet them: the moved copies of the extruded edges.
  [[nodiscard]] static std::vector<model::Edge> CollectTopEdges(std::span<const Segment> segments,
                                                                const cgmath::Vector3<double>& offset,
                                                                std::span<const model::Face> faces);

 private:
  void Reset(ToolContext& context) override;
  // False, after a reset, when the gesture lost its context or, while extruding, its face.
  bool KeepsGesture(ToolContext& context);
  // Finds the edges or else the face of the active context under the pointer.
  [[nodiscard]] ToolVoidResult PickUnderPointer(ToolContext& context, cgmath::Point2<float> position);
  // The selected faces of the active context that a press on `face` extrudes together: none unless `face` is
  // selected with at least one other face there.
  [[nodiscard]] static std::vector<model::Face> SelectedFacesWith(ToolContext& context, const model::Face& face);
  ToolResult StartFace(ToolContext& context, cgmath::Point2<float> position);

  // Edges (ExtrudeEdges.cpp). The edges a press on `edge` extrudes: the selected edges when it is selected, else
  // a free edge's whole curve or the edge alone; none for an unselected edge of a face.
  [[nodiscard]] static std::vector<model::Edge> CollectEdges(ToolContext& context, const model::Edge& edge);
  ToolResult StartEdges(ToolContext& context, cgmath::Point2<float> position);
  // The shared normal of the edges' faces, else of their plane, else an axis square to all of them, else the axis
  // least along the first edge made square to it.
  [[nodiscard]] cgmath::Vector3<double> DefaultEdgeDirection(std::span<const Segment> segments) const;
  [[nodiscard]] std::vector<Segment> EdgeSegments(const cgmath::Affine3<double>& transform) const;
  void PreviewEdges();
  // Sweeps the edges and returns their moved copies, or the refusal to show.
  [[nodiscard]] std::expected<std::vector<model::DrawingElement>, std::string> ApplyEdges(
      ToolContext& context, const model::ModelOperation& operation) const;

  // The distance from the pointer (ExtrudeDistance.cpp).
  [[nodiscard]] ToolVoidResult MeasureDistance(ToolContext& context, Modifiers modifiers,
                                               cgmath::Point2<float> position);
  // Moves the distance to what the pointer snaps to, when it snaps, and reports the snap.
  [[nodiscard]] ToolVoidResult SnapDistance(ToolContext& context, cgmath::Point2<float> position);

  // Plans the current distance, or builds the preview along the axis, and keeps the refusal as the message.
  void RefreshPreview(ToolContext& context);
  // After a press has chosen what moves: follow the pointer from here, stamped against later edits.
  ToolResult StartExtruding(ToolContext& context, cgmath::Point2<float> position);
  // Plans the extruded face, or the extruded faces, for `distance` and keeps the plan and its preview; a refusal
  // drops both.
  [[nodiscard]] std::expected<void, model::ModelError> PlanFaces(ToolContext& context, double distance);
  bool ExtrudesSeveralFaces() const { return !extruded_faces_.empty(); }
  // Takes a typed length as the distance, or plans the distance when nothing is planned; a refusal is left in the
  // message.
  void SettleDistance(ToolContext& context);
  ToolResult Commit(ToolContext& context);
  // After a commit: the extrusion stays for a typed length to replace it.
  void EnterAdjusting(ToolContext& context);
  ToolResult RepeatLastDistance(ToolContext& context);
  void SelectResult(ToolContext& context, std::span<const model::DrawingElement> result);
  // A refusal that leaves the gesture running, with `message` shown until it clears.
  ToolResult Refuse(std::string message);
  // Consumed, the gesture running on; a later press starts the next click afresh.
  ToolResult KeepGoing();

  // The axis (ExtrudeAxis.cpp): -1 follows the face normal, 0 red, 1 green, 2 blue.
  void SetAxis(int32_t axis);
  void PreviewAlongAxis();

  ToolResult ConsumedWithReport() const;

  Phase phase_ = Phase::kPicking;
  std::optional<model::Face> hovered_face_;
  // The selected faces a press on the hovered face would extrude together; empty or two and more.
  std::vector<model::Face> hovered_selection_;
  // The "Separate faces" option: selected faces that meet at an angle move as separate groups. Kept across
  // gestures; off again when the tool is deactivated.
  bool separate_faces_ = false;
  // The pressed face; in a multi-face extrusion the reference face among the extruded faces.
  std::optional<model::Face> extruded_face_;
  // The faces of a multi-face extrusion, two or more; empty when one face or edges are extruded.
  std::vector<model::Face> extruded_faces_;
  // What a press on the hovered edge would extrude, and that edge.
  std::vector<model::Edge> candidate_edges_;
  std::optional<model::Edge> hovered_edge_;
  // The edges of an edge extrusion, their direction without an axis, and their preview: one quad per edge.
  std::vector<model::Edge> extruded_edges_;
  cgmath::Vector3<double> edge_direction_{};
  std::vector<std::array<cgmath::Point3<double>, 4>> side_quads_;
  int32_t axis_ = -1;
  // The world normal of the pressed face, and whether it shares an edge with another face.
  cgmath::Vector3<double> face_normal_{};
  bool joined_ = false;
  // Only a face that was selected is selected again after the commit.
  bool was_selected_ = false;
  cgmath::Point2<float> last_pointer_{};
  cgmath::Point2<float> press_position_{};
  cgmath::Affine3<double> world_transform_{};
  // Where the press met the face, and the unit direction of the extrusion, in world coordinates.
  cgmath::Point3<double> anchor_{};
  cgmath::Vector3<double> direction_{};
  // The signed distance along the direction, in metres.
  double distance_ = 0;
  // +1 when the press saw the face's front; shown and typed distances are distance_ times this.
  double view_sign_ = 1;
  // The sign of the shown distance; a typed length goes this way.
  double typed_sign_ = 1;
  // Keeps the distance from jumping when the pointer moves again after a temporary tool.
  double distance_offset_ = 0;
  bool resumed_ = false;
  TypedValue typed_;
  // The shown distance of the last extrusion along the normal; a double click repeats it.
  std::optional<double> last_distance_;
  // A refusal shown with the status's error flag; a commit waits until it clears.
  std::string message_;
  std::optional<double> locked_distance_;
  std::optional<model::ExtrusionPreview> preview_;
  model::ExtrusionPreparation preparation_;
  std::optional<model::ExtrusionPlan> plan_;
  // The plan of a multi-face extrusion; null while there is none.
  model::FaceExtrusionPlan faces_plan_;
  // How far the face may move, from its plan at the press.
  std::optional<double> minimum_distance_;
  std::optional<double> maximum_distance_;
  std::optional<InferenceReport> inference_;
  bool pressed_while_extruding_ = false;
};

}  // namespace tools
