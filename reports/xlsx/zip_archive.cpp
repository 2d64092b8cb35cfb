/*
 * Reads and writes ZIP archives held whole in memory. ReadZipDirectory locates the end record,
 * following its zip64 form where needed, and checks each central header against its local header
 * before returning entries with their data offsets. InflateEntry unpacks one entry and verifies
 * its CRC. ZipWriter builds a new archive in one buffer: each Add or AddCompressed writes a local
 * header with its data and remembers the entry, and Finish appends the central directory and end
 * record. Writing has no zip64 form, so every size and offset must stay below 0xFFFFFFFF and
 * entries below 0xFFFF.
 */
#include "reports/xlsx/zip_archive.h"

#include <libdeflate.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <memory>

namespace korva::xlsx {

namespace {

constexpr uint32_t kLocalSig = 0x04034b50;
constexpr uint32_t kCentralSig = 0x02014b50;
constexpr uint32_t kEndSig = 0x06054b50;
constexpr uint32_t kEnd64Sig = 0x06064b50;
constexpr uint32_t kEnd64LocatorSig = 0x07064b50;
constexpr size_t kLocalSize = 30, kCentralSize = 46, kEndSize = 22;
constexpr size_t kEnd64Size = 56, kEnd64LocatorSize = 20;
constexpr uint16_t kFlagEncrypted = 1, kFlagUtf8 = 1 << 11;
constexpr uint16_t kStored = 0, kDeflated = 8;
constexpr uint32_t kMax32 = 0xFFFFFFFF;

// All ZIP fields are little-endian, so the low byte comes first.
uint16_t Get16(std::string_view s, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) |
                               static_cast<unsigned char>(s[at + 1]) << 8);
}

uint32_t Get32(std::string_view s, size_t at) {
  return static_cast<uint32_t>(Get16(s, at)) | static_cast<uint32_t>(Get16(s, at + 2)) << 16;
}

uint64_t Get64(std::string_view s, size_t at) {
  return static_cast<uint64_t>(Get32(s, at)) | static_cast<uint64_t>(Get32(s, at + 4)) << 32;
}

void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}

void Put32(std::string& s, uint32_t v) {
  Put16(s, static_cast<uint16_t>(v & 0xFFFF));
  Put16(s, static_cast<uint16_t>(v >> 16));
}

// True when [at, at + n) lies inside a buffer of `size` bytes.
bool Inside(uint64_t at, uint64_t n, uint64_t size) {
  // The check is written so that `at + n` is never formed and cannot overflow.
  return at <= size && n <= size - at;
}

struct Directory {
  // `end` is where the end record, or the zip64 record, starts, and the central directory must lie
  // before it.
  uint64_t count = 0, size = 0, offset = 0, end = 0;
};

// The end of central directory record (and its zip64 form when the plain
// one points to it), searched for backwards over the archive comment.
bool FindDirectory(std::string_view f, Directory& dir) {
  if (f.size() < kEndSize) return false;
  // The archive comment is at most 0xFFFF bytes, so the end record cannot start earlier than this.
  const size_t lowest = f.size() > kEndSize + 0xFFFF ? f.size() - kEndSize - 0xFFFF : 0;
  for (size_t at = f.size() - kEndSize;; --at) {
    // A signature found inside a comment is accepted only if the comment length it claims still
    // fits within the file.
    if (Get32(f, at) == kEndSig && at + kEndSize + Get16(f, at + 20) <= f.size()) {
      if (Get16(f, at + 4) != 0 || Get16(f, at + 6) != 0 || Get16(f, at + 8) != Get16(f, at + 10))
        return false;  // archives split over several disks
      dir = {Get16(f, at + 10), Get32(f, at + 12), Get32(f, at + 16), at};
      // Any field holding its largest value means the real value is in the zip64 record.
      const bool wide = dir.count == 0xFFFF || dir.size == kMax32 || dir.offset == kMax32;
      if (!wide) return true;
      // The zip64 locator sits right before the plain end record, and at offset 8 it holds the
      // zip64 record's position.
      if (at < kEnd64LocatorSize || Get32(f, at - kEnd64LocatorSize) != kEnd64LocatorSig)
        return false;
      const uint64_t rec = Get64(f, at - kEnd64LocatorSize + 8);
      // The zip64 record must end before the locator, name disk 0 both as its own disk and as the
      // directory's start, and count the same entries on this disk as in total.
      if (!Inside(rec, kEnd64Size, at - kEnd64LocatorSize) || Get32(f, rec) != kEnd64Sig ||
          Get32(f, rec + 16) != 0 || Get32(f, rec + 20) != 0 ||
          Get64(f, rec + 24) != Get64(f, rec + 32))
        return false;
      dir = {Get64(f, rec + 32), Get64(f, rec + 40), Get64(f, rec + 48), rec};
      return true;
    }
    if (at == lowest) return false;
  }
}

// The zip64 extra field of a central header: the 64-bit values of the
// fields that hold 0xFFFFFFFF, in their fixed order.
bool ReadWideFields(std::string_view extra, ZipEntry& e, uint64_t& localOffset) {
  for (size_t p = 0; p + 4 <= extra.size();) {
    const uint16_t id = Get16(extra, p), len = Get16(extra, p + 2);
    if (p + 4 + len > extra.size()) return false;
    if (id == 0x0001) {
      std::string_view field = extra.substr(p + 4, len);
      size_t q = 0;
      // The zip64 field lists only the saturated values, in this fixed order, with 8 bytes each.
      for (uint64_t* v : {&e.size, &e.compressedSize, &localOffset}) {
        if (*v != kMax32) continue;
        if (q + 8 > field.size()) return false;
        *v = Get64(field, q);
        q += 8;
      }
      return true;
    }
    p += 4 + len;
  }
  // With no zip64 field, the entry is rejected if any value still says it needs one.
  return e.size != kMax32 && e.compressedSize != kMax32 && localOffset != kMax32;
}

struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// One of each per thread, made on first use: allocating them costs more
// than a small part takes to compress.
libdeflate_decompressor* Decompressor() {
  // The allocation can fail and yield null; InflateEntry checks for that.
  thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> d(
      libdeflate_alloc_decompressor());
  return d.get();
}

libdeflate_compressor* Compressor() {
  // Level 1 is libdeflate's fastest compression.
  thread_local std::unique_ptr<libdeflate_compressor, CompressorFree> c(
      libdeflate_alloc_compressor(1));
  return c.get();
}

}  // namespace

bool ReadZipDirectory(std::string_view f, size_t maxEntries, std::vector<ZipEntry>& entries,
                      bool& tooMany) {
  entries.clear();
  // `tooMany` is set only when the archive parses but holds more than `maxEntries` entries, so
  // callers can tell that refusal from a damaged archive.
  tooMany = false;
  Directory dir;
  // An archive with no entries is refused like a malformed one.
  if (!FindDirectory(f, dir) || dir.count == 0 || !Inside(dir.offset, dir.size, dir.end))
    return false;
  if (dir.count > maxEntries) {
    tooMany = true;
    return false;
  }
  entries.reserve(dir.count);
  const uint64_t dirEnd = dir.offset + dir.size;
  uint64_t p = dir.offset;
  for (uint64_t i = 0; i < dir.count; ++i) {
    if (!Inside(p, kCentralSize, dirEnd) || Get32(f, p) != kCentralSig) return false;
    const uint16_t flags = Get16(f, p + 8);
    const size_t nameLen = Get16(f, p + 28), extraLen = Get16(f, p + 30),
                 commentLen = Get16(f, p + 32);
    // The name, extra field and comment must all end inside the directory before any of them is
    // read.
    if (!Inside(p + kCentralSize, nameLen + extraLen + commentLen, dirEnd)) return false;
    ZipEntry e;
    e.method = Get16(f, p + 10);
    e.time = Get16(f, p + 12);
    e.date = Get16(f, p + 14);
    e.crc = Get32(f, p + 16);
    e.compressedSize = Get32(f, p + 20);
    e.size = Get32(f, p + 24);
    uint64_t local = Get32(f, p + 42);
    e.name = std::string(f.substr(p + kCentralSize, nameLen));
    if (!ReadWideFields(f.substr(p + kCentralSize + nameLen, extraLen), e, local)) return false;
    // Only unencrypted entries that are stored or deflated are accepted. A stored entry must
    // report equal sizes.
    if ((flags & kFlagEncrypted) || (e.method != kStored && e.method != kDeflated) ||
        (e.method == kStored && e.compressedSize != e.size))
      return false;
    // The local header must name the same entry; its data ends before the
    // central directory starts.
    if (!Inside(local, kLocalSize, dir.offset) || Get32(f, local) != kLocalSig ||
        Get16(f, local + 26) != nameLen || f.substr(local + kLocalSize, nameLen) != e.name)
      return false;
    // The data follows the local header's own name and extra field, whose length may differ from
    // the central header's.
    e.dataOffset = local + kLocalSize + nameLen + Get16(f, local + 28);
    if (!Inside(e.dataOffset, e.compressedSize, dir.offset)) return false;
    entries.push_back(std::move(e));
    p += kCentralSize + nameLen + extraLen + commentLen;
  }
  return true;
}

bool InflateEntry(std::string_view f, const ZipEntry& e, std::string& out) {
  // Sizes above half the address space are refused before `out` is resized to them.
  if (!Inside(e.dataOffset, e.compressedSize, f.size()) ||
      e.size > std::numeric_limits<size_t>::max() / 2)
    return false;
  const std::string_view data = f.substr(e.dataOffset, e.compressedSize);
  out.resize(e.size);
  if (e.method == kStored) {
    if (data.size() != e.size) return false;
    out.assign(data);
  } else {
    auto* d = Decompressor();
    // With no actual-size pointer, libdeflate succeeds only if the data inflates to exactly e.size
    // bytes.
    if (!d || libdeflate_deflate_decompress(d, data.data(), data.size(), out.data(), out.size(),
                                            nullptr) != LIBDEFLATE_SUCCESS)
      return false;
  }
  return libdeflate_crc32(0, out.data(), out.size()) == e.crc;
}

bool ZipWriter::Append(const std::string& name, uint16_t method, uint16_t time, uint16_t date,
                       uint32_t crc, uint64_t size, std::string_view data) {
  // A value of 0xFFFFFFFF, or a count of 0xFFFF, would signal zip64, which this writer never
  // emits, so such entries are refused before anything is written.
  if (name.size() > 0xFFFF || size >= kMax32 || data.size() >= kMax32 || out_.size() >= kMax32 ||
      written_.size() >= 0xFFFF)
    return false;
  // The entry is remembered with its offset before its local header is written, so Finish can
  // point the central header at it.
  written_.push_back({name, method, time, date, crc, static_cast<uint32_t>(data.size()),
                      static_cast<uint32_t>(size), static_cast<uint32_t>(out_.size())});
  // Bit 11 marks the name as UTF-8 whenever it holds any byte of 0x80 or above.
  const bool utf8 = std::any_of(name.begin(), name.end(),
                                [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  out_.reserve(out_.size() + kLocalSize + name.size() + data.size());
  Put32(out_, kLocalSig);
  Put16(out_, 20);
  Put16(out_, utf8 ? kFlagUtf8 : 0);
  Put16(out_, method);
  Put16(out_, time);
  Put16(out_, date);
  Put32(out_, crc);
  Put32(out_, static_cast<uint32_t>(data.size()));
  Put32(out_, static_cast<uint32_t>(size));
  Put16(out_, static_cast<uint16_t>(name.size()));
  Put16(out_, 0);
  out_ += name;
  out_ += data;
  return true;
}

bool ZipWriter::Add(const std::string& name, std::string_view bytes) {
  // The clock is read on the first Add, so every entry of the archive carries the same time.
  if (!stamped_) {
    stamped_ = true;
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    if (localtime_r(&now, &t) && t.tm_year >= 80) {
      // The time is packed in MS-DOS form with seconds halved. For example, 14:30:46 gives 14<<11
      // | 30<<5 | 23 = 29655. A year before 1980 (tm_year 80) cannot be encoded.
      time_ = static_cast<uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
      date_ = static_cast<uint16_t>((t.tm_year - 80) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
    } else {
      date_ = 1 << 5 | 1;  // 1980-01-01
    }
  }
  const uint32_t crc = libdeflate_crc32(0, bytes.data(), bytes.size());
  auto* c = Compressor();
  // Kept for the thread's next part, like the compressor.
  thread_local std::string scratch;
  size_t packed = 0;
  if (c && !bytes.empty()) {
    scratch.resize(libdeflate_deflate_compress_bound(c, bytes.size()));
    packed =
        libdeflate_deflate_compress(c, bytes.data(), bytes.size(), scratch.data(), scratch.size());
  }
  // Empty input, a failed compression, or a result no smaller than the input is written stored.
  if (packed == 0 || packed >= bytes.size())
    return Append(name, kStored, time_, date_, crc, bytes.size(), bytes);
  return Append(name, kDeflated, time_, date_, crc, bytes.size(),
                std::string_view(scratch.data(), packed));
}

bool ZipWriter::AddCompressed(const std::string& name, const ZipEntry& e, std::string_view f) {
  // The entry's compressed bytes are copied unchanged with their method, time and CRC, so nothing
  // is inflated or recompressed.
  if (!Inside(e.dataOffset, e.compressedSize, f.size())) return false;
  return Append(name, e.method, e.time, e.date, e.crc, e.size,
                f.substr(e.dataOffset, e.compressedSize));
}

std::string ZipWriter::Finish() {
  const uint64_t dirOffset = out_.size();
  for (const auto& w : written_) {
    const bool utf8 = std::any_of(w.name.begin(), w.name.end(),
                                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    Put32(out_, kCentralSig);
    Put16(out_, 20);  // made by: MS-DOS attributes, version 2.0
    Put16(out_, 20);
    Put16(out_, utf8 ? kFlagUtf8 : 0);
    Put16(out_, w.method);
    Put16(out_, w.time);
    Put16(out_, w.date);
    Put32(out_, w.crc);
    Put32(out_, w.compressedSize);
    Put32(out_, w.size);
    Put16(out_, static_cast<uint16_t>(w.name.size()));
    Put16(out_, 0);  // extra
    Put16(out_, 0);  // comment
    Put16(out_, 0);  // disk
    Put16(out_, 0);  // internal attributes
    Put32(out_, 0);  // external attributes
    Put32(out_, w.offset);
    out_ += w.name;
  }
  const uint64_t dirSize = out_.size() - dirOffset;
  // The end record has only 32-bit fields, so a directory starting or sized beyond them cannot be
  // described and the result is empty.
  if (dirOffset >= kMax32 || dirSize >= kMax32) return {};
  Put32(out_, kEndSig);
  Put16(out_, 0);
  Put16(out_, 0);
  // The two counts are the entries on this disk and in total, which are the same for a single-disk
  // archive.
  Put16(out_, static_cast<uint16_t>(written_.size()));
  Put16(out_, static_cast<uint16_t>(written_.size()));
  Put32(out_, static_cast<uint32_t>(dirSize));
  Put32(out_, static_cast<uint32_t>(dirOffset));
  Put16(out_, 0);
  written_.clear();
  // The buffer is handed out by move, and the entry list has been emptied first.
  return std::move(out_);
}

}  // namespace korva::xlsx
