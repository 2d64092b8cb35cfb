/*
 * Strips blanks from the ends of UTF-8 text; the public trims differ only in which code points
 * count as blank and whether the front is trimmed. TrimBy removes one blank at a time as measured
 * by BlankAt. BlankAt decodes only well-formed one- to three-byte sequences, so a four-byte
 * character or a malformed byte stops the trim.
 */
#include "common/text_trim.h"

namespace korva {

namespace {

// Bytes of the blank that `text` starts (or, with `atEnd`, ends) with, 0
// when it has none of those `isBlank` accepts. `isBlank` gets the code
// point of a well-formed UTF-8 sequence of one to three bytes.
template <class IsBlank>
size_t BlankAt(std::string_view text, bool atEnd, IsBlank isBlank) {
  if (text.empty()) return 0;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  if (!atEnd) {
    const unsigned char lead = byte(0);
    if (lead < 0x80) return isBlank(lead) ? 1 : 0;
    // A continuation byte or a four-byte lead gives 0, so it is never blank.
    const size_t n = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
    if (n == 0 || text.size() < n) return 0;
    // Example: U+3000 is E3 80 80; 0xE3 & 0x0F is 3, and 3 << 12 is 0x3000.
    char32_t cp = lead & (n == 2 ? 0x1F : 0x0F);
    for (size_t i = 1; i < n; ++i) {
      if ((byte(i) & 0xC0) != 0x80) return 0;
      cp = (cp << 6) | (byte(i) & 0x3F);
    }
    return isBlank(cp) ? n : 0;
  }
  const size_t last = text.size() - 1;
  if (byte(last) < 0x80) return isBlank(byte(last)) ? 1 : 0;
  // Walks back to the last sequence's lead: for a text ending E3 80 80, n = 2 starts on a
  // continuation byte and is skipped.
  for (size_t n = 2; n <= 3 && n <= text.size(); ++n) {
    const std::string_view tail = text.substr(text.size() - n);
    if ((static_cast<unsigned char>(tail[0]) & 0xC0) == 0x80) continue;
    // The decoded length must reach the end exactly; a two-byte lead followed by two continuations
    // decodes as 2, not 3, so the result is 0.
    return BlankAt(tail, false, isBlank) == n ? n : 0;
  }
  return 0;
}

template <class IsBlank>
std::string_view TrimBy(std::string_view text, bool front, IsBlank isBlank) {
  while (front) {
    const size_t n = BlankAt(text, false, isBlank);
    if (n == 0) break;
    text.remove_prefix(n);
  }
  for (;;) {
    const size_t n = BlankAt(text, true, isBlank);
    if (n == 0) break;
    text.remove_suffix(n);
  }
  return text;
}

bool IsSpaceOrTab(char32_t c) {
  return c == U' ' || c == U'\t';
}

}  // namespace

std::string TrimAsciiSpaces(std::string_view text) {
  return std::string(TrimBy(text, true, [](char32_t c) { return c == U' '; }));
}

std::string TrimSpacesAndTabs(std::string_view text) {
  return std::string(TrimBy(text, true, IsSpaceOrTab));
}

std::string TrimTrailingSpacesAndTabs(std::string_view text) {
  return std::string(TrimBy(text, false, IsSpaceOrTab));
}

std::string TrimBlanksAndIdeographicSpace(std::string_view text) {
  return std::string(TrimBy(text, true, [](char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == 0x3000;
  }));
}

std::string TrimUnicodeSpaces(std::string_view text) {
  return std::string(TrimBy(text, true, [](char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
  }));
}

}  // namespace korva
