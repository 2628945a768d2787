// A model with a unit square face, a view whose query data is current with it, and the tool context over both.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "BuilderShapes.h"
#include "model/Model.h"
#include "tools/EditContext.h"
#include "tools/ToolContext.h"
#include "viewport/View.h"

namespace tools::test {

class ToolContextFixture : public testing::Test {
 protected:
  ToolContextFixture() {
    model::ModelBuilder builder;
    face = model::test::AddPolygonFace(builder, builder.RootEntities(), {model::test::Square(0, 0, 1)});
    auto built = builder.Build();
    EXPECT_TRUE(built.has_value());
    model.emplace(std::move(*built));
    root.emplace(*model::InstancePath::Root(*model));
    edit_context.emplace(*root);
    EXPECT_TRUE(view.RebuildQueries(*model).has_value());
  }

  ToolContext Context() { return {view, ToolDocument{*model, edit_context->selection, *edit_context, *root}}; }

  std::optional<model::Model> model;
  std::optional<model::Face> face;
  std::optional<model::InstancePath> root;
  viewport::View view;
  std::optional<EditContext> edit_context;
};

}  // namespace tools::test
