#include "Platform/Base/Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace vorbel {
namespace {

TEST(Base64, EncodesAndDecodesStandardVectors) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xfb\xff\x00", 3), "+/8A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base64Encode(c.bytes), c.text);
    EXPECT_EQ(base64Decode(c.text), c.bytes) << c.text;
  }
}

TEST(Base64, RoundTripsEveryByteValue) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes);
}

TEST(Base64, RejectsMalformedText) {
  const char* cases[] = {
      "Zg",        // unpadded
      "Zg=",       // short padding
      "Z===",      // too much padding
      "====",      // padding only
      "Zg==Zg==",  // padding in the middle
      "Zm=v",      // padding before data
      "Zm9*",      // outside the alphabet
      "Zm9-",      // URL-safe alphabet
      "Zm9v YmFy", " Zm9v", "Zm9v\n",  // white space
  };
  for (const char* text : cases) {
    EXPECT_EQ(base64Decode(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace vorbel
