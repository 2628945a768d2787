// The scenes of an older file: the readers of a scene record's parts, the list that follows the model's entities,
// and the scanner that finds scene records by their byte pattern when the list can't be read.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "legacy/detail/Archive.h"
#include "records/detail/Scenes.h"

namespace openskp {

// Schemas of the page-related classes and the slots their class references use.
struct PageClasses {
  std::map<std::string, int32_t> schema_by_class{{"CCamera", 5}, {"CDib", 3}};
  std::map<std::string, uint64_t> slot_by_class;
};

// The number between "{" and the first "." in the first 96 bytes with zero bytes left out. `missing` is returned
// when there is no such number; digits beyond 32 bits throw std::out_of_range "stoi argument out of range".
int32_t major_version_in_header(ByteSpan bytes, std::optional<int32_t> missing);

std::vector<RawPage> scan_pages_for_layers(ByteSpan bytes, uint64_t start, LegacySlotTable table);
void expect_class(LegacySlotTable& table, R& cursor, const std::string& expected, const std::function<void(R&)>& body);
void skip_dib(R& cursor);
// kind 1: a declaration whose tag the caller consumed; any other: a class reference to `slot`.
int32_t expect_page_class(PageClasses& classes, R& cursor, int kind, uint64_t slot, const std::string& expected);
void read_page_camera(R& cursor, RawPage& page);
// `count` back-references; an entry that is none (null, or a class tag) throws PageError, or with `damaged` is
// counted there and left out.
std::vector<uint64_t> read_back_refs(R& cursor, uint32_t count, uint64_t* damaged = nullptr);
void skip_flagged_bytes(R& cursor);

// The scene list after the model's entities at `start`, or the scanner's pages when it doesn't fit; empty when the
// file shows no scene list or the scanner fails. A hidden-layer entry of the list that names no layer is left out
// and counted in the archive's missing count.
std::vector<RawPage> read_legacy_scenes(ByteSpan bytes, uint64_t start, int32_t major_version, Archive& archive);

}  // namespace openskp
