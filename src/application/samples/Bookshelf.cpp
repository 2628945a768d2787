// The bookshelf sample: plywood sides with arched feet, shelves in groups of their own, and books that all share one
// component.
#include <cmath>
#include <numbers>
#include <string>

#include "SampleProjects.h"

namespace application::samples {
namespace {

constexpr double kWidth = 0.8;
constexpr double kDepth = 0.25;
constexpr double kHeight = 1.0;
constexpr double kBoard = 0.018;
constexpr double kShelfHeights[] = {0.1, 0.42, 0.74};
constexpr int kBooksPerShelf = 12;

// A side seen from the left (u along the depth, v up): a rectangle with an arch cut from its foot.
Outline SideWithArchedFoot() {
  constexpr double kFoot = 0.04;
  constexpr double kArchRadius = kDepth / 2 - kFoot;
  constexpr int kArchSides = 12;
  Outline outline{{0, 0}};
  for (int i = 0; i <= kArchSides; ++i) {
    const double angle = std::numbers::pi * (kArchSides - i) / kArchSides;
    outline.push_back({kDepth / 2 + kArchRadius * std::cos(angle), kArchRadius * std::sin(angle)});
  }
  outline.insert(outline.end(), {{kDepth, 0}, {kDepth, kHeight}, {0, kHeight}});
  return outline;
}

// A book standing on its shelf, its spine toward -y. Its faces have no material of their own, so each book shows
// the cover its instance is painted with.
model::ComponentDefinition AddBook(model::ModelBuilder& builder) {
  const model::ComponentDefinition book = builder.AddComponentDefinition("Book");
  ContextMesh(builder, book.GetEntities(), std::nullopt).AddBox({0, 0, 0}, {0.028, 0.17, 0.22});
  return book;
}

void AddBooks(model::ModelBuilder& builder, model::Entities shelf, double top, const model::ComponentDefinition& book,
              std::span<const model::Material> colours, int shelf_index) {
  const model::Entities books = AddNamedGroup(builder, shelf, "Books");
  double x = kBoard + 0.02;
  for (int i = 0; i < kBooksPerShelf; ++i) {
    // Heights vary by scaling the one book, so editing it still edits every book.
    const double height = 0.8 + 0.05 * ((i * 7 + shelf_index * 3) % 5);
    const cgmath::Affine3<double> place({1, 0, 0}, {0, 1, 0}, {0, 0, height}, {x, 0.03, top});
    builder.AddComponentInstance(books, "", book, place, colours[(i + shelf_index) % colours.size()], false);
    x += 0.03 + 0.004 * (i % 3);
  }
}

}  // namespace

std::expected<model::Model, model::ModelError> BuildBookshelf() {
  model::ModelBuilder builder;
  const model::Material plywood = builder.AddMaterial("Plywood", {0.80f, 0.68f, 0.50f, 1.0f});
  const model::Material colours[] = {
      builder.AddMaterial("Red cover", {0.62f, 0.16f, 0.14f, 1.0f}),
      builder.AddMaterial("Blue cover", {0.16f, 0.27f, 0.52f, 1.0f}),
      builder.AddMaterial("Green cover", {0.20f, 0.42f, 0.26f, 1.0f}),
      builder.AddMaterial("Ochre cover", {0.78f, 0.58f, 0.20f, 1.0f}),
  };
  const model::Entities root = builder.RootEntities();
  // Sides are drawn in the y-z plane and extruded along +x.
  for (const auto& [name, x] : {std::pair{"Left side", 0.0}, std::pair{"Right side", kWidth - kBoard}}) {
    ContextMesh(builder, AddNamedGroup(builder, root, name), plywood)
        .AddPrism(Frame{{x, 0, 0}, {0, 1, 0}, {0, 0, 1}}, SideWithArchedFoot(), kBoard);
  }
  const model::ComponentDefinition book = AddBook(builder);
  for (int i = 0; i < 3; ++i) {
    const model::Entities shelf = AddNamedGroup(builder, root, "Shelf " + std::to_string(i + 1));
    const double bottom = kShelfHeights[i];
    ContextMesh(builder, shelf, plywood).AddBox({kBoard, 0, bottom}, {kWidth - kBoard, kDepth, bottom + kBoard});
    AddBooks(builder, shelf, bottom + kBoard, book, colours, i);
  }
  ContextMesh(builder, AddNamedGroup(builder, root, "Top"), plywood)
      .AddBox({kBoard, 0, kHeight - kBoard}, {kWidth - kBoard, kDepth, kHeight});
  const Point books{kWidth / 2, kDepth / 2, kShelfHeights[1] + 0.12};
  const Point side{0, kDepth / 2, 0.25};
  if (auto scenes = builder.SetScenes({
          {.name = "Books", .camera = LookAt(books + Vector{0.1, -1.1, 0.15}, books)},
          {.name = "Side", .camera = LookAt(side + Vector{-1.0, -0.35, 0.25}, side)},
      });
      !scenes) {
    return std::unexpected(scenes.error());
  }
  return builder.Build();
}

camera::Camera BookshelfCamera() {
  return camera::Camera::MakeCamera({1.9, -1.9, 1.4}, {kWidth / 2, kDepth / 2, kHeight / 2}, {0, 0, 1}, true, 35);
}

}  // namespace application::samples
