// A model with a unit square face, a view whose query data is current with it, and the tool context over both.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "BuilderShapes.h"
#include "model/Model.h"
#include "tools/ToolContext.h"
#include "viewport/View.h"

// The session's selection and editing context live above the tools; these tests only pass them through, so empty
// stand-ins take their place in this executable.
namespace document {
class Selection {};
struct EditContext {};
}  // namespace document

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
    EXPECT_TRUE(view.RebuildQueries(*model).has_value());
  }

  ToolContext Context() { return {view, ToolDocument{*model, selection, edit_context, *root}}; }

  std::optional<model::Model> model;
  std::optional<model::Face> face;
  std::optional<model::InstancePath> root;
  viewport::View view;
  document::Selection selection;
  document::EditContext edit_context;
};

}  // namespace tools::test
