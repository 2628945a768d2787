// The birdhouse sample: a cedar house with a round entrance under a tin roof held by twelve screws of one component.
#include <cmath>
#include <string>

#include "SampleProjects.h"

namespace application::samples {
namespace {

// Builds the whole model from a few shared dimensions, so the walls, roof, screws and camera
// targets move together when one changes. BuildBirdhouse makes the materials and the House group,
// then hands them to AddWalls and AddRoof, which add their parts through the same builder. Scenes
// are set last, before Build yields the result. BirdhouseCamera touches no builder and only aims a
// view at the middle of the house.
constexpr double kWidth = 0.16;
constexpr double kDepth = 0.16;
constexpr double kWallHeight = 0.18;
constexpr double kRise = 0.08;
// Shared by walls, floor and roof; it must stay below half of kWidth and kDepth, or the floor box
// turns inside out.
constexpr double kBoard = 0.015;
// Used twice: down the slope beyond the wall, and along the ridge beyond each gable.
constexpr double kEaves = 0.02;

// Symmetric about kWidth / 2, so the back wall can reuse it with u reversed; the apex is at (0.08,
// 0.26).
Outline Gable() {
  return {{0, 0}, {kWidth, 0}, {kWidth, kWallHeight}, {kWidth / 2, kWallHeight + kRise}, {0, kWallHeight}};
}

void AddWalls(model::ModelBuilder& builder, model::Entities house, const model::Material& cedar) {
  // Gables face out along -y (front) and +y (back); w = u × v of a frame with v up is -y.
  const Outline entrance = Circle({kWidth / 2, kWallHeight * 0.62}, 0.022, 24);
  // The frame sits on the inner face, so extruding along -y from 0.015 ends flush at y = 0.
  ContextMesh(builder, AddNamedGroup(builder, house, "Front"), cedar)
      .AddPrism(Frame{{0, kBoard, 0}, {1, 0, 0}, {0, 0, 1}}, Gable(), kBoard, std::span(&entrance, 1));
  ContextMesh(builder, AddNamedGroup(builder, house, "Back"), cedar)
      .AddPrism(Frame{{kWidth, kDepth - kBoard, 0}, {-1, 0, 0}, {0, 0, 1}}, Gable(), kBoard);
  // The sides run from y = 0.015 to 0.145, between the gable boards, so the solids do not overlap.
  ContextMesh(builder, AddNamedGroup(builder, house, "Left side"), cedar)
      .AddBox({0, kBoard, kBoard}, {kBoard, kDepth - kBoard, kWallHeight});
  ContextMesh(builder, AddNamedGroup(builder, house, "Right side"), cedar)
      .AddBox({kWidth - kBoard, kBoard, kBoard}, {kWidth, kDepth - kBoard, kWallHeight});
  ContextMesh(builder, AddNamedGroup(builder, house, "Floor"), cedar)
      .AddBox({kBoard, kBoard, 0}, {kWidth - kBoard, kDepth - kBoard, kBoard});
}

// The screw's head, its axis along +z from its base.
model::ComponentDefinition AddScrew(model::ModelBuilder& builder, const model::Material& zinc) {
  const model::ComponentDefinition screw = builder.AddComponentDefinition("Roof screw");
  ContextMesh(builder, screw.GetEntities(), zinc).AddPrism(Frame{}, Circle({0, 0}, 0.004, 6), 0.003);
  return screw;
}

void AddRoof(model::ModelBuilder& builder, model::Entities house, const model::Material& tin,
             const model::Material& zinc) {
  const model::Entities roof = AddNamedGroup(builder, house, "Roof");
  const model::Entities screws = AddNamedGroup(builder, roof, "Screws");
  const model::ComponentDefinition screw = AddScrew(builder, zinc);
  // With a half width and rise of 0.08 each, this is about 0.113 + 0.02 = 0.133.
  const double slope_length = std::hypot(kWidth / 2, kRise) + kEaves;
  const double ridge_length = kDepth + 2 * kEaves;
  // Each board starts at its eave and runs up the slope (u) along the ridge (v); w = u × v faces up and out.
  for (const int side : {-1, 1}) {
    const Vector up_slope = Vector{-side * kWidth / 2, 0, kRise} * (1 / std::hypot(kWidth / 2, kRise));
    const Point eave = side < 0 ? Point{0, -kEaves, kWallHeight} : Point{kWidth, kDepth + kEaves, kWallHeight};
    // Starting kEaves below the wall top makes the undersides of both boards end at the ridge, x =
    // 0.08 and z = 0.26. The direction of v flips with the side; otherwise the right board would
    // extrude down into the house.
    const Frame frame{eave - up_slope * kEaves, up_slope, {0, side < 0 ? 1.0 : -1.0, 0}};
    ContextMesh(builder, roof, tin).AddPrism(frame, Rectangle(slope_length, ridge_length), kBoard);
    const Vector out = cgmath::Cross(frame.u, frame.v);
    for (const double along : {0.25, 0.75}) {
      for (const double across : {0.15, 0.5, 0.85}) {
        // The height kBoard puts the screw's base on the board's outer face.
        const Point base = frame.At({slope_length * along, ridge_length * across}, kBoard);
        builder.AddComponentInstance(screws, "", screw,
                                     cgmath::Affine3<double>(frame.u, frame.v, out, cgmath::AsVector(base)),
                                     std::nullopt, false);
      }
    }
  }
}

}  // namespace

std::expected<model::Model, model::ModelError> BuildBirdhouse() {
  model::ModelBuilder builder;
  const model::Material cedar = builder.AddMaterial("Cedar", {0.64f, 0.42f, 0.26f, 1.0f});
  const model::Material tin = builder.AddMaterial("Tin", {0.70f, 0.72f, 0.74f, 1.0f});
  const model::Material zinc = builder.AddMaterial("Zinc", {0.48f, 0.49f, 0.52f, 1.0f});
  const model::Entities house = AddNamedGroup(builder, builder.RootEntities(), "House");
  AddWalls(builder, house, cedar);
  AddRoof(builder, house, tin, zinc);
  // Repeats the centre of the hole cut in AddWalls; change the 0.62 in both places.
  const Point entrance{kWidth / 2, 0, kWallHeight * 0.62};
  const Point ridge{kWidth / 2, kDepth / 2, kWallHeight + kRise};
  if (auto scenes = builder.SetScenes({
          {.name = "Entrance", .camera = LookAt(entrance + Vector{0.12, -0.45, 0.08}, entrance)},
          {.name = "Roof", .camera = LookAt(ridge + Vector{0.45, -0.35, 0.4}, ridge)},
      });
      !scenes) {
    return std::unexpected(scenes.error());
  }
  return builder.Build();
}

camera::Camera BirdhouseCamera() {
  return camera::Camera::MakeCamera({0.55, -0.6, 0.45}, {kWidth / 2, kDepth / 2, kWallHeight / 2}, {0, 0, 1}, true, 35);
}

}  // namespace application::samples
