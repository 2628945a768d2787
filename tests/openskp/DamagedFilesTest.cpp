// Damaged SKP files built with the writer: every file that opens with less than it holds says what is missing and how
// much, and a sweep of seeded mutants finds none that opens short without a word.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <expected>
#include <functional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "assembly/detail/Assembly.h"
#include "conversion/detail/ConvertSkpModel.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Face.h"
#include "model/Group.h"
#include "model/Model.h"
#include "records/detail/RecordLists.h"
#include "records/detail/TlvTree.h"
#include "writer/Hostile.h"
#include "writer/House.h"
#include "writer/LargeModel.h"
#include "writer/Pieces.h"

namespace openskp {
namespace {

using skpwriter::Bytes;
using skpwriter::Container;
using skpwriter::Record;

// Builds SKP models in memory, damages single records and compares what the reader still delivers
// with what its warning says is gone. The damage goes into the bare model data, and the file is
// put together around it afterwards. Records supplies the offsets to damage, SetLength or a plain
// byte write does it, and Open, HoldingsOf and MissingWarning reduce the outcome to an error, a
// set of counts and a text. Two tests check chosen damage against exact expectations, while the
// third sweeps mutants drawn from fixed seeds and looks for losses that carry no warning.
constexpr uint32_t kBrick = 1u << 20;
constexpr std::string_view kModelIncomplete =
    "The model is incomplete: parts of the file couldn't be read and are missing: ";

// A definition "Brick" of a 2 by 2 patch of faces (9 vertices, 12 edges), placed `bricks` times at the top level,
// and two scenes.
Bytes BrickModel(uint32_t bricks) {
  skpwriter::Ids ids;
  // Twenty ids are drawn and dropped before the patch and the placements take theirs; the layer
  // and the material below are written with the fixed ids 2 and 10.
  for (int i = 0; i < 20; ++i) ids.Next();
  const Bytes patch = skpwriter::Patch(
      ids, 2, 2, 10, [](uint32_t, uint32_t) { return 10u; }, 2);
  Bytes root;
  for (uint32_t i = 0; i < bricks; ++i) {
    // Bricks stand 30 apart along x, so the third one is at 60. Each refers to its definition by
    // kBrick alone, which is why losing that one definition costs every placement.
    const Bytes brick = skpwriter::Instance(ids, "", kBrick, skpwriter::Placement(30.0 * i, 0, 0));
    root.insert(root.end(), brick.begin(), brick.end());
  }
  const Bytes pages = skpwriter::Concat({skpwriter::Scene("Front", 50, {0, -400, 50}, {0, 0, 0}, {0}),
                                         skpwriter::Scene("Top", 51, {0, 0, 900}, {0, 1, 0}, {0})});
  // The tests find records by the nesting written here. The definition sits at F901/7017/7117/7C15
  // and keeps its contents in an F601 of its own, the same tag as the top-level contents in the
  // last container.
  return skpwriter::Concat({
      Container("FA01", {Record("BC34", skpwriter::Camera({5, -400, 200}, {5, 5, 0}))}),
      Container("993A", {skpwriter::Layer(2, "Walls", false)}),
      skpwriter::MaterialReference(10, "Brick"),
      Container("F901", {Container("7017", {Container("7117", {skpwriter::Definition(kBrick, "Brick", 0, patch)})})}),
      Container("F601", {root, skpwriter::Scenes(50, pages)}),
  });
}

// Every record of the model data in file order, the path of tags down to it ("F601/6419").
struct Located {
  std::string path;
  uint64_t offset;
};

// Adds a record before its children, so the list runs in order of offset. Container("F601", ...)
// holding a 6419 yields "F601" and then "F601/6419".
void Locate(const std::vector<TlvNode>& nodes, const std::string& above, std::vector<Located>& out) {
  for (const TlvNode& node : nodes) {
    const std::string path = above.empty() ? node.tag.str() : above + "/" + node.tag.str();
    out.push_back({path, node.offset});
    Locate(node.children, path, out);
  }
}

// Each top-level record is parsed as a separate tree, from its header to the end of its declared
// length. The offsets count from the start of the model data, so callers can index the bytes with
// them directly. Take them from a sound model, because damaged lengths change what the walk sees.
std::vector<Located> Records(const Bytes& model) {
  std::vector<Located> records;
  for (const RecordSpan& span : list_record_spans(model, 0, model.size())) {
    Locate(parse_tlv_tree(model, span.offset, span.offset + kRecordHeaderSize + span.length, 0), "", records);
  }
  return records;
}

// The offset of the n-th record (from 0) whose path ends with `suffix`.
uint64_t Nth(const Bytes& model, std::string_view suffix, size_t n) {
  for (const Located& record : Records(model)) {
    // The suffix is tested first, so n counts down on matching records only: with n = 2 the third
    // match is returned. The comparison is on plain text, so a suffix has to start at a whole tag.
    // Without a match the test is marked as failed but goes on with offset 0.
    if (record.path.ends_with(suffix) && n-- == 0) return record.offset;
  }
  ADD_FAILURE() << "no such record: " << suffix;
  return 0;
}

// The offset of the top-level record of the tag.
uint64_t Top(const Bytes& model, std::string_view tag) {
  for (const Located& record : Records(model)) {
    // Compares the whole path, since a suffix search for "F601" would stop at the definition's
    // contents, which come earlier in the file than the top-level ones.
    if (record.path == tag) return record.offset;
  }
  ADD_FAILURE() << "no such record: " << tag;
  return 0;
}

// Overwrites the four length bytes behind the two-byte tag, lowest byte first: 61866 is 0xF1AA and
// is written AA F1 00 00. No byte moves and no enclosing length is adjusted, so the record
// disagrees with its surroundings.
void SetLength(Bytes& model, uint64_t offset, uint32_t length) {
  for (size_t i = 0; i < 4; ++i) model[offset + 2 + i] = static_cast<uint8_t>(length >> (8 * i));
}

// What a model holds, summed over its contexts.
struct Holdings {
  size_t placements = 0, faces = 0, edges = 0, definitions = 0, scenes = 0;
  friend bool operator==(const Holdings&, const Holdings&) = default;
};

// A definition's contents count once, however often it is placed: a hundred bricks of four faces
// give 100 placements and 4 faces. Instances and groups share one number, so a group read as an
// instance makes no difference here.
Holdings HoldingsOf(const model::Model& model) {
  Holdings held{.definitions = model.GetDefinitions().size(), .scenes = model.GetScenes().size()};
  const auto add = [&held](const model::Entities& entities) {
    held.placements += entities.GetInstances().size() + entities.GetGroups().size();
    held.faces += entities.GetFaces().size();
    held.edges += entities.GetEdges().size();
  };
  add(model.GetRootEntities());
  for (const model::ComponentDefinition& definition : model.GetDefinitions()) add(definition.GetEntities());
  return held;
}

// Loading and converting report trouble by throwing as well as by returning an error. Both end up
// as an error value, so a sweep can count a refused file and carry on.
std::expected<ImportedModel, ImportError> Open(Bytes file) {
  try {
    return ConvertSkpModel(load_skp_document(std::move(file), {}));
  } catch (const std::exception& error) {
    return std::unexpected(ImportError{1, error.what()});
  }
}

// Returns the message of the first warning of kind 4, the kind that lists missing parts. An empty
// result means there was no such warning, and callers rely on that.
std::string MissingWarning(const ImportedModel& imported) {
  for (const ImportWarning& warning : imported.warnings) {
    if (warning.kind == 4) return warning.message;
  }
  return {};
}

TEST(SkpDamagedFiles, WhatIsLeftOutIsNamedAndCounted) {
  const Bytes sound = BrickModel(100);
  // Every case starts from a fresh copy of the sound model, so damage doesn't pile up. The edit
  // runs before FileAround, which therefore packs the damaged bytes as they are.
  const auto edited = [&sound](auto edit) {
    Bytes model = sound;
    edit(model);
    return skpwriter::FileAround(model);
  };
  struct Case {
    const char* name;
    Bytes file;
    Holdings held;
    std::string missing;
  };
  // The expected counts include what a loss drags along. A lost edge takes the face that uses it,
  // leaving 11 edges and 3 faces; a lost definition takes its 100 placements. If only the
  // definition's contents are lost, it stays as an empty definition and all 100 placements remain.
  // Damage to one placement must cost just that one, even when its length reaches over the
  // placements behind it.
  const Case cases[] = {
      {"sound", skpwriter::FileAround(sound), {100, 4, 12, 1, 2}, ""},
      {"the 51st placement claiming 61,866 bytes",
       edited([](Bytes& m) { SetLength(m, Nth(m, "F601/6419", 50), 61866); }),
       {99, 4, 12, 1, 2},
       "1 placement at the model's top level."},
      // The face that uses the edge goes with it.
      {"the first edge of the definition claiming 2 GiB",
       edited([](Bytes& m) { SetLength(m, Nth(m, "7C15/F601/B80B", 0), 0x80000000); }),
       {100, 3, 11, 1, 2},
       "1 face and 1 edge in component 'Brick'."},
      {"a face of the definition claiming 0x80000024 bytes",
       edited([](Bytes& m) { SetLength(m, Nth(m, "7C15/F601/AC0D", 1), 0x80000024); }),
       {100, 3, 12, 1, 2},
       "1 face in component 'Brick'."},
      {"the last placement's transform a byte short",
       edited([](Bytes& m) {
         // The full transform is 104 bytes. Only its own length shrinks, so the placement around
         // it keeps its size and has one byte left over behind the transform.
         const uint64_t at = Nth(m, "F601/6419/6619", 99);
         SetLength(m, at, 103);
       }),
       {99, 4, 12, 1, 2},
       "1 placement at the model's top level."},
      {"a placement's tag damaged",
       edited([](Bytes& m) { m[Nth(m, "F601/6419", 7) + 1] = 0x77; }),
       {99, 4, 12, 1, 2},
       "1 placement at the model's top level."},
      {"an edge's tag damaged",
       edited([](Bytes& m) { m[Nth(m, "7C15/F601/B80B", 11)] = 0x00; }),
       {100, 3, 11, 1, 2},
       "1 face and 1 edge in component 'Brick'."},
      {"the definition claiming 2 GiB",
       edited([](Bytes& m) { SetLength(m, Nth(m, "7117/7C15", 0), 0x80000000); }),
       {0, 0, 0, 0, 2},
       "100 placements at the model's top level; 1 definition of a component or group."},
      {"the definition's tag damaged",
       edited([](Bytes& m) { m[Nth(m, "7117/7C15", 0)] = 0x7D; }),
       {0, 0, 0, 0, 2},
       "100 placements at the model's top level; 1 definition of a component or group."},
      {"the scenes claiming 2 GiB",
       edited([](Bytes& m) { SetLength(m, Nth(m, "F601/0702", 0), 0x80000000); }),
       {100, 4, 12, 1, 0},
       "the list of scenes."},
      {"the scenes' tag damaged",
       edited([](Bytes& m) { m[Nth(m, "F601/0702", 0)] = 0x08; }),
       {100, 4, 12, 1, 0},
       "the list of scenes at the model's top level."},
      {"the contents' tag damaged",
       edited([](Bytes& m) { m[Top(m, "F601") + 1] = 0x07; }),
       {0, 4, 12, 1, 0},
       "100 placements and the list of scenes at the model's top level."},
      {"the definition's contents' tag damaged",
       edited([](Bytes& m) { m[Nth(m, "7C15/F601", 0) + 1] = 0x07; }),
       {100, 0, 0, 1, 2},
       "4 faces, 12 edges and 9 vertices in component 'Brick'."},
      {"a placement's tag damaged into a container's",
       edited([](Bytes& m) { m[Nth(m, "F601/6419", 3)] = 0xF7; }),
       {99, 4, 12, 1, 2},
       "1 placement at the model's top level."},
      {"the scenes a byte short",
       edited([](Bytes& m) {
         // Takes the length from the file and lowers it by one, which leaves the last byte of the
         // list outside it. Both scenes are expected to go, since the list is dropped as a whole.
         const uint64_t at = Nth(m, "F601/0702", 0);
         SetLength(m, at, read_u32(m, at + 2) - 1);
       }),
       {100, 4, 12, 1, 0},
       "the list of scenes."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto imported = Open(c.file);
    // Opening is part of the expectation: none of these files may be refused. The assertion leaves
    // the test at the first one that is, as there would be no model to count.
    ASSERT_TRUE(imported) << imported.error().message;
    EXPECT_EQ(HoldingsOf(imported->model), c.held);
    EXPECT_EQ(MissingWarning(*imported), c.missing.empty() ? "" : std::string(kModelIncomplete) + c.missing);
  }
}

TEST(SkpDamagedFiles, ADamagedSceneIsCounted) {
  const Bytes sound = BrickModel(2);
  Bytes model = sound;
  // The second scene's own list claims a byte more than it holds; the list around it stays whole.
  const uint64_t scenes = Nth(model, "F601/0702", 0);
  // 29000 is 0x7148, stored low byte first as 48 71. The search goes byte by byte from the start
  // of the list and relies on two things: BrickModel writes two scenes, and the pair doesn't turn
  // up by chance before the second one.
  const std::vector<uint8_t> top_scene = {0x48, 0x71};  // key 29000
  uint64_t second = scenes;
  for (int found = 0; found < 2; ++second) {
    if (model[second] == top_scene[0] && model[second + 1] == top_scene[1]) ++found;
  }
  // The loop steps once more after the second hit, so this goes back to the first byte of that
  // scene's tag.
  --second;
  const uint64_t inner = second + kRecordHeaderSize;  // the scene's first property
  SetLength(model, inner, read_u32(model, inner + 2) + 1);
  const auto imported = Open(skpwriter::FileAround(model));
  ASSERT_TRUE(imported) << imported.error().message;
  EXPECT_EQ(imported->model.GetScenes().size(), 1u);
  EXPECT_EQ(MissingWarning(*imported), std::string(kModelIncomplete) + "1 scene.");
}

// The counts a warning gives, summed over its places.
Holdings Reported(const std::string& warning) {
  Holdings reported;
  // Picks number and kind out of the sentence: "1 face and 1 edge in component 'Brick'." gives one
  // face and one edge. Vertices aren't matched, because Holdings has no count for them.
  static const std::regex counted(R"((\d+) (placement|face|edge|definition|scene)s?)");
  for (auto it = std::sregex_iterator(warning.begin(), warning.end(), counted); it != std::sregex_iterator(); ++it) {
    const size_t n = std::stoul((*it)[1]);
    const std::string kind = (*it)[2];
    (kind == "placement" ? reported.placements
     : kind == "face"    ? reported.faces
     : kind == "edge"    ? reported.edges
     : kind == "scene"   ? reported.scenes
                         : reported.definitions) += n;
  }
  // A lost list is reported without a number, so the largest value stands in for it. With no scene
  // held, the sum in Sweep can't fall below the source's count.
  if (warning.find("the list of scenes") != std::string::npos) reported.scenes = ~size_t{0};
  return reported;
}

// Each mutant adds to exactly one of refused, whole, warned and silent. The undercounted ones are
// a part of warned, so the first four add up to the number of mutants swept.
struct Census {
  int refused = 0, whole = 0, warned = 0, silent = 0, undercounted = 0;
};

// One seeded mutant of the model data: a record's length set past its container, nudged by a few bytes or set to
// 2 GiB, or a byte of its tag changed.
struct Mutation {
  Bytes model;
  std::string what;  // the record's path and the damage, for a failure
};

// Draws the record, then one of five kinds of damage with equal chance, then the amount. The draws
// all come from one engine, so adding or reordering one changes every later mutant of the seed.
// The standard leaves the algorithm of uniform_int_distribution open, so another standard library
// may give other mutants for the same seed.
Mutation Mutant(const Bytes& model, const std::vector<Located>& records, std::mt19937& random) {
  Bytes mutant = model;
  const Located& record = records[std::uniform_int_distribution<size_t>(0, records.size() - 1)(random)];
  const uint32_t length = read_u32(model, record.offset + 2);
  const int kind = std::uniform_int_distribution<int>(0, 4)(random);
  switch (kind) {
    case 0:
      SetLength(mutant, record.offset, length + std::uniform_int_distribution<uint32_t>(1, 16)(random));
      break;
    case 1:
      // The cut is limited to the length itself, so it ends at 0 and doesn't wrap: a length of 5
      // with a draw of 9 becomes 0. An empty record stays unchanged.
      SetLength(mutant, record.offset,
                length - std::min(length, std::uniform_int_distribution<uint32_t>(1, 16)(random)));
      break;
    case 2:
      SetLength(mutant, record.offset, 0x80000024);
      break;
    case 3:
      // The new length is at least the size of the whole model, so the record claims to run past
      // every container around it.
      SetLength(mutant, record.offset, static_cast<uint32_t>(model.size() + random() % 100000));
      break;
    default:
      // The new byte can equal the old one, which leaves the model sound; such a mutant simply
      // counts as whole.
      mutant[record.offset + random() % 2] = static_cast<uint8_t>(random());
      break;
  }
  std::string what = record.path + (kind == 4 ? " tag to " + read_tag(mutant, record.offset).str()
                                              : " length " + std::to_string(length) + " to " +
                                                    std::to_string(read_u32(mutant, record.offset + 2)));
  return {std::move(mutant), std::move(what)};
}

// Opens each mutant: one that opens with less of any kind than its source must carry the warning.
void Sweep(const Bytes& model, const std::function<Bytes(const Bytes&)>& file, int mutants, uint32_t seed,
           Census& census) {
  // The undamaged file goes through the same wrapping and reading as its mutants, so the
  // comparison shows the effect of the damage alone. If it doesn't open, the assertion ends this
  // sweep only and the caller continues.
  const auto source = Open(file(model));
  ASSERT_TRUE(source) << source.error().message;
  const Holdings whole = HoldingsOf(source->model);
  const std::vector<Located> records = Records(model);
  std::mt19937 random(seed);
  for (int i = 0; i < mutants; ++i) {
    const Mutation mutation = Mutant(model, records, random);
    const auto imported = Open(file(mutation.model));
    if (!imported) {
      ++census.refused;
      continue;
    }
    const Holdings held = HoldingsOf(imported->model);
    // One kind falling short is enough, and a surplus in another doesn't make up for it.
    const bool short_of = held.placements < whole.placements || held.faces < whole.faces || held.edges < whole.edges ||
                          held.definitions < whole.definitions || held.scenes < whole.scenes;
    const std::string warning = MissingWarning(*imported);
    if (!short_of) {
      ++census.whole;
    } else if (warning.empty()) {
      ++census.silent;
      ADD_FAILURE() << "mutant " << i << " of seed " << seed << " (" << mutation.what
                    << ") opened short without a word: " << held.placements << " placements, " << held.faces
                    << " faces, " << held.edges << " edges, " << held.definitions << " definitions, " << held.scenes
                    << " scenes";
    } else {
      ++census.warned;
      const Holdings reported = Reported(warning);
      // A lost definition takes its contents along: only what it places is counted then.
      const bool undercounted =
          held.placements + reported.placements < whole.placements || held.scenes + reported.scenes < whole.scenes ||
          (reported.definitions == 0 &&
           (held.faces + reported.faces < whole.faces || held.edges + reported.edges < whole.edges));
      if (undercounted) ++census.undercounted;
    }
  }
}

// A few dozen mutants of small files; QUARVEL_SKP_MUTANTS=<n> sweeps n mutants of each of larger ones by hand and
// prints the census.
TEST(SkpDamagedFiles, SeededMutantsNeverOpenShortWithoutAWord) {
  const char* by_hand = std::getenv("QUARVEL_SKP_MUTANTS");
  // Unset, this gives 12 mutants for each of the three models, 36 in all. Any set value also
  // switches to the larger models, and atoi turns text that isn't a number into 0, which sweeps
  // nothing.
  const int mutants = by_hand ? std::atoi(by_hand) : 12;
  const bool large = by_hand != nullptr;
  Census census;
  const auto around = [](const Bytes& model) { return skpwriter::FileAround(model); };
  Sweep(BrickModel(large ? 2000 : 20), around, mutants, 1, census);
  Sweep(skpwriter::HouseModel(), skpwriter::HouseFileAround, mutants, 2, census);
  Bytes patches;
  const uint32_t instances = large ? 200 : 6, side = large ? 20 : 3;
  // The callback receives the model data before it is packed. This call only copies it out and
  // drops the file; the one in Sweep puts a mutant in its place. Both use the same instance count
  // and side, so the rest is built alike.
  skpwriter::LargeModelFile(instances, side, [&patches](Bytes& model) { patches = model; });
  Sweep(
      patches,
      [&](const Bytes& model) {
        return skpwriter::LargeModelFile(instances, side, [&model](Bytes& packed) { packed = model; });
      },
      mutants, 3, census);
  EXPECT_EQ(census.silent, 0);
  std::printf("SKP mutants: %d refused, %d whole, %d warned (%d of them undercounted), %d silent\n", census.refused,
              census.whole, census.warned, census.undercounted, census.silent);
}

}  // namespace
}  // namespace openskp
