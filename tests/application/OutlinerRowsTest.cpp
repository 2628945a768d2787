/*
 * Exercises the outliner's flat row list against one fixed model tree. FlattenOutliner turns a
 * root path, a selection and a set of open row keys into rows, and the tests compare their text,
 * depth, open and selected flags and eye state. The keys are lists of entity ids from the root
 * down, so the same key type serves RowsAlongContext, which yields the rows to open, and
 * RevealedRow, which names the row to bring into view. Expected row positions depend on the order
 * in which the fixture adds its root entities, so inserting one there shifts the indices used
 * below.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ModelWithPaths.h"
#include "application/selection/OutlinerRows.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Group.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "tools/Selection.h"

namespace application {
namespace {

// Root, in id order: three unnamed groups, the first holding the group "shelf" (which holds an unnamed group); an
// instance "Left" of the component "Chair", an unnamed instance of Chair, a second instance "Left"; a hidden group
// "ghost" holding a group; a group "tagged" on a hidden layer.
struct OutlinerRowsModel : ModelWithPaths {
  // The handles start as placeholders tied to no entity and get their values in the constructor.
  // The others copy the first one, so it has to stay the first declared.
  model::Group first{{}, model::EntityId()}, shelf = first, inner = first, ghost = first, tagged = first;
  model::ComponentInstance left{{}, model::EntityId()};

  // A group needs its definition beforehand, so the tree is built from the inside out: the
  // innermost group goes into the shelf's definition before the shelf itself is placed in the
  // first group's definition, and that one in the root.
  OutlinerRowsModel() {
    model::ModelBuilder builder;
    const model::Entities root = builder.RootEntities();
    const auto definition = [&](std::string name) { return builder.AddComponentDefinition(std::move(name)); };
    const model::ComponentDefinition shelf_definition = definition("shelf");
    inner = builder.AddGroup(shelf_definition.GetEntities(), "", definition("inner"), {}, std::nullopt, false);
    const model::ComponentDefinition first_definition = definition("first");
    shelf = builder.AddGroup(first_definition.GetEntities(), "shelf", shelf_definition, {}, std::nullopt, false);
    first = builder.AddGroup(root, "", first_definition, {}, std::nullopt, false);
    builder.AddGroup(root, "", definition("second"), {}, std::nullopt, false);
    builder.AddGroup(root, "", definition("third"), {}, std::nullopt, false);
    const model::ComponentDefinition chair = definition("Chair");
    left = builder.AddComponentInstance(root, "Left", chair, {}, std::nullopt, false);
    builder.AddComponentInstance(root, "", chair, {}, std::nullopt, false);
    builder.AddComponentInstance(root, "Left", chair, {}, std::nullopt, false);
    const model::ComponentDefinition ghost_definition = definition("ghost");
    builder.AddGroup(ghost_definition.GetEntities(), "", definition("under"), {}, std::nullopt, false);
    // The last argument hides this group itself, whereas the next one stays unhidden and
    // disappears only through its layer. The eye test needs both causes apart.
    ghost = builder.AddGroup(root, "ghost", ghost_definition, {}, std::nullopt, true);
    tagged = builder.AddGroup(root, "tagged", definition("tagged"), {}, std::nullopt, false);
    const model::Layer off = builder.AddLayer("off", {}, false);
    EXPECT_TRUE(builder.SetElementLayer(tagged, off).has_value());
    auto built = builder.Build();
    EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().message);
    model = std::move(*built);
  }

  // Holds one id per step and nothing for the root, so a container at root level has a key of
  // length one and the shelf, inside the first group, one of length two.
  static OutlinerRowKey Key(const std::vector<model::DrawingElement>& steps) {
    OutlinerRowKey key;
    for (const model::DrawingElement& step : steps) key.push_back(step.GetId().GetValue());
    return key;
  }
};

// The text part of a row, comparable as a whole list in a single expectation. Path, flags and eye
// are left out and have to be checked separately.
struct Shown {
  int32_t depth;
  std::string label;
  std::string suffix;
  std::string tooltip;
  friend bool operator==(const Shown&, const Shown&) = default;
};

std::vector<Shown> Show(const std::vector<OutlinerRow>& rows) {
  std::vector<Shown> shown;
  for (const OutlinerRow& row : rows) shown.push_back({row.depth, row.label, row.suffix, row.tooltip});
  return shown;
}

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints readable rows
// instead of raw bytes.
void PrintTo(const Shown& row, std::ostream* out) {
  *out << row.depth << " '" << row.label << "' '" << row.suffix << "' '" << row.tooltip << "'";
}

TEST(OutlinerRowsTest, RowsNumberEqualLabelsAndNameTheComponentOfARenamedInstance) {
  const OutlinerRowsModel m;
  const tools::Selection selection(m.Root());
  // Equal labels among siblings are numbered in row order, which gives the three unnamed groups "1
  // of 3" to "3 of 3". An instance with its own name carries its component's name in the suffix,
  // ahead of the number; the unnamed instance already shows "Chair" as its label, so its suffix
  // stays empty. Hidden entities keep their rows.
  const std::vector<Shown> expected{
      {0, "Group", "1 of 3", "Group\nGroup"},
      {0, "Group", "2 of 3", "Group\nGroup"},
      {0, "Group", "3 of 3", "Group\nGroup"},
      {0, "Left", "Chair  \u00B7  1 of 2", "Left\nInstance of component Chair"},
      {0, "Chair", "", "Chair\nComponent instance"},
      {0, "Left", "Chair  \u00B7  2 of 2", "Left\nInstance of component Chair"},
      {0, "ghost", "", "ghost\nGroup"},
      {0, "tagged", "", "tagged\nGroup"},
  };
  const std::vector<OutlinerRow> rows = FlattenOutliner(m.Root(), selection, {});
  EXPECT_EQ(Show(rows), expected);
  // Being closed does not make a row a leaf: the first group holds the shelf, while the second has
  // an empty definition.
  EXPECT_FALSE(rows[0].leaf);
  EXPECT_TRUE(rows[1].leaf);
  EXPECT_TRUE(rows[0].group);
  EXPECT_FALSE(rows[3].group);
}

TEST(OutlinerRowsTest, OpenRowsShowTheirContainersBelowThemAndTheEditingContextIsMarked) {
  const OutlinerRowsModel m;
  tools::Selection selection(m.To({m.first, m.shelf}));
  // The editing context is the shelf, two levels down, and the innermost group is an element
  // selected within it, not a part of the context.
  ASSERT_TRUE(selection.SelectOnly(m.inner).has_value());
  // Rows open only as a whole path: the shelf's key alone opens nothing while the first group is closed.
  const std::set<OutlinerRowKey> only_shelf{OutlinerRowsModel::Key({m.first, m.shelf})};
  EXPECT_EQ(FlattenOutliner(m.Root(), selection, only_shelf).size(), 8u);

  std::set<OutlinerRowKey> open;
  // The keys are moved out of the returned vector, which the loop keeps alive. They cover each
  // container on the context path but not the selected element, so two keys are expected.
  for (OutlinerRowKey& key : RowsAlongContext(selection)) open.insert(std::move(key));
  EXPECT_EQ(open,
            (std::set<OutlinerRowKey>{OutlinerRowsModel::Key({m.first}), OutlinerRowsModel::Key({m.first, m.shelf})}));
  const std::vector<OutlinerRow> rows = FlattenOutliner(m.Root(), selection, open);
  // Eight root rows, plus the shelf under the first group, plus the unnamed group under the shelf.
  ASSERT_EQ(rows.size(), 10u);
  // The innermost group is labelled "Group" like the three at the root but gets no number, because
  // numbering counts only rows of the same container.
  EXPECT_EQ(Show({rows.begin(), rows.begin() + 3}), (std::vector<Shown>{
                                                        {0, "Group", "1 of 3", "Group\nGroup"},
                                                        {1, "shelf [editing]", "", "shelf [editing]\nGroup"},
                                                        {2, "Group", "", "Group\nGroup"},
                                                    }));
  EXPECT_TRUE(rows[0].open && rows[1].open);
  EXPECT_EQ(rows[2].path, m.To({m.first, m.shelf, m.inner}));
  EXPECT_TRUE(rows[2].selected);
  EXPECT_FALSE(rows[0].selected || rows[1].selected);
  // A selected element takes precedence over the context. Once the selection is cleared the
  // context's own row is named, and at the root, which has no row, there is none.
  EXPECT_EQ(RevealedRow(selection), OutlinerRowsModel::Key({m.first, m.shelf, m.inner}));

  selection.Clear();
  EXPECT_EQ(RevealedRow(selection), OutlinerRowsModel::Key({m.first, m.shelf}))
      << "the context itself without selection";
  EXPECT_EQ(RevealedRow(tools::Selection(m.Root())), std::nullopt);
}

TEST(OutlinerRowsTest, EyesTellWhatHidesARow) {
  const OutlinerRowsModel m;
  const tools::Selection selection(m.Root());
  const std::vector<OutlinerRow> rows = FlattenOutliner(m.Root(), selection, {OutlinerRowsModel::Key({m.ghost})});
  // Opening the ghost adds its one child to the eight root rows, so the child sits at index 7 and
  // pushes the tagged group to 8.
  ASSERT_EQ(rows.size(), 9u);
  const auto eye = [](const OutlinerRow& row) {
    return std::tuple(row.eye.hidden_itself, row.eye.ancestor_hidden, row.eye.layer_visible, row.eye.Shown());
  };
  EXPECT_EQ(eye(rows[0]), std::tuple(false, false, true, true));
  EXPECT_EQ(eye(rows[6]), std::tuple(true, false, true, false)) << "ghost";
  // Hiding is inherited without being copied: the child's own flag stays false, and the ancestor
  // flag alone makes it not shown.
  EXPECT_EQ(eye(rows[7]), std::tuple(false, true, true, false)) << "inside ghost";
  EXPECT_EQ(eye(rows[8]), std::tuple(false, false, false, false)) << "tagged";

  struct Case {
    OutlinerEye eye;
    std::string_view tooltip;
  };
  // The eye's flags are hidden itself, ancestor hidden and layer visible. The first picks between
  // hiding and showing; of the remaining causes the ancestor is named before the layer, so {false,
  // true, false} mentions only the ancestor.
  const Case cases[] = {
      {{false, false, true}, "Hide object"},
      {{false, false, false}, "Hidden by its layer; click to hide this object too"},
      {{false, true, true}, "Hidden by ancestor; click to hide this object too"},
      {{false, true, false}, "Hidden by ancestor; click to hide this object too"},
      {{true, false, true}, "Show object"},
      {{true, false, false}, "Unhide object; its layer still hides it"},
      {{true, true, true}, "Unhide object; an ancestor still hides it"},
      {{true, true, false}, "Unhide object; an ancestor still hides it"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EyeTooltip(c.eye), c.tooltip) << c.eye.hidden_itself << c.eye.ancestor_hidden << c.eye.layer_visible;
  }
}

TEST(OutlinerRowsTest, AnEmptyModelOrAPathOfAGoneModelHasNoRows) {
  // Declared outside the block so that the path outlives the model it was taken from.
  std::optional<model::InstancePath> root;
  {
    const OutlinerRowsModel m;
    root = m.Root();
    EXPECT_TRUE(HasContainers(*root));
  }
  // With the model destroyed, the path and a selection made from it can still be passed in, and
  // they give an empty answer instead of failing.
  EXPECT_FALSE(HasContainers(*root));
  EXPECT_TRUE(FlattenOutliner(*root, tools::Selection(*root), {}).empty());

  auto empty = model::ModelBuilder().Build();
  ASSERT_TRUE(empty.has_value());
  EXPECT_FALSE(HasContainers(*model::InstancePath::Root(*empty)));
}

}  // namespace
}  // namespace application
