/*
 * Recordset keeps a whole result in memory: column names in names_, rows in rows_ and a cursor
 * pos_, plus, for an updatable result, the table_, the identity columns idCols_ and each row's
 * identity values in ids_. Reads go through Field, which shows the edit buffer while an edit is
 * open and the current row otherwise. Edit or AddNew opens the buffer, SetField and AppendChunk
 * mark columns dirty, and Update writes only the dirty columns, folds the outcome back into rows_
 * and ids_, then closes the edit. Failures are recorded with SetErr and the call returns false or
 * an empty Value.
 */
#include "data/engine/recordset.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

#include "data/engine/database.h"
#include "data/engine/errinfo.h"
#include "data/engine/names.h"

namespace korva::engine {

namespace {

// KORVA_STRICT_FIELDS set (a diagnostic for whole test runs): a read of an
// unknown field names the field and aborts there, so a suite run finds
// every misspelt column, not only those a test looks at.
bool StrictFields() {
  // Read once, on the first call; setting the variable later in the process changes nothing.
  static const bool strict = std::getenv("KORVA_STRICT_FIELDS") != nullptr;
  return strict;
}

// Without strict mode the error is recorded and an empty Value comes back, so the caller goes on.
Value UnknownField(const std::string& name) {
  if (StrictFields()) {
    std::fprintf(stderr, "項目がありません: %s\n", name.c_str());
    std::abort();
  }
  SetErr(SQLITE_ERROR, "項目がありません: " + name, kEngineSource);
  return Value();
}

bool NotUpdatable() {
  SetErr(SQLITE_READONLY, "この結果は更新できません", kEngineSource);
  return false;
}

}  // namespace

// A linear scan with SameName; the first matching column wins, and -1 means none.
int Recordset::FieldIndex(const std::string& name) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (SameName(names_[i], name)) return static_cast<int>(i);
  return -1;
}

// The buffer is checked before Eof, so fields set after AddNew read back even with no current row;
// a bad index is named by number, e.g. Field(7) on five columns reports "#7".
Value Recordset::Field(int index) const {
  if (!open_) return Value();
  if (index < 0 || index >= FieldCount()) return UnknownField("#" + std::to_string(index));
  if (editMode_ != EditMode::None) return buffer_[index];
  if (Eof()) return Value();
  return rows_[pos_][index];
}

Value Recordset::Field(const std::string& name) const {
  if (!open_) return Value();
  const int i = FieldIndex(name);
  return i < 0 ? UnknownField(name) : Field(i);
}

// Values of the same kind compare with ==, others by their text, so integer 5 matches text "5"; an
// unknown column is a miss with no error recorded.
bool Recordset::FindFirst(const std::vector<std::pair<std::string, Value>>& equal) {
  std::vector<std::pair<int, Value>> idx;
  for (const auto& [name, v] : equal) {
    int i = FieldIndex(name);
    if (i < 0) {
      noMatch_ = true;
      return false;
    }
    idx.emplace_back(i, v);
  }
  return FindFirst([&](const Recordset& rs) {
    for (const auto& [i, v] : idx) {
      const Value& f = rs.rows_[rs.pos_][i];
      bool same = f.kind() == v.kind() ? f == v : f.AsText() == v.AsText();
      if (!same) return false;
    }
    return true;
  });
}

// On a miss the cursor goes back where it stood; on a hit it stays on the first matching row.
bool Recordset::FindFirst(const std::function<bool(const Recordset&)>& pred) {
  size_t keep = pos_;
  for (pos_ = 0; pos_ < rows_.size(); ++pos_) {
    if (pred(*this)) {
      noMatch_ = false;
      return true;
    }
  }
  pos_ = keep;
  noMatch_ = true;
  return false;
}

// Key values pair with key_ columns in order and extras on either side are dropped: three values
// on a two-column key use the first two.
bool Recordset::Seek(const std::vector<Value>& key) {
  std::vector<std::pair<std::string, Value>> eq;
  for (size_t i = 0; i < key.size() && i < key_.size(); ++i)
    eq.emplace_back(key_[i], key[i]);
  if (eq.empty()) {
    noMatch_ = true;
    return false;
  }
  return FindFirst(eq);
}

// The buffer starts as a copy of the current row, so fields left unset keep their values, and only
// SetField or AppendChunk marks a column dirty.
bool Recordset::Edit() {
  if (table_.empty() || db_ == nullptr) return NotUpdatable();
  if (Eof()) {
    SetErr(SQLITE_NOTFOUND, "カレントレコードがありません", kEngineSource);
    return false;
  }
  editMode_ = EditMode::Edit;
  buffer_ = rows_[pos_];
  dirty_.assign(names_.size(), false);
  chunked_.assign(names_.size(), false);
  return true;
}

// Nothing is dirty at first, so an Update with no SetField inserts a row of defaults.
bool Recordset::AddNew() {
  if (table_.empty() || db_ == nullptr) return NotUpdatable();
  editMode_ = EditMode::AddNew;
  buffer_.assign(names_.size(), Value());
  dirty_.assign(names_.size(), false);
  chunked_.assign(names_.size(), false);
  return true;
}

bool Recordset::SetField(const std::string& name, Value v) {
  if (editMode_ == EditMode::None) {
    SetErr(SQLITE_MISUSE, "編集中ではありません", kEngineSource);
    return false;
  }
  int i = FieldIndex(name);
  if (i < 0) {
    SetErr(SQLITE_ERROR, "項目がありません: " + name, kEngineSource);
    return false;
  }
  buffer_[i] = std::move(v);
  dirty_[i] = true;
  return true;
}

bool Recordset::Update() {
  if (editMode_ == EditMode::None) {
    SetErr(SQLITE_MISUSE, "編集中ではありません", kEngineSource);
    return false;
  }
  std::string sql;
  std::vector<Value> params;
  // Only dirty columns are written and the row is found by its identity: one dirty "name" with
  // idCols_ {"rid"} gives SET "name"=? WHERE rid=? with the new name and the row's rid as
  // parameters.
  if (editMode_ == EditMode::Edit) {
    std::string set;
    for (size_t i = 0; i < names_.size(); ++i) {
      if (!dirty_[i]) continue;
      set += (set.empty() ? "" : ", ") + QuoteName(names_[i]) + "=?";
      params.push_back(buffer_[i]);
    }
    // With nothing changed no statement is sent; the edit closes and the call succeeds.
    if (set.empty()) {
      CancelUpdate();
      return true;
    }
    std::string where;
    for (size_t k = 0; k < idCols_.size(); ++k) {
      where += (where.empty() ? "" : " AND ") +
               (db_->IsServer() ? QuoteName(idCols_[k]) : idCols_[k]) + "=?";
      params.push_back(ids_[pos_][k]);
    }
    sql = "UPDATE " + QuoteName(table_) + " SET " + set + " WHERE " + where;
  } else if (db_->IsServer()) {
    // The server hands back the stored row (identity and defaults) at once.
    std::vector<std::string> cols;
    std::vector<Value> values;
    for (size_t i = 0; i < names_.size(); ++i) {
      if (!dirty_[i]) continue;
      cols.push_back(names_[i]);
      values.push_back(buffer_[i]);
    }
    std::vector<Value> id;
    // Stored values overwrite the buffer by column name; stored columns this recordset lacks are
    // ignored, and the new row goes to the end without moving the cursor.
    std::vector<std::pair<std::string, Value>> stored;
    if (!db_->InsertRow(table_, cols, values, idCols_, id, stored)) return false;
    std::vector<Value> row = buffer_;
    for (const auto& [name, v] : stored) {
      int j = FieldIndex(name);
      if (j >= 0) row[j] = v;
    }
    rows_.push_back(std::move(row));
    ids_.push_back(std::move(id));
    CancelUpdate();
    return true;
  } else {
    std::string cols, marks;
    for (size_t i = 0; i < names_.size(); ++i) {
      if (!dirty_[i]) continue;
      cols += (cols.empty() ? "" : ", ") + QuoteName(names_[i]);
      marks += marks.empty() ? "?" : ", ?";
      params.push_back(buffer_[i]);
    }
    // No dirty column means a row made only of the table's defaults.
    sql = cols.empty()
              ? "INSERT INTO " + QuoteName(table_) + " DEFAULT VALUES"
              : "INSERT INTO " + QuoteName(table_) + " (" + cols + ") VALUES (" + marks + ")";
  }
  if (!db_->Execute(sql, params)) return false;  // the edit stays open
  if (editMode_ == EditMode::Edit) {
    rows_[pos_] = buffer_;
    // A changed key column names the row from now on.
    for (size_t k = 0; k < idCols_.size(); ++k) {
      int j = FieldIndex(idCols_[k]);
      if (j >= 0 && dirty_[j]) ids_[pos_][k] = buffer_[j];
    }
  } else {
    // The new row is read back by its rowid so defaults and generated values appear; if that read
    // fails, the buffer as set is kept and the rowid alone is its identity.
    int64_t rid = db_->LastInsertRowId();
    std::vector<Value> row = buffer_;
    Recordset fresh;
    if (db_->OpenRecordset(fresh, "SELECT * FROM " + QuoteName(table_) + " WHERE rowid=?",
                           {Value(static_cast<long long>(rid))}) &&
        !fresh.Eof()) {
      for (size_t i = 0; i < names_.size(); ++i) {
        int j = fresh.FieldIndex(names_[i]);
        if (j >= 0) row[i] = fresh.Field(j);
      }
    }
    rows_.push_back(std::move(row));
    ids_.push_back({Value(static_cast<long long>(rid))});
  }
  CancelUpdate();
  return true;
}

void Recordset::CancelUpdate() {
  editMode_ = EditMode::None;
  buffer_.clear();
  dirty_.clear();
  chunked_.clear();
}

// Bytes give their length, null gives 0, any other kind the byte length of its text form.
int64_t Recordset::FieldSize(const std::string& name) const {
  Value v = Field(name);
  if (v.kind() == Value::Kind::Bytes) return static_cast<int64_t>(v.AsBytes().size());
  if (v.IsNull()) return 0;
  return static_cast<int64_t>(v.AsText().size());
}

// A bad offset or count gives nothing, and a count past the end is clipped: ten bytes, offset 8,
// count 5 gives two.
std::vector<uint8_t> Recordset::GetChunk(const std::string& name, int64_t offset,
                                         int64_t count) const {
  Value v = Field(name);
  const auto& b = v.AsBytes();
  if (offset < 0 || count <= 0 || offset >= static_cast<int64_t>(b.size())) return {};
  int64_t end = std::min<int64_t>(offset + count, static_cast<int64_t>(b.size()));
  return std::vector<uint8_t>(b.begin() + offset, b.begin() + end);
}

// An unknown column reports the same error as no open edit.
bool Recordset::AppendChunk(const std::string& name, const std::vector<uint8_t>& bytes) {
  int i = FieldIndex(name);
  if (editMode_ == EditMode::None || i < 0) {
    SetErr(SQLITE_MISUSE, "編集中ではありません", kEngineSource);
    return false;
  }
  // The first chunk of an edit replaces the field's bytes; later chunks of
  // the same edit are appended to it.
  std::vector<uint8_t> cur;
  if (chunked_[i]) cur = buffer_[i].AsBytes();
  chunked_[i] = true;
  cur.insert(cur.end(), bytes.begin(), bytes.end());
  buffer_[i] = Value(std::move(cur));
  dirty_[i] = true;
  return true;
}

// With db_ cleared and table_ emptied, a later Edit or AddNew fails as not updatable until the
// recordset is opened again.
void Recordset::Close() {
  db_ = nullptr;
  open_ = false;
  table_.clear();
  names_.clear();
  rows_.clear();
  idCols_.clear();
  ids_.clear();
  key_.clear();
  pos_ = 0;
  noMatch_ = false;
  CancelUpdate();
}

}  // namespace korva::engine
