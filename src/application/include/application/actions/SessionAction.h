// Everything the interface, the commands and the input router ask of the open document, as plain records. The
// position of a record in SessionAction is its kind.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application/imports/ImportOptions.h"
#include "application/materials/MaterialId.h"
#include "application/selection/OutlinerSelectionMode.h"
#include "application/session/AccessLevel.h"
#include "application/text3d/DialogPreview.h"
#include "foundation/cgmath/Point.h"
#include "foundation/units/UnitSettings.h"
#include "model/Color.h"
#include "model/Entity.h"
#include "model/Face.h"
#include "model/InstancePath.h"
#include "model/Layer.h"
#include "model/SceneTransition.h"
#include "model/SunSettings.h"
#include "model/Text.h"
#include "tools/ToolKind.h"

namespace application {

// Owns its bytes. ToAction moves them into the frame's action, but AsSessionAction reads a const
// action and so copies the whole encoded image.
struct MaterialTexture {
  // An encoded image file.
  std::vector<uint8_t> image;
  double width = 0.0;
  double height = 0.0;
};

// Metallic, roughness, normal and opacity maps, each an encoded image.
using MaterialMapImages = std::array<std::optional<std::vector<uint8_t>>, 4>;

// The paint settings hold colour and material as two separate optionals, and this record and
// SelectPaintMaterialAction carry one each. An absent value is therefore distinct from black or
// from a default colour.
struct SetPaintColorAction {
  std::optional<model::Color> color;
};
struct SelectPaintMaterialAction {
  std::optional<MaterialId> material;
};
// During a drag, ActionState::color_key remembers the material, the model serial and the revision
// right after the last step. A following step that still matches amends the same history step; an
// edit in between moves the revision on, so the key no longer matches.
struct EditMaterialColorAction {
  MaterialId material;
  model::Color color;
  // A slider drag in progress.
  bool continuous = false;
};
struct EditMaterialTextureAction {
  MaterialId material;
  std::optional<MaterialTexture> texture;
  model::Color color;
  // Slots are positional: 0 metallic, 1 roughness, 2 normal, 3 opacity. An empty optional means
  // the slot carries no image, which differs from an image of zero bytes.
  MaterialMapImages maps;
};
struct EditMaterialFinishAction {
  MaterialId material;
  double metallic = 0.0;
  double roughness = 0.0;
  // Works as in EditMaterialColorAction but through its own key, finish_key, so a finish drag and
  // a colour drag are tracked apart.
  bool continuous = false;
};
struct EditMaterialMapAction {
  MaterialId material;
  uint32_t kind = 0;
  std::optional<std::vector<uint8_t>> image;
};
struct RenameMaterialAction {
  MaterialId material;
  std::string name;
};
struct DeleteMaterialAction {
  MaterialId material;
};
struct RemoveUnusedMaterialsAction {};
struct CreateMaterialAction {
  std::string name;
  std::optional<MaterialTexture> texture;
  model::Color color;
  // JSON text when MakeCreateMaterialAction fills it from a material file that has a credit; it
  // stays empty when nobody sets it.
  std::string credit;
  double metallic = 0.0;
  double roughness = 0.0;
  MaterialMapImages maps;
};
struct PickPaintMaterialAction {};
struct SetUnitSettingsAction {
  units::UnitSettings units;
};
struct SetNewModelUnitsAction {
  units::UnitSettings units;
};
struct HideSelectionAction {};
struct UnhideAction {
  // 0 the selected elements, 1 the last hidden, 2 all.
  uint32_t scope = 0;
};
// Carries its own target and state, unlike HideSelectionAction, which has no fields and so depends
// on the selection at the time it is applied.
struct SetHiddenAction {
  model::InstancePath element;
  bool hidden = false;
};
struct RenameAction {
  model::Entity target;
  std::string name;
};
struct SetFacingCameraAction {
  model::Entity target;
  bool facing = false;
};
struct SetAnnotationTextAction {
  model::Entity target;
  std::string text;
};
// Each property is optional on its own: a record with only size set to 12 carries no request about
// font or colour. The texts are listed here rather than taken from the selection.
struct SetTextStyleAction {
  std::vector<model::Text> texts;
  std::optional<std::string> font;
  std::optional<double> size;
  std::optional<model::Color> color;
};
struct Place3dTextAction {
  Text3dParameters parameters;
};
// `target` is a 3D text component instance or its definition.
struct Edit3dTextAction {
  model::Entity target;
  // A complete set of settings, not a difference. Older 3D text recognised by its name alone has
  // no stored settings that a partial change could be merged into.
  Text3dParameters parameters;
};
// Plain flags have no unset state, so a caller that wants to change one must fill in the current
// values of the others; a flag left out reads as false.
struct RevealHiddenAction {
  bool hidden_geometry = false;
  bool hidden_objects = false;
  bool guides = false;
};
struct DeleteGuidesAction {};
struct NewDocumentAction {};
struct OpenSampleAction {
  std::string sample;
};
struct ImportFileAction {
  std::filesystem::path path;
  ImportOptions options;
};
struct UndoAction {};
struct RedoAction {};
struct DeleteSelectionAction {};
struct CopyAction {};
struct CutAction {};
struct PasteAction {};
struct PasteInPlaceAction {};
struct MakeGroupAction {};
struct ExplodeSelectionAction {};
struct MakeUniqueAction {};
struct MakeFacesAction {};
struct DivideEdgesAction {
  uint32_t segments = 0;
};
// Repeated edits of one selection amend one history step through ActionState::soften_key. Trying
// 20 and then 30 degrees on the same elements leaves one step to undo, provided the model's
// revision has not moved between the two.
struct SoftenEdgesAction {
  // Degrees between the two faces' normals, 0 to 180.
  double angle = 0.0;
  bool smooth_normals = false;
  bool soften_coplanar = false;
};
// Absent is not the same as false: soft = true with smooth absent asks for softness and says
// nothing about smoothing, while smooth = false asks for smoothing to be off.
struct SetEdgesSoftAction {
  std::optional<bool> soft;
  std::optional<bool> smooth;
};
struct IntersectFacesAction {
  // 0 with the model, 1 with the selection, 2 with the context.
  uint32_t scope = 0;
};
struct CombineSolidsAction {
  // 0 union, 1 subtract, 2 intersect, 3 trim, 4 split, 5 outer shell.
  uint32_t operation = 0;
  bool tool_fallback = false;
};
// Opens an exchange: the proposed name waits in ActionState::pending_component_name until the user
// confirms with MakeComponentAction or backs out with CancelMakeComponentAction.
struct RequestMakeComponentAction {};
struct CancelMakeComponentAction {};
struct MakeComponentAction {
  std::string name;
};
struct SetDialogPreviewAction {
  std::optional<DialogPreview> preview;
};
struct ZoomExtentsAction {};
struct ZoomSelectionAction {};
struct SetStandardViewAction {
  // 0 iso, 1 top, 2 bottom, 3 front, 4 back, 5 left, 6 right.
  uint32_t view = 0;
};
struct SetProjectionAction {
  bool perspective = true;
};
struct ShowAxesAction {
  bool show = true;
};
struct SetFaceStyleAction {
  // 0 shaded, 1 x-ray, 2 wireframe.
  uint32_t style = 0;
};
// All three flags travel together and default to true, so a caller switching one off must also
// pass the current state of the other two, or they read as on.
struct ShowSectionDisplayAction {
  bool section_planes = true;
  bool section_cuts = true;
  bool section_fill = true;
};
struct ToggleSectionCutAction {};
struct ReverseSectionPlaneAction {};
// Names its plane instead of using the selection, as the toggle and reverse actions do. The plane
// may have been deleted since the action was made, so the handler checks that it is still live in
// this model.
struct SetSectionSymbolAction {
  model::Entity plane;
  std::string symbol;
};
struct AlignViewToSectionAction {};
struct AddSceneAction {};
struct ShowSceneAction {
  // A plain number, not a model handle such as the layer actions carry. Left unset it names scene
  // 0, not "no scene".
  uint64_t scene = 0;
  // CameraControl accepts 0 to 60 seconds and refuses other glide times with code 4, without
  // starting a glide.
  std::optional<double> glide_seconds;
};
struct RenameSceneAction {
  uint64_t scene = 0;
  std::string name;
};
struct UpdateSceneAction {
  uint64_t scene = 0;
};
struct SetSceneSavesLayersAction {
  uint64_t scene = 0;
  bool saves_layers = false;
};
struct DeleteSceneAction {
  uint64_t scene = 0;
};
// Both fields have the same type, so swapped values compile: {2, 0} takes scene 2 to position 0,
// while {0, 2} takes scene 0 to position 2.
struct MoveSceneAction {
  uint64_t scene = 0;
  uint64_t to = 0;
};
struct SetSceneTransitionAction {
  model::SceneTransition transition;
};
struct SetSunAction {
  model::SunSettings sun;
};
struct PreviewSunAction {
  std::optional<model::SunSettings> sun;
};
// Playback starts after the first scene whose camera the view matches exactly. With three scenes
// and the view on scene 1, it glides to 2, then 0, then 1, and goes on looping until stopped.
struct PlayScenesAction {};
struct StopScenesAction {};
struct AddLayerAction {};
struct RenameLayerAction {
  model::Layer layer;
  std::string name;
};
struct SetLayerColorAction {
  model::Layer layer;
  model::Color color;
};
struct SetLayerVisibleAction {
  model::Layer layer;
  bool visible = true;
};
struct DeleteLayerAction {
  model::Layer layer;
};
struct SetSelectionLayerAction {
  std::optional<model::Layer> layer;
};
struct SelectToolAction {
  tools::ToolKind tool = tools::ToolKind::kNone;
};
struct PositionTextureAction {
  model::Face face;
  // Where the context menu's pick ray met the face's plane.
  std::optional<cgmath::Point3<double>> point;
};
struct ResetTexturePositionAction {
  model::Face face;
};
struct TexturePositionCommandAction {
  uint32_t command = 0;
};
struct ChangeComponentAxesAction {};
struct SelectOutlinerItemAction {
  model::InstancePath item;
  OutlinerSelectionMode mode = OutlinerSelectionMode::kReplace;
};
struct OpenOutlinerMenuAction {
  model::InstancePath item;
  // Window pixels.
  cgmath::Point2<float> position;
};
struct EnterContextAction {
  model::InstancePath path;
};
struct LeaveContextAction {};
struct ClearSelectionAction {};
struct SelectAllAction {};
struct InvertSelectionAction {};
// The numbers are those of RelatedKind, and a value outside 0 to 4 collects no elements.
struct SelectRelatedAction {
  // 0 all connected, 1 connected edges, 2 connected faces, 3 bounding edges, 4 same material.
  uint32_t relation = 0;
};
struct DismissContextMenuAction {};

using SessionAction = std::variant<
    SetPaintColorAction, SelectPaintMaterialAction, EditMaterialColorAction, EditMaterialTextureAction,
    EditMaterialFinishAction, EditMaterialMapAction, RenameMaterialAction, DeleteMaterialAction,
    RemoveUnusedMaterialsAction, CreateMaterialAction, PickPaintMaterialAction, SetUnitSettingsAction,
    SetNewModelUnitsAction, HideSelectionAction, UnhideAction, SetHiddenAction, RenameAction, SetFacingCameraAction,
    SetAnnotationTextAction, SetTextStyleAction, Place3dTextAction, Edit3dTextAction, RevealHiddenAction,
    DeleteGuidesAction, NewDocumentAction, OpenSampleAction, ImportFileAction, UndoAction, RedoAction,
    DeleteSelectionAction, CopyAction, CutAction, PasteAction, PasteInPlaceAction, MakeGroupAction,
    ExplodeSelectionAction, MakeUniqueAction, MakeFacesAction, DivideEdgesAction, SoftenEdgesAction, SetEdgesSoftAction,
    IntersectFacesAction, CombineSolidsAction, RequestMakeComponentAction, CancelMakeComponentAction,
    MakeComponentAction, SetDialogPreviewAction, ZoomExtentsAction, ZoomSelectionAction, SetStandardViewAction,
    SetProjectionAction, ShowAxesAction, SetFaceStyleAction, ShowSectionDisplayAction, ToggleSectionCutAction,
    ReverseSectionPlaneAction, SetSectionSymbolAction, AlignViewToSectionAction, AddSceneAction, ShowSceneAction,
    RenameSceneAction, UpdateSceneAction, SetSceneSavesLayersAction, DeleteSceneAction, MoveSceneAction,
    SetSceneTransitionAction, SetSunAction, PreviewSunAction, PlayScenesAction, StopScenesAction, AddLayerAction,
    RenameLayerAction, SetLayerColorAction, SetLayerVisibleAction, DeleteLayerAction, SetSelectionLayerAction,
    SelectToolAction, PositionTextureAction, ResetTexturePositionAction, TexturePositionCommandAction,
    ChangeComponentAxesAction, SelectOutlinerItemAction, OpenOutlinerMenuAction, EnterContextAction, LeaveContextAction,
    ClearSelectionAction, SelectAllAction, InvertSelectionAction, SelectRelatedAction, DismissContextMenuAction>;

// Kinds run from 0 (SetPaintColorAction) to 89 (DismissContextMenuAction), and the plugin actions
// follow from 90 in Action. Inserting a record shifts the kinds after it. This check notices a
// changed count but not a reordering. Each record type may appear once: a duplicate would make the
// variant impossible to construct from that record, and AsSessionAction would then return none for
// it.
static_assert(std::variant_size_v<SessionAction> == 90);

// The level Apply checks before it dispatches the action.
AccessLevel GetAccessLevel(const SessionAction& action);

}  // namespace application
