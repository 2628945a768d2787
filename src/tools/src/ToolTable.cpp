// The built-in tools' table rows with their factories, the ones that need session services included.
#include "tools/ArcTool.h"
#include "tools/BevelTool.h"
#include "tools/ChangeAxesTool.h"
#include "tools/DimensionTool.h"
#include "tools/EraserTool.h"
#include "tools/ExtrudeTool.h"
#include "tools/FlipTool.h"
#include "tools/FreehandTool.h"
#include "tools/LineTool.h"
#include "tools/MeasureTool.h"
#include "tools/MoveTool.h"
#include "tools/OffsetTool.h"
#include "tools/OrbitTool.h"
#include "tools/PaintTool.h"
#include "tools/PanTool.h"
#include "tools/PasteTool.h"
#include "tools/RadialDrawingTool.h"
#include "tools/RectangleTool.h"
#include "tools/RotateTool.h"
#include "tools/ScaleTool.h"
#include "tools/SectionPlaneTool.h"
#include "tools/SelectTool.h"
#include "tools/SolidTool.h"
#include "tools/SunTool.h"
#include "tools/SweepTool.h"
#include "tools/TextTool.h"
#include "tools/TexturePositionTool.h"
#include "tools/ToolCatalog.h"
#include "tools/ZoomTool.h"

namespace tools {
namespace {

// The tool previews into the session's sun preview; without one it is not registered.
std::unique_ptr<Tool> MakeSunTool(const ToolServices& services) {
  // SunTool is built on an object rather than a pointer, so the null check has to come before the
  // dereference. The plain MakeTool<...> factories of the other rows have no such condition, which
  // is why the kSun row names this function instead.
  if (services.sun != nullptr) return std::make_unique<SunTool>(*services.sun);
  // Tools::Register answers a null tool with kMissingTool and leaves its registry untouched. The
  // row itself stays in kToolTable, so code that walks the table must expect a factory to return
  // null. While the kind is unregistered, Tools::Select for kSun gives kNotRegistered.
  return nullptr;
}

// Both paint tools read the session's paint; without it they are not registered.
template <bool kPickOnly>
std::unique_ptr<Tool> MakePaintTool(const ToolServices& services) {
  // The factory column holds a function pointer that takes only ToolServices, so the pick-only
  // choice has to be fixed in the template argument. MakePaintTool<false> fills the kPaint row and
  // MakePaintTool<true> the kPickMaterial row. Each call builds a separate PaintTool, and both are
  // given the same paint object when they are made from the same services.
  if (services.paint != nullptr) return std::make_unique<PaintTool>(*services.paint, kPickOnly);
  // The condition does not depend on kPickOnly, so kPaint and kPickMaterial are either both
  // available or both missing for a given set of services.
  return nullptr;
}

// One tool class serves the fillet, chamfer and bevel rows.
template <model::BevelProfile kProfile>
std::unique_ptr<Tool> MakeBevelTool(const ToolServices&) {
  // The services parameter is unnamed because a bevel tool needs none of them, but it must stay so
  // that the signature matches the other factories. The profile travels as a template argument for
  // the same reason. Each of the three rows gets its own BevelTool instance, so selecting kChamfer
  // after kFillet deactivates one object and activates another.
  return std::make_unique<BevelTool>(kProfile);
}

// One tool class serves the six solid rows.
template <SolidOperation kOperation>
std::unique_ptr<Tool> MakeSolidTool(const ToolServices&) {
  // The operation is fixed per row, so &MakeSolidTool<SolidOperation::kTrim> always builds a
  // trimming instance and nothing has to be configured after registration. A further operation
  // needs a SolidOperation value, a ToolKind, a row below and a matching kBuiltinToolCount. More
  // rows than that count do not compile, while fewer leave the last array elements initialised
  // from empty braces, without a factory chosen here.
  return std::make_unique<SolidTool>(kOperation);
}

}  // namespace

// Adding a built tool is filling its row's factory, e.g. &MakeTool<LineTool>.
const std::array<ToolSpec, kBuiltinToolCount> kToolTable = {{
    {ToolKind::kSelect, "Select", Key::kSpace, "select", CursorForm::kIcon, 5, 2.5, &MakeTool<SelectTool>, false},
    {ToolKind::kEraser, "Eraser", Key::kE, "eraser", CursorForm::kIcon, 4, 20, &MakeTool<EraserTool>, false},
    {ToolKind::kLine, "Line", Key::kL, "line", CursorForm::kIcon, 4, 20, &MakeTool<LineTool>, true},
    {ToolKind::kFreehand, "Freehand", Key::kNone, "freehand", CursorForm::kCrosshair, 0, 0, &MakeTool<FreehandTool>,
     false},
    {ToolKind::kArc, "Arc", Key::kA, "arc", CursorForm::kCrosshair, 0, 0, &MakeTool<ArcTool>, false},
    {ToolKind::kRectangle, "Rectangle", Key::kR, "rectangle", CursorForm::kCrosshair, 0, 0, &MakeTool<RectangleTool>,
     false},
    {ToolKind::kCircle, "Circle", Key::kC, "circle", CursorForm::kCrosshair, 0, 0, &MakeTool<CircleTool>, false},
    {ToolKind::kPolygon, "Polygon", Key::kY, "polygon", CursorForm::kCrosshair, 0, 0, &MakeTool<PolygonTool>, false},
    {ToolKind::kExtrude, "Extrude", Key::kP, "extrude", CursorForm::kCrosshair, 0, 0, &MakeTool<ExtrudeTool>, true},
    {ToolKind::kOffset, "Offset", Key::kF, "offset", CursorForm::kCrosshair, 0, 0, &MakeTool<OffsetTool>, false},
    {ToolKind::kSweep, "Sweep", Key::kNone, "sweep", CursorForm::kCrosshair, 0, 0, &MakeTool<SweepTool>, false},
    {ToolKind::kFillet, "Fillet", Key::kNone, "fillet", CursorForm::kCrosshair, 0, 0,
     &MakeBevelTool<model::BevelProfile::kFillet>, true},
    {ToolKind::kChamfer, "Chamfer", Key::kNone, "chamfer", CursorForm::kCrosshair, 0, 0,
     &MakeBevelTool<model::BevelProfile::kChamfer>, false},
    {ToolKind::kBevel, "Bevel", Key::kNone, "bevel", CursorForm::kCrosshair, 0, 0,
     &MakeBevelTool<model::BevelProfile::kBevel>, false},
    {ToolKind::kMove, "Move", Key::kM, "move", CursorForm::kCrosshair, 0, 0, &MakeTool<MoveTool>, true},
    {ToolKind::kRotate, "Rotate", Key::kQ, "rotate", CursorForm::kCrosshair, 0, 0, &MakeTool<RotateTool>, false},
    {ToolKind::kScale, "Scale", Key::kS, "scale", CursorForm::kCrosshair, 0, 0, &MakeTool<ScaleTool>, false},
    {ToolKind::kFlip, "Flip", Key::kNone, "flip", CursorForm::kCrosshair, 0, 0, &MakeTool<FlipTool>, false},
    {ToolKind::kMeasure, "Measure", Key::kT, "measure", CursorForm::kCrosshair, 0, 0, &MakeTool<MeasureTool>, true},
    {ToolKind::kDimension, "Dimension", Key::kNone, "dimension", CursorForm::kCrosshair, 0, 0, &MakeTool<DimensionTool>,
     false},
    {ToolKind::kText, "Text", Key::kNone, "text", CursorForm::kCrosshair, 0, 0, &MakeTool<TextTool>, false},
    {ToolKind::kSectionPlane, "Section Plane", Key::kNone, "section-plane", CursorForm::kCrosshair, 0, 0,
     &MakeTool<SectionPlaneTool>, false},
    {ToolKind::kChangeAxes, "Change Axes", Key::kNone, "", CursorForm::kNoCursor, 0, 0, &MakeTool<ChangeAxesTool>,
     false, false},
    {ToolKind::kPaint, "Paint", Key::kB, "paint", CursorForm::kIcon, 4, 20, &MakePaintTool<false>, false},
    {ToolKind::kPickMaterial, "Pick material", Key::kNone, "material-picker", CursorForm::kIcon, 4, 20,
     &MakePaintTool<true>, false},
    {ToolKind::kUnion, "Union", Key::kNone, "", CursorForm::kNoCursor, 0, 0, &MakeSolidTool<SolidOperation::kUnion>,
     false, false},
    {ToolKind::kSubtract, "Subtract", Key::kNone, "", CursorForm::kNoCursor, 0, 0,
     &MakeSolidTool<SolidOperation::kSubtract>, false, false},
    {ToolKind::kIntersect, "Intersect", Key::kNone, "", CursorForm::kNoCursor, 0, 0,
     &MakeSolidTool<SolidOperation::kIntersect>, false, false},
    {ToolKind::kTrim, "Trim", Key::kNone, "", CursorForm::kNoCursor, 0, 0, &MakeSolidTool<SolidOperation::kTrim>, false,
     false},
    {ToolKind::kSplit, "Split", Key::kNone, "", CursorForm::kNoCursor, 0, 0, &MakeSolidTool<SolidOperation::kSplit>,
     false, false},
    {ToolKind::kOuterShell, "Outer Shell", Key::kNone, "", CursorForm::kNoCursor, 0, 0,
     &MakeSolidTool<SolidOperation::kOuterShell>, false, false},
    {ToolKind::kPaste, "Paste", Key::kNone, "", CursorForm::kNoCursor, 0, 0, &MakeTool<PasteTool>, false, false},
    {ToolKind::kPositionTexture, "Position Texture", Key::kNone, "", CursorForm::kNoCursor, 0, 0,
     &MakeTool<TexturePositionTool>, false, false},
    {ToolKind::kOrbit, "Orbit", Key::kO, "orbit", CursorForm::kIcon, 12, 12, &MakeTool<OrbitTool>, true},
    {ToolKind::kPan, "Pan", Key::kH, "pan", CursorForm::kIcon, 14.6, 14.7, &MakeTool<PanTool>, false},
    {ToolKind::kZoom, "Zoom", Key::kZ, "zoom", CursorForm::kIcon, 10, 10, &MakeTool<ZoomTool>, false},
    {ToolKind::kSun, "Sun", Key::kNone, "sun", CursorForm::kCrosshair, 0, 0, &MakeSunTool, true},
}};

}  // namespace tools
