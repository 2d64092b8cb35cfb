// The settings file: Windows private-profile format in Shift-JIS.
//
//   [DB]
//   Data=C:\コルバ\作業所\本町ビル\Nippou.accdb
//
// Section and key names match without regard to letter case; values are
// trimmed of blanks, and a value in matching quotes loses the quotes.
#pragma once

#include <string>
#include <vector>

namespace korva {

// The longest value the reader keeps, in Shift-JIS bytes (a buffer of 128).
inline constexpr size_t kIniValueMax = 127;

// Reads one key like the private-profile read with a 128-byte buffer: a value
// longer than 127 Shift-JIS bytes arrives cut to 127 bytes (one less when
// byte 127 would split a double-byte character), and ends before its first
// NUL character. Returns false and leaves `value` unchanged when the file,
// section or key is missing or the value is empty.
[[nodiscard]] bool GetIniString(const std::string& section, const std::string& key,
                                const std::string& filePath, std::string& value);

// One key of the settings file and the value to write into it.
struct IniEntry {
  std::string section;
  std::string key;
  std::string value;
};

// Checks that a value can be written and read back whole: no line break or
// NUL, every character held by Shift-JIS, at most kIniValueMax bytes.
// Records why not (korva::Err(), a message naming the key) and returns false.
[[nodiscard]] bool CheckIniValue(const std::string& key, const std::string& value);

// Sets several keys in one replace of the file: all of them or none. Creates
// the sections, keys or the file as needed; every other line of the file is
// kept byte for byte. The new file is written beside the old one, synced and
// renamed over it, keeping the old file's permissions; a symbolic link is
// followed, so its target is replaced and the link stays. Fails (and records
// why) when a value fails CheckIniValue or the file cannot be written; the
// old file is then as it was.
[[nodiscard]] bool WriteIniStrings(const std::vector<IniEntry>& entries,
                                   const std::string& filePath);
// WriteIniStrings of one key.
[[nodiscard]] bool WriteIniString(const std::string& section, const std::string& key,
                                  const std::string& value, const std::string& filePath);

}  // namespace korva
