// A workbook's parts as one text, the input of the parts fuzz entry and the
// form of its seed corpus (tests/xlsx/corpus/parts):
//
//   --- [Content_Types].xml
//   <Types ...>...</Types>
//   --- xl/worksheets/sheet1.xml utf-16
//   <?xml version="1.0" encoding="UTF-16"?><worksheet>...</worksheet>
//
// Each part starts on a line "--- NAME"; its text runs to the newline before
// the next such line. " utf-16" after the name stores the part as UTF-16LE
// with a byte order mark (the text itself is written in UTF-8). Anything
// before the first part line is ignored, so every input reads as some list
// of parts.
#pragma once

#include <zip.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korva::test {

using PartList = std::vector<std::pair<std::string, std::string>>;

// UTF-8 text as UTF-16LE with a byte order mark; bytes that are not UTF-8
// become U+FFFD.
inline std::string Utf16le(std::string_view text) {
  std::string out = "\xFF\xFE";
  auto put = [&out](uint32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  };
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const size_t len = b < 0x80         ? 1
                       : (b >> 5) == 6  ? 2
                       : (b >> 4) == 14 ? 3
                       : (b >> 3) == 30 ? 4
                                        : 0;
    uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len > 0 && i + len <= text.size();
    for (size_t k = 1; ok && k < len; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      put(0xFFFD);
      ++i;
      continue;
    }
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp);
    }
  }
  return out;
}

inline PartList ParseParts(std::string_view in) {
  PartList parts;
  constexpr std::string_view kHead = "\n--- ";
  size_t at = in.starts_with(kHead.substr(1)) ? 0 : in.find(kHead);
  while (at != std::string_view::npos) {
    const size_t nameAt = at + (in[at] == '\n' ? kHead.size() : kHead.size() - 1);
    const size_t eol = in.find('\n', nameAt);
    std::string name(in.substr(nameAt, eol == std::string_view::npos ? in.npos : eol - nameAt));
    const size_t body = eol == std::string_view::npos ? in.size() : eol + 1;
    const size_t next = eol == std::string_view::npos ? in.npos : in.find(kHead, eol);
    std::string_view text = next == std::string_view::npos
                                ? in.substr(body)
                                : in.substr(body, next - std::min(next, body));
    if (name.ends_with(" utf-16")) {
      name.resize(name.size() - 7);
      parts.emplace_back(name, Utf16le(text));
    } else {
      parts.emplace_back(name, std::string(text));
    }
    at = next;
  }
  return parts;
}

inline std::string JoinParts(const PartList& parts) {
  std::string out;
  for (const auto& [name, text] : parts)
    out += (out.empty() ? "--- " : "\n--- ") + name + "\n" + text;
  return out;
}

// Writes a zip of the parts, stored uncompressed unless `deflate`; a name
// given twice keeps its first text. False when the file cannot be written.
inline bool ZipParts(const std::string& path, const PartList& parts, bool deflate = false) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) return false;
  for (const auto& [name, bytes] : parts) {
    zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    const zip_int64_t at = src ? zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (at < 0) {
      if (src) zip_source_free(src);
      continue;
    }
    if (!deflate) (void)zip_set_file_compression(z, static_cast<zip_uint64_t>(at), ZIP_CM_STORE, 0);
  }
  if (zip_close(z) == 0) return true;
  zip_discard(z);
  return false;
}

}  // namespace korva::test
