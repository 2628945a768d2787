// A dry run of Type 2 charstrings that follows stb_truetype's interpreter step for step: its stack, its hint count,
// its subroutine calls and the places where it gives up on a glyph, which end a glyph's run here too.
#include "fonts/detail/CffCharstrings.h"

#include <algorithm>
#include <array>
#include <limits>

#include "fonts/detail/BigEndian.h"

namespace fonts::detail {
namespace {

using Bytes = std::span<const uint8_t>;

constexpr int kStackSize = 48;
constexpr int kMaxSubroutineDepth = 10;
// Subroutines may call each other ten deep, so a small font could make a glyph run for ages; real glyphs take a few
// hundred steps.
constexpr uint64_t kMaxStepsPerGlyph = 1 << 16;

// The subroutine numbered `number` with the bias of the INDEX's size.
Bytes Subroutine(Bytes index, int number) {
  const uint32_t count = ReadBe(index, 0, 2).value_or(0);
  const int bias = count >= 33900 ? 32768 : count >= 1240 ? 1131 : 107;
  return CffIndexEntry(index, int64_t(number) + bias);
}

struct Program {
  Bytes bytes;
  uint64_t at = 0;
  uint32_t Get8() { return at < bytes.size() ? bytes[at++] : 0; }
  uint32_t Get(int count) {
    uint32_t value = 0;
    for (int index = 0; index < count; ++index) value = (value << 8) | Get8();
    return value;
  }
};

enum class Run { kSafe, kUnsafe };

// The minimum stack depth each drawing operator needs before the library will run it.
int StackNeeded(uint32_t op) {
  switch (op) {
    case 0x15:
    case 0x05:
      return 2;
    case 0x04:
    case 0x16:
    case 0x06:
    case 0x07:
      return 1;
    case 0x1E:
    case 0x1F:
    case 0x1A:
    case 0x1B:
      return 4;
    case 0x08:
      return 6;
    case 0x18:
    case 0x19:
      return 8;
    default:
      return -1;  // not a drawing operator
  }
}

int EscapedStackNeeded(uint32_t op) {
  switch (op) {
    case 0x22:
      return 7;
    case 0x23:
      return 13;
    case 0x24:
      return 9;
    case 0x25:
      return 11;
    default:
      return -1;  // the library gives up on any other escaped operator
  }
}

Run RunGlyph(const CffPrograms& programs, uint32_t glyph) {
  std::array<float, kStackSize> stack{};
  int depth = 0, mask_bits = 0;
  bool in_header = true, have_local = false;
  std::array<Program, kMaxSubroutineDepth> callers;
  int callers_used = 0;
  Bytes local = programs.localSubrs;
  Program program{CffIndexEntry(programs.charstrings, glyph)};
  for (uint64_t steps = 0; program.at < program.bytes.size(); ++steps) {
    if (steps == kMaxStepsPerGlyph) return Run::kUnsafe;
    bool clear = true;
    const uint32_t b0 = program.Get8();
    if (b0 == 0x13 || b0 == 0x14) {  // hintmask, cntrmask
      if (in_header) mask_bits += depth / 2;
      in_header = false;
      if (program.at + (uint64_t(mask_bits) + 7) / 8 > program.bytes.size()) return Run::kUnsafe;
      program.at += (uint64_t(mask_bits) + 7) / 8;
    } else if (b0 == 0x01 || b0 == 0x03 || b0 == 0x12 || b0 == 0x17) {  // stem hints
      mask_bits += depth / 2;
    } else if (const int needed = StackNeeded(b0); needed >= 0) {
      if (depth < needed) return Run::kSafe;
      if (b0 == 0x15 || b0 == 0x04 || b0 == 0x16) in_header = false;
    } else if (b0 == 0x0A || b0 == 0x1D) {  // callsubr, callgsubr
      if (b0 == 0x0A && !have_local) {
        if (!programs.glyphFontDicts.empty()) local = programs.fontDictSubrs[programs.glyphFontDicts[glyph]];
        have_local = true;
      }
      if (depth < 1) return Run::kSafe;
      const int number = int(stack[size_t(--depth)]);
      if (callers_used >= kMaxSubroutineDepth) return Run::kSafe;
      callers[size_t(callers_used++)] = program;
      program = Program{Subroutine(b0 == 0x0A ? local : programs.globalSubrs, number)};
      if (program.bytes.empty()) return Run::kSafe;
      clear = false;
    } else if (b0 == 0x0B) {  // return
      if (callers_used <= 0) return Run::kSafe;
      program = callers[size_t(--callers_used)];
      clear = false;
    } else if (b0 == 0x0E) {  // endchar
      return Run::kSafe;
    } else if (b0 == 0x0C) {
      const int escaped_needed = EscapedStackNeeded(program.Get8());
      if (escaped_needed < 0 || depth < escaped_needed) return Run::kSafe;
    } else if (b0 != 255 && b0 != 28 && b0 < 32) {  // reserved
      return Run::kSafe;
    } else {  // a number
      float value = 0;
      if (b0 == 255) {
        value = float(int32_t(program.Get(4))) / 0x10000;
      } else if (b0 == 28) {
        value = float(int16_t(program.Get(2)));
      } else if (b0 <= 246) {
        value = float(int(b0) - 139);
      } else if (b0 <= 250) {
        value = float(int16_t((b0 - 247) * 256 + program.Get8() + 108));
      } else {
        value = float(int16_t(-int(b0 - 251) * 256 - int(program.Get8()) - 108));
      }
      if (depth >= kStackSize) return Run::kSafe;
      stack[size_t(depth++)] = value;
      clear = false;
    }
    if (clear) depth = 0;
  }
  return Run::kSafe;
}

}  // namespace

Bytes CffIndexEntry(Bytes index, int64_t entry) {
  const uint32_t count = ReadBe(index, 0, 2).value_or(0);
  if (entry < 0 || entry >= count) return {};
  const uint32_t size = index[2];
  const uint32_t start = *ReadBe(index, 3 + size * uint64_t(entry), size);
  const uint32_t end = *ReadBe(index, 3 + size * (uint64_t(entry) + 1), size);
  const uint64_t data = 2 + (uint64_t(count) + 1) * size;
  if (end < start || data + end > index.size()) return {};
  return index.subspan(data + start, end - start);
}

bool CharstringsRunSafely(const CffPrograms& programs, uint32_t glyphCount) {
  for (uint32_t glyph = 0; glyph < glyphCount; ++glyph) {
    if (RunGlyph(programs, glyph) == Run::kUnsafe) return false;
  }
  return true;
}

}  // namespace fonts::detail
