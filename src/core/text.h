#pragma once
// Text helpers. Texts are UTF-8; lengths and positions count characters (code points),
// so a Korean syllable counts as one character.
#include <string>
#include <string_view>
#include <vector>

namespace pomini::core {

// True for empty text or text of blanks (and other control characters) only.
bool fbEmpty(std::string_view text);

// The text without leading and trailing blanks and control characters.
std::string trimmed(std::string_view text);

// Number of characters of a UTF-8 text.
std::size_t charCount(std::string_view text);

// The trimmed text with pad put in front until it is n characters long (longer texts
// unchanged; a pad of no whole character leaves the trimmed text as it is).
std::string fsPadL(std::string_view text, int n, std::string_view pad);

// The last n characters (the whole text when shorter).
std::string fsStrR(std::string_view text, int n);

// The text without any character that occurs in chars.
std::string fsQuz(std::string_view text, std::string_view chars);

// Every occurrence of search, scanning left to right without overlap, replaced.
std::string fsStrReplace(std::string_view text, std::string_view search, std::string_view replace);

// The pieces between separators; a trailing separator gives a final empty piece.
std::vector<std::string> foStrCat(std::string_view text, std::string_view sep);

// Split at sep into list (cleared first).
void SeperateStr(std::string_view text, std::string_view sep, std::vector<std::string>& list);

// Piece number index (from 0) of the text split at sep, or empty when there are fewer.
std::string GetSeperateStrByIndex(std::string_view text, std::string_view sep, int index);

// True when any character is neither an ASCII letter nor a digit (Korean syllables,
// blanks and signs all count); IDs must be plain Latin letters and digits.
bool fbHanExists(std::string_view text);

// ASCII upper case (other characters unchanged).
std::string upperAscii(std::string_view text);

}  // namespace pomini::core
