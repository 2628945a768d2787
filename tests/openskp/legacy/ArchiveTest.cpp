// The object protocol of the older format: tags, slot numbering, back-references through premodel and reserved
// slots, object lists and the recovery probes. Objects are vertices of a version-3 file: a body of three reals.
#include <gtest/gtest.h>

#include <stdexcept>

#include "legacy/FailureText.h"
#include "legacy/detail/Archive.h"
#include "writer/LegacyWriter.h"

namespace openskp {
namespace {

using skpwriter::Bytes;
using skpwriter::legacy::ArchiveWriter;

constexpr int32_t kVersion = 3;

// A vertex body.
void Body(ArchiveWriter& w, double x = 1) {
  w.Point({x, 2, 3});
}

TEST(LegacyArchive, TagsNumberSlotsInStreamOrder) {
  // The first free slot is 10. A class declaration takes a slot of its own before its object, so
  // reader and writer must start from the same number for references to agree.
  ArchiveWriter w(kVersion, 10);
  EXPECT_EQ(w.Begin("CVertex"), 11u);  // the declaration takes 10
  Body(w, 1);
  EXPECT_EQ(w.Begin("CVertex"), 12u);  // a short class reference
  Body(w, 2);
  // 0x7FFF announces a 32-bit tag. Its top bit marks a class reference and the rest is the slot:
  // 0x8000000A is class slot 10, while the plain 12 further down refers back to an object.
  w.U16(0x7FFF);  // the long class reference to slot 10
  w.U32(0x8000'000A);
  Body(w, 3);
  w.Ref(11);
  w.U16(0x7FFF);  // the long back-reference to 12
  w.U32(12);
  w.Null();

  Archive archive(w.out(), 0, kVersion, 10);
  const ArchiveObject first = archive.read_object();
  EXPECT_EQ(first.slot, 11u);
  EXPECT_EQ(first.class_name, "CVertex");
  ASSERT_TRUE(first.object);
  EXPECT_EQ(first.object->point, (Vec3{1, 2, 3}));
  EXPECT_EQ(archive.slots.at(10).is_class, true);
  EXPECT_EQ(archive.class_slots.at("CVertex"), 10u);
  EXPECT_EQ(archive.read_object().slot, 12u);
  const ArchiveObject third = archive.read_object();
  EXPECT_EQ(third.slot, 13u);
  EXPECT_EQ(third.object->point[0], 3);
  // The back-reference yields the very object read first, not an equal copy: this compares the
  // handles, not the points.
  EXPECT_EQ(archive.read_object().object, first.object);
  EXPECT_EQ(archive.read_object().object->point[0], 2);
  const ArchiveObject null = archive.read_object();
  EXPECT_FALSE(null.object);
  EXPECT_EQ(null.class_name, "");
  EXPECT_EQ(null.slot, 0u);
  // The class and three vertices took 10 to 13. References and the null took no slot, so 14 is
  // next.
  EXPECT_EQ(archive.next_slot, 14u);
  EXPECT_EQ(archive.cursor.pos, w.out().size());
}

TEST(LegacyArchive, ClassReferencesAndTheirFailures) {
  // An unseen class slot is accepted only when the caller names the class it expects.
  Bytes reference = {0x05, 0x80};
  // This writer only supplies the bytes of a vertex body; the tag before it is the hand-written
  // 0x8005, a reference to class slot 5.
  skpwriter::legacy::ArchiveWriter body(kVersion, 0);
  Body(body);
  reference.insert(reference.end(), body.out().begin(), body.out().end());
  {
    // The base is 20, so slot 5 lies below the objects this archive numbers and can't have been
    // declared in it.
    Archive archive(reference, 0, kVersion, 20);
    const ArchiveObject object = archive.read_object("CVertex");
    EXPECT_EQ(object.class_name, "CVertex");
    EXPECT_EQ(archive.slots.at(5).schema, 0u);
    EXPECT_EQ(archive.class_slots.at("CVertex"), 5u);
    EXPECT_EQ(object.slot, 20u);  // registering the class moves no number
  }
  struct Case {
    const char* name;
    Bytes bytes;
    std::string message;
  };
  // Starting at 1, the declaration takes slot 1 and the vertex slot 2. The two streams built from
  // this read one good vertex and then misuse one of those slots.
  ArchiveWriter declared(kVersion, 1);
  declared.Begin("CVertex");
  Body(declared);
  Bytes to_object = declared.out();
  to_object.insert(to_object.end(), {0x02, 0x80});  // slot 2 holds the vertex
  Bytes to_class = declared.out();
  to_class.insert(to_class.end(), {0x01, 0x00});
  // A new class is FF FF, a 16-bit schema, a 16-bit name length and the name. 41 is one more than
  // the reader accepts.
  Bytes long_name = {0xFF, 0xFF, 0, 0, 41, 0};
  long_name.resize(long_name.size() + 41, 'C');
  const Case cases[] = {
      {"unseen class slot", {0x05, 0x80}, "unknown legacy class slot"},
      {"class ref to an object", to_object, "class ref points to object"},
      {"back-reference to a class", to_class, "legacy backref to class"},
      {"41-byte class name", long_name, "implausible legacy class name"},
      {"unknown class", {0xFF, 0xFF, 0, 0, 4, 0, 'C', 'Z', 'i', 'p'}, "no legacy reader for CZip"},
      {"no class name at all", {0xFF, 0xFF, 0, 0, 0, 0}, "no legacy reader for "},
      {"cut tag", {0xFF}, "binary read exceeds buffer"},
      {"cut name", {0xFF, 0xFF, 0, 0, 9, 0, 'C'}, "legacy archive truncated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Archive archive(c.bytes, 0, kVersion, 1);
    EXPECT_EQ(MessageOf([&] {
                while (true) archive.read_object();
              }),
              c.message);
  }
  // 40 bytes pass the guard; the body reader then decides.
  Bytes forty = {0xFF, 0xFF, 0, 0, 40, 0};
  forty.resize(forty.size() + 40, 'C');
  Archive archive(forty, 0, kVersion, 1);
  EXPECT_EQ(MessageOf([&] { archive.read_object(); }), "no legacy reader for " + std::string(40, 'C'));
}

TEST(LegacyArchive, BackReferencesBelowTheBaseAndInReservedRanges) {
  // With no bytes and base 100, back-references below 100 give a "premodel" placeholder carrying
  // their own number. From 100 on a slot must be known.
  Archive archive(Bytes{}, 0, kVersion, 100);
  EXPECT_EQ(archive.read_back_ref(99).class_name, "premodel");
  EXPECT_EQ(archive.read_back_ref(99).slot, 99u);
  EXPECT_EQ(MessageOf([&] { archive.read_back_ref(100); }), "legacy backref to unknown slot");

  // The ranges (200, 3) and, after more objects, (300, 2) in file numbers.
  archive.slots[200].class_name = "CVertex";
  archive.slots[296].class_name = "CEdge";
  // Reserving three slots at 200 takes the file numbers 200 to 202, so file number 203 becomes the
  // archive's slot 200.
  archive.annotation_end_slot = 200;
  archive.reserve_slots_after_annotation(3);
  // This is in the archive's own numbers: with a shift of 3, slot 297 is file number 300, and the
  // next range covers 300 and 301.
  archive.annotation_end_slot = 297;
  archive.reserve_slots_after_annotation(2);
  EXPECT_EQ(archive.slot_shift, 5u);
  struct Case {
    uint64_t file;
    std::string class_name;
    uint64_t slot;
  };
  // Reserved ranges are checked before the slots: file number 200 is "reserved" although slot 200
  // holds a vertex. Beyond a range the shift so far is taken off, 3 for 299 and 5 from 302 on.
  const Case cases[] = {
      {99, "premodel", 99}, {200, "reserved", 200}, {202, "reserved", 202}, {203, "CVertex", 200},
      {299, "CEdge", 296},  {300, "reserved", 300}, {301, "reserved", 301},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const ArchiveObject object = archive.read_back_ref(c.file);
    EXPECT_EQ(object.class_name, c.class_name);
    EXPECT_EQ(object.slot, c.slot);
  }
  EXPECT_EQ(archive.map_back_ref(302), 297u);
  EXPECT_EQ(archive.map_back_ref(1'000'000), 1'000'000u - 5);
}

// A list of `count` whose elements are the vertices with the given x, a bad tag standing for a failing element.
Bytes VertexList(std::initializer_list<double> xs, size_t failing_at = SIZE_MAX) {
  // Numbering starts at 1, so archives reading these bytes must use base 1. The default
  // `failing_at` matches no index and gives a list without a failing element.
  ArchiveWriter w(kVersion, 1);
  size_t index = 0;
  for (const double x : xs) {
    if (index++ == failing_at) {
      w.U16(0x8123);  // an unseen class slot
      continue;
    }
    w.Begin("CVertex");
    Body(w, x);
  }
  return w.out();
}

TEST(LegacyArchive, ObjectLists) {
  {
    Archive archive(Bytes{}, 0, kVersion, 1);
    EXPECT_TRUE(archive.read_object_list(0, false).empty());
    EXPECT_TRUE(archive.gap_counts.empty());
  }
  {
    const Bytes bytes = VertexList({1, 2, 3, 4, 5}, 2);
    Archive archive(bytes, 0, kVersion, 1);
    // The second argument makes the list lenient: a failing element ends it rather than throwing.
    // Two of five are read, and the missing count takes in the failing third and the two after it,
    // which aren't tried: 5 - 2 = 3.
    const std::vector<ArchiveObject> list = archive.read_object_list(5, true);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_TRUE(archive.list_failed);
    EXPECT_EQ(archive.missing_count, 3u);
    EXPECT_EQ(read_u16(bytes, archive.cursor.pos), 0x8123);  // back at the failing element
    // A later lenient list that delivers everything sets the count back.
    const Bytes one = VertexList({1});
    Archive later(one, 0, kVersion, 1);
    // Leftovers of an earlier failure are put in by hand to show that a full read clears the
    // count.
    later.list_failed = true;
    later.missing_count = 7;
    EXPECT_EQ(later.read_object_list(1, true).size(), 1u);
    EXPECT_EQ(later.missing_count, 0u);
  }
  {
    const Bytes bytes = VertexList({1, 2, 3}, 1);
    Archive archive(bytes, 0, kVersion, 1);
    // A strict list passes the element's error on, and must leave no gap count or pending slot
    // behind.
    EXPECT_EQ(MessageOf([&] { archive.read_object_list(3, false); }), "unknown legacy class slot");
    EXPECT_TRUE(archive.gap_counts.empty());
    EXPECT_TRUE(archive.pending_slots.empty());
  }
}

TEST(LegacyArchive, AStrictListThatRecordedAGapStopsBeforeAnEmptyStringRecord) {
  // The first element, an edge use of loop 40 naming 43 after a text that ended at 37, records a gap; the list then
  // stops where a zero word stands 22 bytes before FF FE FF, without reading it and without failing.
  for (const bool gap : {true, false}) {
    SCOPED_TRACE(gap);
    // The class takes slot 50 and the edge use 51. Its last field names the loop: 43 against the
    // expected 40 means three numbers were skipped, hence the shift of 3 below. Naming 40 itself
    // leaves no gap.
    ArchiveWriter w(16, 50);
    w.Begin("CEdgeUse");
    w.Null();
    w.Null();
    w.U8(0);
    w.U16(gap ? 43 : 40);
    w.Zeros(22);
    w.Raw({0xFF, 0xFE, 0xFF});
    Archive archive(w.out(), 0, 16, 50);
    archive.loop_slot = 40;
    archive.annotation_pending = true;
    archive.annotation_end_slot = 37;
    const std::vector<ArchiveObject> list = archive.read_object_list(3, false);
    if (gap) {
      EXPECT_EQ(list.size(), 1u);
      EXPECT_EQ(archive.slot_shift, 3u);
      // The cursor stands on the first of the 22 zero bytes, 22 + 3 = 25 bytes before the end.
      EXPECT_EQ(archive.cursor.pos, w.out().size() - 25);
    } else {
      EXPECT_EQ(list.size(), 3u);  // the zero word reads as two null elements
    }
    EXPECT_FALSE(archive.list_failed);
  }
}

TEST(LegacyArchive, NestingIsBounded) {
  // Every edge's attribute-container reference is a new edge: a small file nesting deep must fail, not overflow the
  // stack.
  ArchiveWriter w(4, 1);
  constexpr int kDepth = 300;
  // No bodies are written, since each edge descends into the next before its other fields are
  // read. 300 levels exceed the limit of 256, so the depth error comes before the data runs out.
  for (int i = 0; i < kDepth; ++i) {
    w.Begin("CEdge");
  }
  Archive archive(w.out(), 0, 4, 1);
  EXPECT_EQ(MessageOf([&] { archive.read_object(); }), "legacy objects nest deeper than 256 levels");
}

TEST(LegacyArchive, Text) {
  const Bytes units = {'a', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xD8, 'b', 0};
  // The count is in 16-bit units, the offset in bytes. D83D DE00 is a surrogate pair and gives one
  // four-byte character; the lone D800 becomes U+FFFD. The literal is split because "\xBDb" would
  // be read as one longer hex escape.
  EXPECT_EQ(read_utf16_text(units, 0, 6),
            "a\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(read_utf16_text(units, 10, 1), "b");
  // Two units from byte 10 need 14 bytes and there are 12. The next line shows that a start past
  // the end fails even for zero units.
  EXPECT_EQ(MessageOf([&] { read_utf16_text(units, 10, 2); }), "legacy UTF-16 string truncated");
  EXPECT_EQ(MessageOf([&] { read_utf16_text(units, 13, 0); }), "legacy UTF-16 string truncated");

  const Bytes abc = {0xFF, 0xFE, 0xFF, 3, 'a', 0, 'b', 0, 'c', 0, 9};
  // Three marker bytes, a length byte and three units make 4 + 6 = 10 bytes; the trailing 9 must
  // stay unread.
  R cursor{abc, 0};
  EXPECT_EQ(read_string_record(cursor), "abc");
  EXPECT_EQ(cursor.pos, 10u);
  // A length byte of 0xFF means that a 16-bit length follows, here 0x0100, so 256 units in 512
  // bytes.
  Bytes wide = {0xFF, 0xFE, 0xFF, 0xFF, 0x00, 0x01};
  wide.resize(wide.size() + 512, 0);
  R long_cursor{wide, 0};
  EXPECT_EQ(read_string_record(long_cursor).size(), 256u);
  const Bytes wrong = {0xFF, 0xFE, 0xFE, 0};
  R wrong_cursor{wrong, 0};
  EXPECT_EQ(MessageOf([&] { read_string_record(wrong_cursor); }), "expected legacy string record");
  // The cursor doesn't move on a wrong marker, so a caller can try another reading from the same
  // place.
  EXPECT_EQ(wrong_cursor.pos, 0u);
  // Both shorter lengths are all ones, so the 32-bit one counts: 0x7FFFFFFF units, almost 4 GiB,
  // which must fail against the bytes left.
  const Bytes huge = {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
  R huge_cursor{huge, 0};
  EXPECT_EQ(MessageOf([&] { skip_string_record(huge_cursor); }), "legacy UTF-16 string truncated");
}

TEST(LegacyArchive, ReferencesAndConnectionPaths) {
  struct Case {
    Bytes bytes;
    std::optional<uint64_t> slot;
    std::string message;
  };
  // Zero is a null reference. A set top bit, in the short or the long form, announces a new
  // object, which can't stand where a bare reference is expected.
  const Case cases[] = {
      {{0, 0}, std::nullopt, ""},
      {{5, 0}, 5, ""},
      {{0xFF, 0x7F, 5, 0, 0, 0}, 5, ""},
      {{0xFF, 0x7F, 5, 0, 0, 0x80}, std::nullopt, "entity ref is a new object"},
      {{0x05, 0x80}, std::nullopt, "entity ref is a new object"},
      {{0xFF, 0x7F, 5}, std::nullopt, "legacy archive truncated"},
      {{5}, std::nullopt, "legacy archive truncated"},
  };
  for (const Case& c : cases) {
    uint64_t pos = 0;
    if (c.message.empty()) {
      EXPECT_EQ(read_entity_ref(c.bytes, pos), c.slot);
    } else {
      EXPECT_EQ(MessageOf([&] { read_entity_ref(c.bytes, pos); }), c.message);
    }
  }
  const auto paths_of = [](uint32_t count) {
    Bytes bytes = {0, 0};
    const Bytes le = skpwriter::Le32(count);
    bytes.insert(bytes.end(), le.begin(), le.end());
    for (uint32_t i = 0; i < count; ++i) bytes.insert(bytes.end(), {7, 0});
    bytes.insert(bytes.end(), {0, 0, 0, 0});
    return bytes;
  };
  // 1000 elements is the longest path accepted. The end offset equal to the size shows that the
  // closing zeros are consumed too.
  const Bytes thousand = paths_of(1000);
  const ConnectionPaths read = read_connection_paths(thousand, 0, nullptr);
  EXPECT_EQ(read.paths[0].size(), 1000u);
  EXPECT_EQ(read.end_offset, thousand.size());
  EXPECT_EQ(MessageOf([&] { read_connection_paths(paths_of(1001), 0, nullptr); }), "implausible dimension path length");
  // The element 0x8003 has its top bit set, so it is an object written in place. Reading it is
  // left to the callback, and passing none fails with the empty callable's own error.
  const Bytes inline_element = {0, 0, 1, 0, 0, 0, 0x03, 0x80, 0, 0, 0, 0};
  EXPECT_EQ(MessageOf([&] { read_connection_paths(inline_element, 0, nullptr); }), "bad function call");
  // The callback gets the element's position and returns its slot and where reading goes on, here
  // just past the two-byte tag.
  const ConnectionPaths with_inline = read_connection_paths(inline_element, 0, [](uint64_t pos) {
    return std::pair<uint64_t, uint64_t>{42, pos + 2};
  });
  EXPECT_EQ(with_inline.paths[0], (std::vector<std::optional<uint64_t>>{42}));
  EXPECT_EQ(with_inline.inline_flags[0], (std::vector<bool>{true}));
}

TEST(LegacyArchive, Probes) {
  EXPECT_TRUE(is_class_ref_to(Bytes{0x05, 0x80}, 0, 5));
  // One byte is left at offset 1. Probes answer false on short data rather than throw, as does the
  // cut long form below.
  EXPECT_FALSE(is_class_ref_to(Bytes{0x05, 0x80}, 1, 5));
  EXPECT_TRUE(is_class_ref_to(Bytes{0xFF, 0x7F, 0x00, 0x00, 0x01, 0x80}, 0, 0x10000));
  EXPECT_FALSE(is_class_ref_to(Bytes{0xFF, 0x7F, 0x00, 0x00, 0x01}, 0, 0x10000));

  Bytes empty_list = {1, 2, 0xFF, 0xFE, 0xFF, 0};
  empty_list.resize(empty_list.size() + 17, 0);
  // The marker starts at 2 and its four bytes are followed by 17 zeros, up to 23. The result, 19,
  // is where the last four of them begin. A nonzero byte within the run, as set next, rules the
  // match out.
  EXPECT_EQ(find_empty_list(empty_list, 0), 2u + 17);
  empty_list[10] = 1;
  EXPECT_EQ(find_empty_list(empty_list, 0), std::nullopt);
  EXPECT_EQ(find_empty_list(Bytes{0xFF, 0xFE, 0xFF}, 0), std::nullopt);

  // An empty string, a byte, then a count followed by a plausible tag.
  const Bytes counted = {0xFF, 0xFE, 0xFF, 0x00, 0, 3, 0, 0, 0, 0xFF, 0xFF};
  // The count 3 stands at bytes 5 to 8, and the cursor is left at 9, on the first element's tag.
  Archive archive(counted, 0, kVersion, 1);
  EXPECT_EQ(find_list_count(archive, 0, 10), 3u);
  EXPECT_EQ(archive.cursor.pos, 9u);
  // A count above the given maximum is rejected, and the cursor stays where it was.
  Archive too_many(counted, 0, kVersion, 1);
  EXPECT_EQ(find_list_count(too_many, 0, 2), std::nullopt);
  EXPECT_EQ(too_many.cursor.pos, 0u);
  Bytes named = counted;
  named[3] = 1;
  Archive not_empty(named, 0, kVersion, 1);
  EXPECT_EQ(find_list_count(not_empty, 0, 10), std::nullopt);
  Bytes implausible = counted;
  implausible[9] = 0x40;  // a back-reference to an unseen slot
  implausible[10] = 0x00;
  Archive unseen(implausible, 0, kVersion, 1);
  EXPECT_EQ(find_list_count(unseen, 0, 10), std::nullopt);
}

}  // namespace
}  // namespace openskp
