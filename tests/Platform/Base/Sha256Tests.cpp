/*
 * Compares the hash with known digests, from the empty string to a million letters, and checks
 * that the text and raw byte forms agree.
 */
#include "Platform/Base/Sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace vorbel {
namespace {

TEST(Sha256, KnownVectors) {
  struct Case {
    std::string input;
    std::string hex;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    // Only the first 20 characters go into a failure message, since one input is a million long.
    EXPECT_EQ(sha256Hex(c.input), c.hex) << c.input.substr(0, 20);
  }
}

TEST(Sha256, HashesEveryByteIncludingNul) {
  // The length of 3 keeps the NUL and the "b"; hashing that stopped at the NUL would give the
  // digest of "a".
  const std::string withNul("a\0b", 3);
  EXPECT_NE(sha256Hex(withNul), sha256Hex("a"));
  const std::uint8_t raw[] = {'a', 0, 'b'};
  EXPECT_EQ(sha256(raw), sha256(withNul));
}

}  // namespace
}  // namespace vorbel
