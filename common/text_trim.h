// Trimming texts, each function named by the blanks it strips. Screens,
// reports and files each strip their own set, and the stored values depend
// on it: pick the function whose set the caller has always stripped.
// Texts are UTF-8; other bytes stay as they are.
#pragma once

#include <string>
#include <string_view>

namespace korva {

// The ASCII space (0x20) at both ends.
std::string TrimAsciiSpaces(std::string_view text);

// Spaces and tabs at both ends.
std::string TrimSpacesAndTabs(std::string_view text);

// Spaces and tabs at the end only.
std::string TrimTrailingSpacesAndTabs(std::string_view text);

// Spaces, tabs, CR and LF, and the ideographic space U+3000 (the full-width
// blank of Japanese input) at both ends.
std::string TrimBlanksAndIdeographicSpace(std::string_view text);

// Every Unicode space at both ends: the ASCII blanks tab to CR and space,
// U+0085, the no-break space U+00A0 and every space and line or paragraph
// separator (U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F and
// the ideographic space U+3000), as the screens' text boxes strip them.
std::string TrimUnicodeSpaces(std::string_view text);

}  // namespace korva
