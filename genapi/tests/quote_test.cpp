// How description texts are quoted in messages.
#include <gtest/gtest.h>

#include <string>

#include "util/Quote.h"

namespace {

using GenApi::impl::kMaxQuotedCharacters;
using GenApi::impl::QuoteText;

TEST(QuoteText, ShortTextIsQuotedWhole) {
  EXPECT_EQ(QuoteText("Width"), "'Width'");
  EXPECT_EQ(QuoteText(std::string(kMaxQuotedCharacters, 'a')),
            "'" + std::string(kMaxQuotedCharacters, 'a') + "'");
}

TEST(QuoteText, LongTextGivesItsBeginningAndLength) {
  const std::string text = std::string(kMaxQuotedCharacters, 'a') + "b";
  EXPECT_EQ(QuoteText(text), "'" + std::string(kMaxQuotedCharacters, 'a') + "...' (" +
                                 std::to_string(text.size()) + " characters)");
}

TEST(QuoteText, CutNeverSplitsAUtf8Sequence) {
  // "é" is two bytes; the cut would fall between them.
  const std::string text = std::string(kMaxQuotedCharacters - 1, 'a') + "\xC3\xA9" + "tail";
  EXPECT_EQ(QuoteText(text).substr(0, kMaxQuotedCharacters + 4),
            "'" + std::string(kMaxQuotedCharacters - 1, 'a') + "...'");
}

}  // namespace
