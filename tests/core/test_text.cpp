/*
 * Tests the string helpers on UTF-8 text, where widths and cuts count characters rather than
 * bytes. The helpers cover blank checks, left padding, right cuts, character removal, replacement
 * and splitting, plus a check that flags any character other than a Latin letter or digit.
 */
#include <gtest/gtest.h>

#include "core/text.h"

using namespace pomini::core;

TEST(Text, BlankPadAndCut) {
    EXPECT_TRUE(fbEmpty(""));
    EXPECT_TRUE(fbEmpty(" \t "));
    EXPECT_FALSE(fbEmpty(" a "));
    // fsPadL trims the input before padding, so " 8 " becomes "08". Text already at or past the
    // width comes back unchanged.
    EXPECT_EQ(fsPadL(" 8 ", 2, "0"), "08");
    EXPECT_EQ(fsPadL("123", 2, "0"), "123");
    EXPECT_EQ(fsPadL("현장", 4, "*"), "**현장");  // Korean syllables count one each
    // A pad of continuation bytes only adds no character; it used to loop for ever.
    EXPECT_EQ(fsPadL(" 8 ", 3, "\x80\xbf"), "8");
    // fsStrR keeps the last n characters, so four from "근로자123" gives "자123"; a shorter text is
    // returned whole.
    EXPECT_EQ(fsStrR("근로자123", 4), "자123");
    EXPECT_EQ(fsStrR("ab", 5), "ab");
    EXPECT_EQ(fsQuz("010-1234.5678", "-."), "01012345678");
    EXPECT_EQ(fsQuz("가나다", "나"), "가다");
}

TEST(Text, ReplaceAndSplit) {
    // Replacement is non-overlapping from the left, so "aaaa" becomes "bb". An empty search text
    // leaves the input unchanged.
    EXPECT_EQ(fsStrReplace("aaaa", "aa", "b"), "bb");
    EXPECT_EQ(fsStrReplace("O'Neil", "'", "''"), "O''Neil");
    EXPECT_EQ(fsStrReplace("abc", "", "x"), "abc");
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a;b;c", {"a", "b", "c"}},
        {"a;b;", {"a", "b", ""}},
        {"abc", {"abc"}},
        {";", {"", ""}},
    };
    // A trailing delimiter yields a final empty piece, and a lone delimiter yields two.
    for (const auto& c : cases) EXPECT_EQ(foStrCat(c.text, ";"), c.pieces) << c.text;
    // The index is zero-based, and an index past the last piece gives "".
    EXPECT_EQ(GetSeperateStrByIndex("wdupr;wdwor1", ";", 1), "wdwor1");
    EXPECT_EQ(GetSeperateStrByIndex("wdupr;wdwor1", ";", 2), "");
}

TEST(Text, HanExistsRefusesAnythingButLatinAndDigits) {
    // fbHanExists is true when any character is not a Latin letter or digit, including a space or
    // hyphen, and false for empty text.
    EXPECT_FALSE(fbHanExists("Admin01"));
    EXPECT_TRUE(fbHanExists("관리자"));
    EXPECT_TRUE(fbHanExists("ad min"));
    EXPECT_TRUE(fbHanExists("ad-min"));
    EXPECT_FALSE(fbHanExists(""));
}
