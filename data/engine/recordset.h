// A recordset: the rows of a query or a whole table, positioned on its first
// row, navigable forward and back to the first row, with fields addressed by
// column name or alias. Updatable recordsets write edited rows back.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/engine/value.h"

namespace korva::engine {

class Database;
namespace pg {
class Backend;
}

class Recordset {
 public:
  Recordset() = default;
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;
  Recordset(Recordset&&) = default;
  Recordset& operator=(Recordset&&) = default;

  bool IsOpen() const { return open_; }
  bool Eof() const { return !open_ || pos_ >= rows_.size(); }
  void MoveNext() {
    if (pos_ < rows_.size()) ++pos_;
  }
  void MoveFirst() { pos_ = 0; }
  size_t RecordCount() const { return rows_.size(); }
  size_t Position() const { return pos_; }

  // Moves to the first row whose columns equal the given values. Sets the
  // no-match flag and leaves the position unchanged when no row matches.
  bool FindFirst(const std::vector<std::pair<std::string, Value>>& equal);
  bool FindFirst(const std::function<bool(const Recordset&)>& pred);
  bool NoMatch() const { return noMatch_; }
  // Table recordsets: moves to the first row whose primary key equals the
  // values (the "=" seek on the key index).
  bool Seek(const std::vector<Value>& key);

  int FieldCount() const { return static_cast<int>(names_.size()); }
  const std::string& FieldName(int i) const { return names_.at(i); }
  int FieldIndex(const std::string& name) const;  // -1 when unknown
  bool HasField(const std::string& name) const { return FieldIndex(name) >= 0; }
  // Field value of the current row (or of the edit buffer while editing).
  // Null past the end and on a closed recordset (whose failure to open is
  // left as recorded). A name an open recordset does not hold (or an index
  // out of range) reads as Null and records the failure (SQLite's SQLITE_ERROR,
  // "項目がありません: <name>"), so a misspelt column shows up in the error
  // box and in the tests instead of reading as an empty value.
  Value Field(const std::string& name) const;
  Value Field(int index) const;
  std::string Text(const std::string& name) const { return Field(name).AsText(); }
  int64_t Long(const std::string& name) const { return Field(name).AsLong(); }
  Currency Cur(const std::string& name) const { return Field(name).AsCurrency(); }

  // Editing (updatable recordsets only).
  [[nodiscard]] bool Edit();
  [[nodiscard]] bool AddNew();
  [[nodiscard]] bool SetField(const std::string& name, Value v);
  [[nodiscard]] bool Update();
  void CancelUpdate();
  bool Editing() const { return editMode_ != EditMode::None; }

  // Long-binary fields.
  int64_t FieldSize(const std::string& name) const;
  std::vector<uint8_t> GetChunk(const std::string& name, int64_t offset, int64_t count) const;
  // The first AppendChunk of a field after Edit or AddNew replaces its
  // content; the following ones add to it.
  [[nodiscard]] bool AppendChunk(const std::string& name, const std::vector<uint8_t>& bytes);

  void Close();

 private:
  friend class Database;
  friend class pg::Backend;
  enum class EditMode { None, Edit, AddNew };

  Database* db_ = nullptr;
  bool open_ = false;
  std::string table_;
  std::vector<std::string> names_;  // visible columns
  std::vector<std::vector<Value>> rows_;
  // When updatable: the columns naming a row (the file engine's rowid, or
  // on a server the table's rid or primary key) and each row's values of them.
  std::vector<std::string> idCols_;
  std::vector<std::vector<Value>> ids_;
  std::vector<std::string> key_;
  size_t pos_ = 0;
  bool noMatch_ = false;
  EditMode editMode_ = EditMode::None;
  std::vector<Value> buffer_;
  std::vector<bool> dirty_;
  std::vector<bool> chunked_;  // fields given a chunk in this edit
};

}  // namespace korva::engine
