// The Materials panel with 1,000 materials in the model (every fourth with a texture) on its "In model" tab, the
// editor showing one of them: one GUI frame, previews decoding in the background. Textures are counted, not made.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <memory>
#include <string>
#include <vector>

#include "HeadlessImGuiContext.h"
#include "application/materials/MaterialValues.h"
#include "application/presentation/ModelLists.h"
#include "application/presentation/PresentationState.h"
#include "foundation/image/PngEncode.h"
#include "gui/FileDialogs.h"
#include "materials/MaterialsWindow.h"
#include "model/ModelBuilder.h"

namespace gui {
namespace {

// Times the Materials panel's frame with a generated model and a presentation filled in by hand,
// without a session. ManyMaterials builds the model, the describing functions turn it into the
// lists and values the panel reads, and CountingUploader stands in for the graphics side. The
// presentation stays the same through the run, while the window object keeps its state from frame
// to frame.
constexpr int kMaterials = 1000;

// Hands out increasing ids from 1 and never reuses one, so every upload succeeds and gets a
// distinct texture id.
class CountingUploader final : public TextureUploader {
 public:
  std::optional<TextureId> Upload(const image::ImageBitmap&) override { return next_++; }
  void Release(TextureId) override {}

 private:
  TextureId next_ = 1;
};

model::Model ManyMaterials() {
  image::ImageBitmap bitmap{64, 64, std::vector<uint8_t>(64u * 64u * 4u, 180)};
  const std::vector<uint8_t> png = *image::EncodePng(bitmap);
  model::ModelBuilder builder;
  for (int index = 0; index < kMaterials; ++index) {
    // Colours repeat every 100 materials: index 250 gives a shade of 0.5 and the colour 0.5, 0.5,
    // 0.5.
    const float shade = static_cast<float>(index % 100) / 100.0f;
    std::optional<model::ImageTexture> texture;
    // Index 0, 4, 8 and so on get a texture, 250 in all, each made from the same PNG bytes.
    if (index % 4 == 0) texture = model::ImageTexture{png, 1.0, 1.0};
    builder.AddMaterial("Material " + std::to_string(index + 1), {shade, 0.5f, 1.0f - shade, 1.0f}, texture);
  }
  return *builder.Build();
}

void BM_MaterialsInModelFrame(benchmark::State& state) {
  bench::HeadlessImGuiContext context({1920, 1080});
  const model::Model model = ManyMaterials();
  application::PresentationState presentation;
  presentation.model_serial = 1;
  presentation.model_revision = 1;
  presentation.editable = true;
  presentation.materials =
      std::make_shared<const std::vector<application::MaterialPresentation>>(application::DescribeMaterials(model));
  // The id, the values and the colour set below all come from this one material, so they agree
  // with each other.
  const auto paint = std::make_shared<const application::MaterialValues>(
      application::DescribeMaterialValues(model, model.GetMaterials()[10]));
  presentation.paint_material = paint->id;
  presentation.paint_material_values = paint;
  presentation.paint_color = paint->color;
  CountingUploader uploader;
  FileDialogs dialogs(nullptr);
  // Declared after the uploader it points to, the window is destroyed before it.
  ImMaterials window(&uploader);
  bool open = true;
  for (auto _ : state) {
    // A new list for each frame keeps actions from piling up; they are not carried out.
    std::vector<application::Action> actions;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({1500, 0});
    ImGui::SetNextWindowSize({420, 1080});
    ImGui::Begin("Materials", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    benchmark::DoNotOptimize(window.Update(presentation, open, actions));
    window.DrawContent(presentation, dialogs, actions);
    ImGui::End();
    ImGui::Render();
    benchmark::DoNotOptimize(actions.data());
  }
}
// The fixed count keeps the share of early frames, when previews may still be decoding, from
// varying with the machine's speed.
BENCHMARK(BM_MaterialsInModelFrame)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
}  // namespace gui
