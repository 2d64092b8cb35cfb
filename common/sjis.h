// Shift-JIS (code page 932) conversions. Texts inside the program are UTF-8;
// the settings file and every fixed-width measure on printed sheets use
// Shift-JIS bytes (a full-width character counts 2, a half-width one 1).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korva {

// UTF-8 to Shift-JIS. A character Shift-JIS cannot hold becomes "?", as the
// Windows conversion does; `lossless` (when given) reports whether that
// happened.
std::string ToSjis(std::string_view utf8, bool* lossless = nullptr);
// Shift-JIS to UTF-8. Bytes that are not Shift-JIS become "?".
std::string FromSjis(std::string_view sjis);
// Length of the text in Shift-JIS bytes.
size_t SjisLen(std::string_view utf8);
// True for the first byte of a double-byte Shift-JIS character.
bool IsSjisLeadByte(unsigned char c);
// The first `count` bytes of Shift-JIS text, shortened by one byte when the
// last of them would be the first half of a double-byte character.
std::string_view SjisPrefix(std::string_view sjis, size_t count);
// Equality of UTF-8 texts with the ASCII letters folded (names in the
// settings file, folder names); other characters compare exactly.
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace korva
