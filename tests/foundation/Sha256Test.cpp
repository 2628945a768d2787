// Tests of the SHA-256 hasher against the standard vectors, split input, block boundaries and reuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "foundation/hash/Sha256.h"

namespace hash {
namespace {

// One Update with the whole message and a hasher of its own, so no state passes from one call to
// the next.
std::string HexOf(std::string_view message) {
  Sha256 hasher;
  hasher.Update(message);
  return ToHex(hasher.Finish());
}

TEST(Sha256, StandardVectors) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrst"
       "u",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    // The trace shows the length, not the text, as one message has a million characters.
    SCOPED_TRACE(c.message.size());
    EXPECT_EQ(HexOf(c.message), c.digest);
    const std::vector<uint8_t> bytes(c.message.begin(), c.message.end());
    // The one-call function on bytes has to agree with the hasher fed with text.
    EXPECT_EQ(Sha256Hex(bytes), c.digest);
  }
}

// Lengths around the point where the padding no longer fits in the last block.
TEST(Sha256, PaddingAtBlockBoundaries) {
  struct Case {
    size_t length;
    const char* digest;
  };
  // Padding adds one marker byte and an 8-byte length. 55 + 9 fills one block of 64 exactly, while
  // 56 + 9 = 65 needs a second; 119 + 9 = 128 fills two, and 120 needs a third.
  const Case cases[] = {
      {55, "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {56, "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {63, "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
      {64, "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {65, "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
      {119, "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
      {120, "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(HexOf(std::string(c.length, 'a')), c.digest);
  }
}

TEST(Sha256, PiecesOfAnySizeGiveTheWholeMessagesDigest) {
  std::vector<uint8_t> message(1000);
  // The pattern repeats every 251 bytes, which is no multiple of the 64-byte block, so the blocks
  // differ and a swapped or repeated one would change the digest.
  for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<uint8_t>(i % 251);
  const std::string whole = "4e4c294b331f7a2099a379bec34b9f9fc03dc46ab465d998f4d683da53487e6d";
  // Checked first, so that a failure below points at the splitting and not at the message or its
  // digest.
  ASSERT_EQ(Sha256Hex(message), whole);

  // Sizes below, at and just above one block: 63 leaves a block one byte short, 65 carries one
  // byte over, and 999 leaves a single byte for the last piece.
  for (const size_t piece : {size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{999}}) {
    SCOPED_TRACE(piece);
    Sha256 hasher;
    for (size_t at = 0; at < message.size(); at += piece) {
      // The last piece is often shorter, and subspan must not reach past the end: with pieces of
      // 65 the last starts at 975 and has 25 bytes.
      hasher.Update(std::span(message).subspan(at, std::min(piece, message.size() - at)));
      hasher.Update(std::string_view());  // empty views change nothing
    }
    EXPECT_EQ(ToHex(hasher.Finish()), whole);
  }
}

TEST(Sha256, FinishStartsOver) {
  Sha256 hasher;
  hasher.Update("some earlier message that must not leak into the next digest");
  (void)hasher.Finish();
  hasher.Update("abc");
  EXPECT_EQ(ToHex(hasher.Finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // The Finish just above cleared the state again, so a second one without an Update gives the
  // digest of a message of no bytes.
  EXPECT_EQ(ToHex(hasher.Finish()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Sha256, HexIsLowerCaseHighNibbleFirst) {
  // The other bytes are zero, so the set ones can be told apart. 0x0F shows that a leading zero
  // digit is written, and byte 31 lands in characters 62 and 63.
  Sha256Digest digest{};
  digest[0] = 0xAB;
  digest[1] = 0x0F;
  digest[31] = 0xF0;
  const std::string hex = ToHex(digest);
  ASSERT_EQ(hex.size(), 64u);
  EXPECT_EQ(hex.substr(0, 4), "ab0f");
  EXPECT_EQ(hex.substr(62), "f0");
}

}  // namespace
}  // namespace hash
