// The zip container of a workbook, read from and written to memory: the
// central directory of an archive, its entries inflated with libdeflate,
// and new archives that take entries either deflated afresh or copied still
// compressed from the archive they were read from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korva::xlsx {

struct ZipEntry {
  std::string name;
  uint16_t method = 0;  // 0 stored, 8 deflated
  uint16_t time = 0;    // MS-DOS time and date of the entry
  uint16_t date = 0;
  uint32_t crc = 0;
  uint64_t compressedSize = 0;
  uint64_t size = 0;
  uint64_t dataOffset = 0;  // where the entry's (compressed) data starts
};

// The entries of the archive `file`, in the order of its central
// directory. False when it is not a well-formed single-disk archive, an
// entry is encrypted or compressed other than stored/deflated, its data
// lies outside the file, or there are more than `maxEntries` entries
// (`tooMany` is then set).
[[nodiscard]] bool ReadZipDirectory(std::string_view file, size_t maxEntries,
                                    std::vector<ZipEntry>& entries, bool& tooMany);

// The uncompressed bytes of an entry; false when they do not inflate to
// exactly the recorded size and checksum.
[[nodiscard]] bool InflateEntry(std::string_view file, const ZipEntry& entry, std::string& out);

// An archive built in memory, entry by entry.
class ZipWriter {
 public:
  // Deflates `bytes` at the fastest level (stored when that is no smaller).
  [[nodiscard]] bool Add(const std::string& name, std::string_view bytes);
  // Copies an entry of `file` as it is, still compressed.
  [[nodiscard]] bool AddCompressed(const std::string& name, const ZipEntry& entry,
                                   std::string_view file);
  // The finished archive (central directory appended); empty when it grew
  // beyond what a plain (non-zip64) archive can hold.
  std::string Finish();

 private:
  struct Written {
    std::string name;
    uint16_t method, time, date;
    uint32_t crc, compressedSize, size, offset;
  };
  bool Append(const std::string& name, uint16_t method, uint16_t time, uint16_t date, uint32_t crc,
              uint64_t size, std::string_view data);
  std::string out_;
  std::vector<Written> written_;
  uint16_t time_ = 0, date_ = 0;
  bool stamped_ = false;
};

}  // namespace korva::xlsx
