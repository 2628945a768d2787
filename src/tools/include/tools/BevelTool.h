// The fillet, chamfer and bevel tools: one class built for each cut. The user picks edges (or preselects edges or
// faces), sets the radius or distance with the pointer or by typing, and the kernel's plan shows as a preview. A
// value too large for a neighbouring edge is limited to the largest one that works, with the limiting edges in red.
// A value typed after the apply replaces it in the same undo step.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "model/Bevel.h"
#include "model/Edge.h"
#include "model/Face.h"
#include "tools/GestureTool.h"
#include "tools/ToolResult.h"
#include "tools/TypedValue.h"

namespace tools {

// The largest distance that still plans, less 0.1%, and the edges that stop a larger one.
struct BevelLimit {
  double value = 0;
  std::vector<model::Edge> edges;
};

// The last limit search, answered again while the model, edges, faces and options other than the distance match.
struct BevelLimitCache {
  uint64_t revision = 0;
  std::vector<model::Edge> edges;
  std::vector<model::Face> faces;
  model::BevelOptions options;
  double limit_value = 0;
  std::vector<model::Edge> limit_edges;
  bool has_limit = false;
  bool valid = false;

  void Clear();
};

class BevelTool final : public GestureTool {
 public:
  enum class Phase : int32_t {
    kChooseEdges = 0,
    kSetValue = 1,
    // Applied: a typed value amends it.
    kApplied = 2,
  };

  // `clock` gives the monotonic time in nanoseconds for telling clicks from double clicks.
  explicit BevelTool(model::BevelProfile profile, std::function<int64_t()> clock = MonotonicNanoseconds);

  void Suspend(ToolContext& context) override;
  void Draw(ToolContext& context) override;
  ToolStatus Status() const override;
  std::string_view MeasurementLabel() const override;
  std::string MeasurementValue() const override;
  MeasurementBox MeasurementState() const override;
  bool IsTyping() const override;
  ToolResult OnCharacter(ToolContext& context, uint32_t character) override;
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) override;

  Phase GetPhase() const { return phase_; }
  const model::BevelOptions& Options() const { return options_; }
  const model::BevelPlan& Plan() const { return plan_; }
  const std::vector<model::Edge>& Edges() const { return edges_; }
  const std::vector<model::Face>& ReferenceFaces() const { return reference_faces_; }
  const std::vector<model::Edge>& LimitEdges() const { return limit_edges_; }
  // How many plans the tool has asked the kernel for, limit searches included.
  uint64_t PlanCount() const { return plan_count_; }
  // Forgets the last limit search, so that the next failing value searches again.
  void ClearLimitCache() { limit_cache_.Clear(); }

  // The options the typed text stands for, or why it is refused.
  [[nodiscard]] std::expected<model::BevelOptions, std::string> ParseTyped() const;

 private:
  void Reset(ToolContext& context) override;
  [[nodiscard]] std::vector<model::Edge> PreselectedEdges(const ToolContext& context) const;
  [[nodiscard]] std::expected<std::optional<model::Edge>, ToolError> PickEdge(ToolContext& context,
                                                                              cgmath::Point2<float> position) const;
  void ChooseReferenceFaces(ToolContext& context, cgmath::Point2<float> position);
  [[nodiscard]] std::optional<double> MeasureValue(ToolContext& context, cgmath::Point2<float> position) const;
  void SetValueFromPointer(ToolContext& context, cgmath::Point2<float> position);
  ToolResult StartGesture(ToolContext& context, cgmath::Point2<float> position);
  void Replan(ToolContext& context);
  [[nodiscard]] std::expected<model::BevelPlan, model::ModelError> PlanWith(ToolContext& context,
                                                                            const model::BevelOptions& options);
  ToolResult Commit(ToolContext& context, bool amend);
  [[nodiscard]] std::optional<BevelLimit> FindLimit(ToolContext& context, const model::BevelOptions& options);
  [[nodiscard]] bool IsSegmentText() const;
  [[nodiscard]] bool TypedIsRefused() const;
  [[nodiscard]] std::string_view ValueWord() const;

  std::function<int64_t()> clock_;
  std::vector<model::Edge> hover_edges_;
  std::vector<model::Edge> edges_;
  std::vector<model::Face> reference_faces_;
  cgmath::Point3<double> measure_start_{};
  cgmath::Point3<double> measure_end_{};
  model::BevelPlan plan_;
  model::BevelOptions planned_options_;
  model::BevelOptions options_;
  TypedValue typed_;
  std::string error_message_;
  std::string limit_message_;
  std::vector<model::Edge> limit_edges_;
  BevelLimitCache limit_cache_;
  std::optional<double> last_applied_;
  Phase phase_ = Phase::kChooseEdges;
  bool pressed_while_setting_ = false;
  bool apply_on_release_ = false;
  bool value_set_ = false;
  bool other_face_ = false;
  uint64_t plan_count_ = 0;
};

}  // namespace tools
