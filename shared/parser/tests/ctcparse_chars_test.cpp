// The word scanner that reads eight characters at a time, against the
// character table it stands in for.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "shared/parser/ctcparse_chars.h"

namespace {

using namespace ctcparse_chars;

// Every byte value in every position of an eight-byte chunk.
TEST(WordChars, ChunkClassesMatchTheTable) {
  for (int c = 0; c < 256; ++c) {
    for (int at = 0; at < 8; ++at) {
      uint64_t chunk = 0x2E2E2E2E2E2E2E2Eull;  // '.' elsewhere
      chunk = (chunk & ~(0xFFull << (8 * at))) | static_cast<uint64_t>(c) << (8 * at);
      SCOPED_TRACE(testing::Message() << "byte " << c << " at " << at);
      EXPECT_EQ((WordBytes(chunk) >> (8 * at + 7)) & 1, kWordChars.same[c] ? 1u : 0u);
      EXPECT_EQ(WordBytes(chunk) & ~(0x80ull << (8 * at)), 0u);
      unsigned char lowered = static_cast<unsigned char>(LowerBytes(chunk) >> (8 * at));
      EXPECT_EQ(lowered, kWordChars.same[c] ? kWordChars.lower[c] : c);
    }
  }
}

// Words of every length up to past the limit, ended by the text, a blank,
// a word character or a byte above 0x7F.
TEST(WordChars, ScanWordLengthsAndEnds) {
  const char pattern[] = "aB3_zQ9xYk";
  const std::string tails[] = {"", " ", "Z", "\x80", " tail to read past"};
  for (size_t length = 0; length <= 45; ++length) {
    for (const std::string& tail : tails) {
      std::string word;
      for (size_t i = 0; i < length; ++i) word += pattern[i % 10];
      std::string text = word + tail;
      SCOPED_TRACE(testing::Message() << "length " << length << " tail '" << tail << "'");
      for (bool lower : {false, true}) {
        uint64_t words[kKeyWords] = {};
        const char* stop = nullptr;
        WordScan scan = ScanWord(text.data(), text.data() + text.size(), lower, words, 39, &stop);
        size_t run = 0;  // the tail may go on with the word
        while (run < text.size() && kWordChars.same[static_cast<unsigned char>(text[run])]) ++run;
        size_t scanned = std::min<size_t>(run, 39);
        EXPECT_EQ(stop, text.data() + scanned);
        WordScan expected = scanned == text.size() ? WORD_AT_END : run > 39 ? WORD_TOO_LONG : WORD_SCANNED;
        EXPECT_EQ(scan, expected);
        char packed[sizeof words + 1] = {};
        std::memcpy(packed, words, sizeof words);
        std::string want = text.substr(0, scanned);
        if (lower) {
          for (char& ch : want) ch = static_cast<char>(kWordChars.lower[static_cast<unsigned char>(ch)]);
        }
        EXPECT_EQ(std::string(packed), want);
      }
    }
  }
}

}  // namespace
