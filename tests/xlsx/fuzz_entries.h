// The workbook layer's two fuzz entries. Each is a libFuzzer entry of its
// own (fuzz_xlsx_reader, fuzz_xlsx_parts with KORVA_LIBFUZZER, where the
// source is compiled with KORVA_FUZZ_MAIN) and both run in the ordinary test
// test_xlsx_fuzz over the seed corpus and deterministic mutations of it.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "reports/xlsx/xml_memory.h"

namespace korva::fuzz {

// The bytes are a workbook file.
int WorkbookFile(const uint8_t* data, size_t size);
// The bytes are the workbook's parts as text (tests/xlsx/parts_text.h).
int WorkbookParts(const uint8_t* data, size_t size);

// In the libFuzzer build of an entry's source, the entry libFuzzer calls.
#ifdef KORVA_FUZZ_MAIN
#define KORVA_FUZZ_ENTRY(entry)                                             \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
    return entry(data, size);                                               \
  }
#else
#define KORVA_FUZZ_ENTRY(entry)
#endif

namespace detail {

inline std::filesystem::path FolderOfThisRun() {
  return std::filesystem::temp_directory_path() / ("korva-fuzz-" + std::to_string(getpid()));
}

inline void RemoveWorkFolder() {
  std::error_code ec;
  std::filesystem::remove_all(FolderOfThisRun(), ec);
}

}  // namespace detail

// The folder the entries write their files in: made on first use, removed
// when the process ends. Under AddressSanitizer the layer's trees take their
// memory straight from the system, so a tree used after it was freed is
// reported instead of reading a page the pool handed to the next tree.
inline const std::filesystem::path& WorkFolder() {
  static const std::filesystem::path dir = [] {
#if defined(__SANITIZE_ADDRESS__)
    xlsx::UsePlainMemory();
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    xlsx::UsePlainMemory();
#endif
#endif
    std::filesystem::create_directories(detail::FolderOfThisRun());
    std::atexit(detail::RemoveWorkFolder);
    return detail::FolderOfThisRun();
  }();
  return dir;
}

}  // namespace korva::fuzz
