// The settings file: Windows private-profile format in Shift-JIS.
//
//   [DB]
//   Data=C:\コルバ\作業所\本町ビル\Nippou.accdb
//
// Section and key names match without regard to letter case; values are
// trimmed of blanks, and a value in matching quotes loses the quotes.
#pragma once

#include <string>

namespace korva {

// Reads one key like the private-profile read with a 128-byte buffer: a value
// longer than 127 Shift-JIS bytes arrives cut to 127 bytes (one less when
// byte 127 would split a double-byte character). Returns false and leaves
// `value` unchanged when the file, section or key is missing or the value is
// empty.
[[nodiscard]] bool GetIniString(const std::string& section, const std::string& key,
                                const std::string& filePath, std::string& value);

// Sets one key, creating the section, key or file as needed. Every other
// line of the file is kept byte for byte; the file is replaced in one step,
// so a failure leaves the old file as it was. Fails (and records why) when the
// value holds a line break or a character Shift-JIS cannot hold.
[[nodiscard]] bool WriteIniString(const std::string& section, const std::string& key,
                                  const std::string& value, const std::string& filePath);

}  // namespace korva
