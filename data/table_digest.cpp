/*
 * Computes content digests of a site's tables, so that two copies can be compared row for row
 * whatever their storage layout. CanonicalValue turns each value into typed, length-prefixed text,
 * and each row becomes its columns sorted by name. The rows go in a fixed order into a
 * self-contained SHA-256 (Sha256), whose hex result is stored in a TableDigest together with the
 * row count. DigestOf walks a table list, skips absent tables, and sends the change history down a
 * separate path that drops its ID and sorts rows by text. DigestSite merges both files' history
 * rows into one digest.
 */
#include "data/table_digest.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "data/engine/database.h"
#include "data/engine/names.h"
#include "data/pg_schema.h"
#include "data/schema.h"

namespace korva {

namespace {

constexpr std::array<uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint32_t Rotr(uint32_t x, int n) {
  // Callers only pass n from 2 to 25, so neither shift reaches 32.
  return (x >> n) | (x << (32 - n));
}

std::string Hex(const uint8_t* p, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  s.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    // The high nibble comes first, so byte 0x3c becomes "3c".
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

std::string CurrencyText(engine::Currency c) {
  const int64_t raw = c.Raw();
  // The magnitude as unsigned, so the smallest value does not overflow.
  const uint64_t m = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  // Raw counts ten-thousandths, and the fraction is left-padded to four digits. For example, 12345
  // gives "1.2345" and -5 gives "-0.0005".
  std::string frac = std::to_string(m % 10000);
  frac.insert(0, 4 - frac.size(), '0');
  return (raw < 0 ? "-" : "") + std::to_string(m / 10000) + "." + frac;
}

// The column that orders the rows, read first under this alias.
constexpr const char* kOrderAlias = "順序__";
// Page size for tables without a key; a page shorter than this ends the loop.
constexpr size_t kPageRows = 1000;

bool HasColumn(const std::vector<std::string>& names, const std::string& column) {
  return std::find(names.begin(), names.end(), column) != names.end();
}

// Reads one table in key order, page by page, and digests its rows.
bool DigestTable(engine::Database& db, const TableDef& t, TableDigest& d) {
  using engine::QuoteName;
  using engine::Value;
  // Starts from the table name with zero rows and no hash.
  d = TableDigest{t.name, 0, {}};
  const std::vector<std::string> names = db.FieldNames(t.name);
  // A table with a key is read whole in key order (the settings rows, the
  // masters and the covers: small tables). One without a key is read page by
  // page in the order its rows were added: the server keeps it in rid, the
  // embedded file in its rowid.
  const bool paged = t.primaryKey.empty();
  const std::string orderSql =
      HasColumn(names, kPgRowIdColumn) ? QuoteName(kPgRowIdColumn) : std::string("rowid");

  Sha256 sha;
  std::vector<int> columns;  // indexes of the row's values, sorted by name
  Value last;
  engine::RecordsetOptions options;
  // The alias is read as Long, so `last` carries a number into the next page's WHERE clause.
  options.kinds[kOrderAlias] = Value::Kind::Long;
  for (;;) {
    engine::Recordset rs;
    std::string sql;
    std::vector<Value> params;
    if (paged) {
      sql =
          "SELECT " + orderSql + " AS " + QuoteName(kOrderAlias) + ", * FROM " + QuoteName(t.name);
      // The first page has no lower bound. Each later page continues strictly after the last order
      // value read; with 1000 rows per page, the second query asks for values above the 1000th
      // row's.
      if (!last.IsNull()) {
        sql += " WHERE " + orderSql + " > ?";
        params.push_back(last);
      }
      sql += " ORDER BY " + orderSql + " LIMIT " + std::to_string(kPageRows);
    } else {
      sql = "SELECT * FROM " + QuoteName(t.name) + " ORDER BY " + QuotedNames(t.primaryKey);
    }
    if (!db.OpenRecordset(rs, sql, params, options)) return false;
    // Columns are chosen once, from the first page. In paged mode index 0 is the alias and is
    // skipped, and the server row id is left out so that it never enters the digest.
    if (columns.empty()) {
      for (int i = paged ? 1 : 0; i < rs.FieldCount(); ++i)
        if (rs.FieldName(i) != kPgRowIdColumn) columns.push_back(i);
      // Sorting by name makes the digest independent of the column order each file returns.
      std::sort(columns.begin(), columns.end(),
                [&rs](int a, int b) { return rs.FieldName(a) < rs.FieldName(b); });
    }
    size_t read = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++read) {
      std::string row;
      for (int i : columns) {
        const std::string& name = rs.FieldName(i);
        // Each name carries its length, so separators inside a name cannot shift the split. For
        // example, column ID holding Long 5 gives "2:ID=L5;".
        row += std::to_string(name.size()) + ":" + name + "=" + CanonicalValue(rs.Field(i)) + ";";
      }
      sha.Update(row + "\n");
      ++d.rows;
      if (paged) last = rs.Field(0);
    }
    // A keyed table takes one query. A paged table stops on a short page, so a table of exactly
    // 2000 rows costs a third, empty query.
    if (!paged || read < kPageRows) break;
  }
  d.sha256 = sha.FinalHex();
  return true;
}

// The change history's rows as canonical texts without their ID: a file
// site keeps the master tables' history in the master file, a server site
// all of it in one table, so its numbers differ between the two while its
// rows are the same.
bool HistoryRows(engine::Database& db, std::vector<std::string>& rows) {
  // A missing history table adds no rows and is not an error.
  if (!db.TableExists(kHistoryTable)) return true;
  engine::Recordset rs;
  if (!db.OpenRecordset(rs, "SELECT * FROM " + engine::QuoteName(kHistoryTable))) return false;
  std::vector<int> columns;
  // ID is dropped because its numbers differ between a file site and a server site.
  for (int i = 0; i < rs.FieldCount(); ++i)
    if (rs.FieldName(i) != "ID") columns.push_back(i);
  std::sort(columns.begin(), columns.end(),
            [&rs](int a, int b) { return rs.FieldName(a) < rs.FieldName(b); });
  for (; !rs.Eof(); rs.MoveNext()) {
    std::string row;
    for (int i : columns) {
      const std::string& name = rs.FieldName(i);
      row += std::to_string(name.size()) + ":" + name + "=" + CanonicalValue(rs.Field(i)) + ";";
    }
    rows.push_back(std::move(row));
  }
  return true;
}

// The history's digest: its rows sorted by their text.
TableDigest HistoryDigest(std::vector<std::string>& rows) {
  // Sorting by text makes the result independent of read order and of which file each row came
  // from.
  std::sort(rows.begin(), rows.end());
  Sha256 sha;
  for (const std::string& row : rows)
    sha.Update(row + "\n");
  return TableDigest{kHistoryTable, static_cast<int64_t>(rows.size()), sha.FinalHex()};
}

bool DigestOf(engine::Database& db, const std::vector<TableDef>& tables,
              std::vector<TableDigest>& out) {
  for (const TableDef& t : tables) {
    // A missing table is skipped, not digested as empty, so it leaves no entry in `out`.
    if (!db.TableExists(t.name)) continue;
    TableDigest d;
    if (t.name == kHistoryTable) {
      std::vector<std::string> rows;
      if (!HistoryRows(db, rows)) return false;
      out.push_back(HistoryDigest(rows));
      continue;
    }
    if (!DigestTable(db, t, d)) return false;
    out.push_back(std::move(d));
  }
  return true;
}

}  // namespace

Sha256::Sha256()
    : h_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

// Reads the 64-byte block as 16 big-endian words and expands them to 64. It then runs 64 rounds
// and adds the result into the running state h_.
void Sha256::Block(const uint8_t* p) {
  std::array<uint32_t, 64> w;
  for (int i = 0; i < 16; ++i)
    w[i] = uint32_t{p[4 * i]} << 24 | uint32_t{p[4 * i + 1]} << 16 | uint32_t{p[4 * i + 2]} << 8 |
           uint32_t{p[4 * i + 3]};
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  auto [a, b, c, d, e, f, g, h] = h_;
  for (int i = 0; i < 64; ++i) {
    const uint32_t t1 =
        h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  const std::array<uint32_t, 8> add = {a, b, c, d, e, f, g, h};
  for (int i = 0; i < 8; ++i)
    h_[i] += add[i];
}

void Sha256::Update(std::string_view bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t n = bytes.size();
  // The total length is counted before buffering; Final writes it into the padding.
  bytes_ += n;
  while (n > 0) {
    const size_t take = std::min(n, buf_.size() - used_);
    std::memcpy(buf_.data() + used_, p, take);
    used_ += take;
    p += take;
    n -= take;
    // A full 64-byte buffer is compressed at once; a partial tail waits in buf_ for the next
    // Update or Final.
    if (used_ == buf_.size()) {
      Block(buf_.data());
      used_ = 0;
    }
  }
}

// Final changes buf_ and h_, so each object yields its digest once.
std::array<uint8_t, 32> Sha256::Final() {
  const uint64_t bits = bytes_ * 8;
  // Padding is a 0x80 byte, then zeros, then the bit length in the last 8 bytes. With 60 bytes
  // buffered, the 0x80 makes 61 (more than 56), so the length cannot fit and an extra block is
  // compressed first.
  buf_[used_++] = 0x80;
  if (used_ > 56) {
    std::fill(buf_.begin() + used_, buf_.end(), 0);
    Block(buf_.data());
    used_ = 0;
  }
  std::fill(buf_.begin() + used_, buf_.begin() + 56, 0);
  for (int i = 0; i < 8; ++i)
    buf_[56 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  Block(buf_.data());
  std::array<uint8_t, 32> out;
  // Each state word is output big-endian, giving 32 bytes in all.
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 4; ++k)
      out[4 * i + k] = static_cast<uint8_t>(h_[i] >> (24 - 8 * k));
  return out;
}

std::string Sha256::FinalHex() {
  const auto d = Final();
  return Hex(d.data(), d.size());
}

std::string Sha256Hex(std::string_view bytes) {
  Sha256 s;
  s.Update(bytes);
  return s.FinalHex();
}

// Each kind has its own prefix letter, so Long 5 ("L5") and Text "5" ("T1:5") never match. Text
// and bytes also carry their length.
std::string CanonicalValue(const engine::Value& v) {
  using K = engine::Value::Kind;
  switch (v.kind()) {
    case K::Null:
      return "N";
    case K::Long:
      return "L" + std::to_string(v.AsLong());
    case K::Currency:
      return "C" + CurrencyText(v.AsCurrency());
    case K::Real: {
      char buf[64];
      // to_chars without a format gives the shortest text that reads back as the same double.
      auto r = std::to_chars(buf, buf + sizeof buf, v.AsReal());
      return "R" + std::string(buf, r.ptr);
    }
    case K::Text: {
      const std::string t = v.AsText();
      return "T" + std::to_string(t.size()) + ":" + t;
    }
    case K::Date:
      return "D" + v.AsDate()->ToIso();
    case K::Bytes: {
      const auto& b = v.AsBytes();
      return "B" + std::to_string(b.size()) + ":" + Hex(b.data(), b.size());
    }
  }
  // Reached only for a kind outside the switch, which is then treated like Null.
  return "N";
}

bool DigestTables(engine::Database& db, std::vector<TableDigest>& out) {
  out.clear();
  return DigestOf(db, SiteTables(), out);
}

bool DigestSite(engine::Database& data, engine::Database& master, std::vector<TableDigest>& out) {
  out.clear();
  if (!DigestOf(data, DataTables(), out) || !DigestOf(master, MasterTables(), out)) return false;
  // With a single database or one shared session, DigestOf has already digested the history table
  // whole.
  if (&master == &data || master.SharesSession(data)) return true;
  // The site's history is both files' together.
  std::vector<std::string> rows;
  if (!HistoryRows(data, rows) || !HistoryRows(master, rows)) return false;
  // Neither file had history rows and the data file has no history table, so the list stays as
  // DigestOf built it.
  if (rows.empty() && !data.TableExists(kHistoryTable)) return true;
  // Each history entry DigestOf added (one per file that has the table) becomes the combined
  // digest.
  for (TableDigest& d : out)
    if (d.table == kHistoryTable) d = HistoryDigest(rows);
  return true;
}

bool DigestFile(const std::string& path, std::vector<TableDigest>& out) {
  out.clear();
  engine::Database db;
  if (!db.Open(path, true)) return false;
  return DigestTables(db, out);
}

std::string DigestLine(const TableDigest& d) {
  // Tab-separated name, row count and hex digest, one line per table.
  return d.table + "\t" + std::to_string(d.rows) + "\t" + d.sha256;
}

}  // namespace korva
