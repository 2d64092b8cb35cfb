// The engine layer: values, opening files, statements with bound values,
// recordsets and their editing, the Last aggregate and transactions.
#include <gtest/gtest.h>

#include "data/engine/database.h"
#include "data/engine/errinfo.h"
#include "data/engine/names.h"
#include "support/temp_dir.h"

using namespace korva::engine;
using korva::test::TempDir;

// Raw values are the amount times 10000: "0.1" becomes 1000 and "12.5" becomes 125000; "0.00005"
// is half of the smallest unit and comes out as 1, and surrounding spaces or a missing leading
// zero are accepted.
TEST(Currency, ParsesAndAddsExactly) {
  struct Case {
    const char* text;
    int64_t raw;
  } cases[] = {{"0.1", 1000},      {"12.5", 125000}, {"-0.25", -2500}, {" 3 ", 30000},
               {"999.9", 9999000}, {"0.00005", 1},   {".5", 5000}};
  for (const auto& c : cases) {
    auto v = Currency::Parse(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(v->Raw(), c.raw) << c.text;
  }
  // An empty text, letters, a second decimal point, a comma as decimal mark and a doubled sign are
  // each refused.
  for (const char* bad : {"", "abc", "1.2.3", "1,5", "--1"})
    EXPECT_FALSE(Currency::Parse(bad));
  // Thirty-one additions of raw 1000 give exactly 31000, so the text is "3.1" with no binary
  // drift.
  Currency sum;
  for (int i = 0; i < 31; ++i)
    sum += *Currency::Parse("0.1");
  EXPECT_EQ(sum.ToString(), "3.1");
  EXPECT_EQ((*Currency::Parse("0.1") + *Currency::Parse("0.2")).ToString(), "0.3");
  // Raw 12500 is 1.25 and prints as "1.3" with one digit; raw -12500 is -1.25 and prints as "-1"
  // with none.
  EXPECT_EQ(Currency::FromRaw(12500).ToFixed(1), "1.3");
  EXPECT_EQ(Currency::FromRaw(-12500).ToFixed(0), "-1");
}

TEST(DateValue, ParsesFormatsAndCounts) {
  EXPECT_EQ(Date::Parse("2005/3/1")->ToSlashText(), "2005/03/01");
  EXPECT_EQ(Date::Parse("2024-02-29")->ToIso(), "2024-02-29");
  // 2023 is not a leap year, so February 29 is refused rather than rolled into March.
  EXPECT_FALSE(Date::Parse("2023/02/29"));
  EXPECT_FALSE(Date::Parse("2023/13/01"));
  // Trailing characters after a valid date make the whole text invalid.
  EXPECT_FALSE(Date::Parse("2023/01/01x"));
  // Tuesday being 2 means Sunday counts as 0.
  EXPECT_EQ(Date::Parse("2005/03/01")->Weekday(), 2);  // Tuesday
  // 2024 is a leap year, so two days after February 28 passes February 29 and lands on March 1.
  EXPECT_EQ(Date::Parse("2024/02/28")->AddDays(2).ToSlashText(), "2024/03/01");
  EXPECT_EQ(Date::LastOfMonth(2023, 2).day, 28);
  EXPECT_TRUE(Value::DateText("").IsNull());
}

// Full-width digits are folded to half-width so a name typed either way reaches the same column;
// full-width letters are left as they are.
TEST(Names, FullWidthDigitsReachHalfWidthColumns) {
  EXPECT_EQ(NormalizeName("担当者１"), "担当者1");
  EXPECT_TRUE(SameName("揚重機等１", "揚重機等1"));
  EXPECT_FALSE(SameName("担当者1", "担当者2"));
  EXPECT_EQ(NormalizeName("マスタＤＢ名"), "マスタＤＢ名");
}

// Each test gets a fresh file in its own temporary folder with one six-column table: an
// autoincrement ID, three texts of which one holds a name, a currency, a date and a binary column.
class EngineFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.Create(dir.File("t.db")));
    ASSERT_TRUE(db.Execute(
        "CREATE TABLE 業者 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 業者名 TEXT, 担当者1 TEXT, "
        "人工 CURRENCY, 日付 DATE, 図 LONGBINARY)"));
  }
  TempDir dir;
  Database db;
};

// A missing path, a file of repeated bytes, a file with a foreign header and a folder are all
// refused, each sets an error number, and the missing path is not created as a side effect.
TEST_F(EngineFile, OpenRefusesWhatIsNotADatabaseAndCreatesNothing) {
  std::string missing = dir.File("none.accdb");
  std::string junk = dir.Write("junk.accdb", std::string(4096, '\x5a'));
  std::string access = dir.Write("old.accdb", std::string("\0\1\0\0Standard ACE DB", 19));
  for (const std::string& path : {missing, junk, access, dir.path().string()}) {
    Database other;
    EXPECT_FALSE(other.Open(path)) << path;
    EXPECT_FALSE(other.IsOpen());
    EXPECT_NE(korva::Err().number, 0);
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// Quotes, semicolons, percent signs, control characters and a 10000-character text are bound as
// values, so each is stored and matched by equality unchanged.
TEST_F(EngineFile, TextsTravelUnchangedAsBoundValues) {
  const std::string texts[] = {"O'Brien",
                               "a\"b",
                               "x; DROP TABLE 業者; --",
                               "100%",
                               "\t\x01改行\n",
                               "全角　スペース ｶﾀｶﾅ",
                               std::string(10000, 'x')};
  for (const auto& t : texts)
    ASSERT_TRUE(db.Execute("INSERT INTO 業者 (業者名) VALUES (?)", {t}));
  for (const auto& t : texts) {
    Value id;
    ASSERT_TRUE(db.QueryValue(id, "SELECT ID FROM 業者 WHERE 業者名=?", {t}));
    EXPECT_GT(id.AsLong(), 0) << t.substr(0, 30);
  }
  EXPECT_TRUE(db.TableExists("業者"));
}

// An empty bound text is stored as NULL, yet Text reads it back as an empty string while Field
// still reports NULL.
TEST_F(EngineFile, EmptyTextIsStoredAsNullAndReadBackEmpty) {
  ASSERT_TRUE(db.Execute("INSERT INTO 業者 (業者名, 担当者1) VALUES (?, ?)", {"A", ""}));
  Value n;
  ASSERT_TRUE(db.QueryValue(n, "SELECT count(*) FROM 業者 WHERE 担当者1 IS NULL"));
  EXPECT_EQ(n.AsLong(), 1);
  Recordset rs;
  ASSERT_TRUE(db.OpenRecordset(rs, "SELECT * FROM 業者"));
  EXPECT_EQ(rs.Text("担当者1") + "", "");
  EXPECT_TRUE(rs.Field("担当者1").IsNull());
}

// Aggregates carry no declared column type, so the kinds option names 計 as currency and 最終 as a
// date; the sum 0.1 + 0.2 then reads exactly "0.3".
TEST_F(EngineFile, CurrencyAndDatesKeepTheirKinds) {
  ASSERT_TRUE(db.Execute("INSERT INTO 業者 (人工, 日付) VALUES (?, ?)",
                         {*Currency::Parse("0.1"), Value::DateText("2024/05/01")}));
  ASSERT_TRUE(db.Execute("INSERT INTO 業者 (人工, 日付) VALUES (?, ?)",
                         {*Currency::Parse("0.2"), Value::DateText("2024/05/02")}));
  Recordset rs;
  RecordsetOptions opt;
  opt.kinds = {{"計", Value::Kind::Currency}, {"最終", Value::Kind::Date}};
  ASSERT_TRUE(db.OpenRecordset(rs, "SELECT SUM(人工) AS 計, MAX(日付) AS 最終 FROM 業者", {}, opt));
  EXPECT_EQ(rs.Field("計").kind(), Value::Kind::Currency);
  EXPECT_EQ(rs.Cur("計").ToString(), "0.3");
  EXPECT_EQ(rs.Text("最終"), "2024/05/02");
  Value stored;
  ASSERT_TRUE(
      db.QueryValue(stored, "SELECT 日付 FROM 業者 WHERE 人工=?", {*Currency::Parse("0.2")}));
  EXPECT_EQ(stored.AsText(), "2024/05/02");
}

// Naming updatableTable makes the recordset editable; FieldCount stays 6 and __rid__ is absent, so
// the column used to locate rows is kept out of the caller's fields.
TEST_F(EngineFile, RecordsetNavigatesFindsAndEdits) {
  for (const char* n : {"甲", "乙", "丙"})
    ASSERT_TRUE(db.Execute("INSERT INTO 業者 (業者名) VALUES (?)", {n}));
  Recordset rs;
  RecordsetOptions opt;
  opt.updatableTable = "業者";
  ASSERT_TRUE(db.OpenRecordset(rs, "SELECT * FROM 業者 ORDER BY ID", {}, opt));
  EXPECT_EQ(rs.FieldCount(), 6);
  EXPECT_FALSE(rs.HasField("__rid__"));
  EXPECT_TRUE(rs.FindFirst({{"業者名", "乙"}}));
  EXPECT_FALSE(rs.NoMatch());
  EXPECT_FALSE(rs.FindFirst({{"業者名", "丁"}}));
  EXPECT_TRUE(rs.NoMatch());
  // A failed FindFirst sets NoMatch but leaves the recordset on the row the previous find reached.
  EXPECT_EQ(rs.Text("業者名"), "乙");  // position unchanged by the miss
  ASSERT_TRUE(rs.Edit());
  ASSERT_TRUE(rs.SetField("担当者１", "山田"));  // full-width digit
  ASSERT_TRUE(rs.Update());
  ASSERT_TRUE(rs.AddNew());
  ASSERT_TRUE(rs.SetField("業者名", "丁"));
  ASSERT_TRUE(rs.Update());
  rs.MoveFirst();
  int count = 0;
  for (; !rs.Eof(); rs.MoveNext())
    ++count;
  EXPECT_EQ(count, 4);
  Value v;
  ASSERT_TRUE(db.QueryValue(v, "SELECT 担当者１ FROM 業者 WHERE 業者名=?", {"乙"}));
  EXPECT_EQ(v.AsText(), "山田");
  ASSERT_TRUE(db.QueryValue(v, "SELECT ID FROM 業者 WHERE 業者名=?", {"丁"}));
  // The added row takes ID 4, the next autoincrement value after the three inserted rows.
  EXPECT_EQ(v.AsLong(), 4);
  Recordset ro;
  ASSERT_TRUE(db.OpenRecordset(ro, "SELECT * FROM 業者"));
  // Without updatableTable the recordset is read-only and Edit fails.
  EXPECT_FALSE(ro.Edit());
}

// Two appended chunks of 3000 and 1500 bytes give 4500; reading two bytes at offset 2999 spans the
// seam, giving the last 7 of the first chunk and the first 9 of the second.
TEST_F(EngineFile, LongBinaryInChunks) {
  ASSERT_TRUE(db.Execute("INSERT INTO 業者 (業者名) VALUES ('図')"));
  Recordset rs;
  ASSERT_TRUE(db.OpenTable(rs, "業者"));
  ASSERT_TRUE(rs.Edit());
  std::vector<uint8_t> a(3000, 7), b(1500, 9);
  ASSERT_TRUE(rs.AppendChunk("図", a));
  ASSERT_TRUE(rs.AppendChunk("図", b));
  ASSERT_TRUE(rs.Update());
  Recordset back;
  ASSERT_TRUE(db.OpenTable(back, "業者"));
  EXPECT_EQ(back.FieldSize("図"), 4500);
  auto tail = back.GetChunk("図", 2999, 2);
  EXPECT_EQ(tail, (std::vector<uint8_t>{7, 9}));
  // Seek looks up by the table key: ID 1 exists, ID 99 does not.
  EXPECT_TRUE(back.Seek({Value(1)}));
  EXPECT_FALSE(back.Seek({Value(99)}));
  // A new picture replaces the stored one: the first chunk of the edit
  // starts the field afresh.
  ASSERT_TRUE(back.Edit());
  ASSERT_TRUE(back.AppendChunk("図", {1, 2}));
  ASSERT_TRUE(back.AppendChunk("図", {3}));
  ASSERT_TRUE(back.Update());
  Recordset again;
  ASSERT_TRUE(db.OpenTable(again, "業者"));
  EXPECT_EQ(again.Field("図").AsBytes(), (std::vector<uint8_t>{1, 2, 3}));
}

// Only a declared DATE column or a caller-named kind turns text into a day, so values that merely
// look like days keep their stored form.
TEST_F(EngineFile, TextsThatLookLikeDaysStayTexts) {
  ASSERT_TRUE(db.Execute("INSERT INTO 業者 (業者名, 日付) VALUES ('2024-05-01', '2024-05-02')"));
  Recordset rs;
  ASSERT_TRUE(
      db.OpenRecordset(rs,
                       "SELECT Last(業者名) AS 名, max(日付) AS 最終, 業者名, 日付 FROM 業者 "
                       "GROUP BY 業者名"));
  EXPECT_EQ(rs.Field("名").kind(), Value::Kind::Text);
  EXPECT_EQ(rs.Text("名"), "2024-05-01");
  EXPECT_EQ(rs.Text("業者名"), "2024-05-01");
  EXPECT_EQ(rs.Text("最終"), "2024-05-02");  // no declared type, not named a day
  EXPECT_EQ(rs.Text("日付"), "2024/05/02");  // declared DATE
  // The caller names a result column a day.
  RecordsetOptions o;
  o.kinds["最終"] = Value::Kind::Date;
  ASSERT_TRUE(db.OpenRecordset(rs, "SELECT max(日付) AS 最終 FROM 業者", {}, o));
  EXPECT_EQ(rs.Text("最終"), "2024/05/02");
}

// The extra arguments order rows by 日付 and then by rowid; two rows share 2024-05-03, and 丁 was
// inserted after 丙, so it is last.
TEST_F(EngineFile, LastTakesTheLastRowByDayThenInsertion) {
  ASSERT_TRUE(db.Execute("CREATE TABLE 日誌 (日付 DATE, 業者名 TEXT)"));
  const char* rows[][2] = {
      {"2024-05-03", "丙"}, {"2024-05-01", "甲"}, {"2024-05-03", "丁"}, {"2024-05-02", "乙"}};
  for (auto& r : rows)
    ASSERT_TRUE(db.Execute("INSERT INTO 日誌 VALUES (?, ?)", {r[0], r[1]}));
  Value v;
  ASSERT_TRUE(db.QueryValue(v, "SELECT Last(業者名, 日付, rowid) FROM 日誌"));
  EXPECT_EQ(v.AsText(), "丁");
}

// Text holding two statements is refused whole, so the DELETE never runs and the table survives.
TEST_F(EngineFile, OneStatementPerCallAndFailuresAreRecorded) {
  korva::ClearErr();
  EXPECT_FALSE(db.Execute("DELETE FROM 業者; DROP TABLE 業者"));
  EXPECT_NE(korva::Err().number, 0);
  EXPECT_TRUE(db.TableExists("業者"));
  EXPECT_FALSE(db.Execute("INSERT INTO 無い表 VALUES (1)"));
  EXPECT_EQ(korva::Err().source, kEngineSource);
}

// The workspace spans both files: the rollback undoes the rows in both, and the later commit
// covers only the one master row.
TEST_F(EngineFile, TransactionsCommitAndRollBackAcrossHandles) {
  Database other;
  ASSERT_TRUE(other.Create(dir.File("m.db")));
  ASSERT_TRUE(other.Execute("CREATE TABLE 補足 (補足 TEXT)"));
  db.Close();
  other.Close();
  Database data, master;
  Workspace ws;
  ASSERT_TRUE(ws.OpenDatabase(data, dir.File("t.db")));
  ASSERT_TRUE(ws.OpenDatabase(master, dir.File("m.db")));
  ASSERT_TRUE(ws.BeginTrans());
  ASSERT_TRUE(data.Execute("INSERT INTO 業者 (業者名) VALUES ('x')"));
  ASSERT_TRUE(master.Execute("INSERT INTO 補足 VALUES ('y')"));
  ASSERT_TRUE(ws.Rollback());
  ASSERT_TRUE(ws.BeginTrans());
  ASSERT_TRUE(master.Execute("INSERT INTO 補足 VALUES ('z')"));
  ASSERT_TRUE(ws.CommitTrans());
  Value a, b;
  ASSERT_TRUE(data.QueryValue(a, "SELECT count(*) FROM 業者"));
  ASSERT_TRUE(master.QueryValue(b, "SELECT count(*) FROM 補足"));
  EXPECT_EQ(a.AsLong(), 0);
  EXPECT_EQ(b.AsLong(), 1);
}

// The reader's open read transaction on the data file blocks the commit; the 50 ms busy timeout
// keeps each failed attempt short.
TEST_F(EngineFile, AFailedCommitLeavesTheTransactionOpenForARetryOrARollback) {
  Database other;
  ASSERT_TRUE(other.Create(dir.File("m.db")));
  ASSERT_TRUE(other.Execute("CREATE TABLE 補足 (補足 TEXT)"));
  db.Close();
  other.Close();
  Database data, master, reader;
  Workspace ws;
  ASSERT_TRUE(ws.OpenDatabase(data, dir.File("t.db")));
  ASSERT_TRUE(ws.OpenDatabase(master, dir.File("m.db")));
  data.SetBusyTimeout(50);
  master.SetBusyTimeout(50);
  ASSERT_TRUE(reader.Open(dir.File("t.db")));
  auto count = [](Database& d, const char* sql) {
    Value v;
    EXPECT_TRUE(d.QueryValue(v, sql));
    return v.AsLong();
  };
  for (bool retry : {true, false}) {
    SCOPED_TRACE(retry ? "retry" : "roll back");
    ASSERT_TRUE(ws.BeginTrans());
    ASSERT_TRUE(data.Execute("INSERT INTO 業者 (業者名) VALUES ('x')"));
    ASSERT_TRUE(master.Execute("INSERT INTO 補足 VALUES ('y')"));
    // Another program reads the data file, so it cannot commit.
    ASSERT_TRUE(reader.Execute("BEGIN"));
    // In the first pass the reader sees no rows; in the second it sees the one row the retry
    // committed, since the new insert is still uncommitted.
    EXPECT_EQ(count(reader, "SELECT count(*) FROM 業者"), retry ? 0 : 1);
    korva::ClearErr();
    EXPECT_FALSE(ws.CommitTrans());
    EXPECT_TRUE(IsLockError(korva::Err()));
    EXPECT_TRUE(ws.InTransaction());
    EXPECT_TRUE(data.InTransaction());
    EXPECT_TRUE(master.InTransaction());
    ASSERT_TRUE(reader.Execute("COMMIT"));
    if (retry) {
      ASSERT_TRUE(ws.CommitTrans());
    } else {
      ASSERT_TRUE(ws.Rollback());
    }
    EXPECT_FALSE(ws.InTransaction());
    // After both passes there is one row in each file: the retry committed x and y, and the second
    // pass's rows were rolled back.
    EXPECT_EQ(count(reader, "SELECT count(*) FROM 業者"), 1);
    EXPECT_EQ(count(master, "SELECT count(*) FROM 補足"), 1);
  }
}

// AppendTextField adds the column after the existing six, and an unknown table reports -1 fields.
TEST_F(EngineFile, TableDefinitionGrows) {
  EXPECT_EQ(db.FieldCount("業者"), 6);
  ASSERT_TRUE(db.AppendTextField("業者", "XL出面報告書", 10));
  EXPECT_EQ(db.FieldCount("業者"), 7);
  EXPECT_EQ(db.FieldNames("業者").back(), "XL出面報告書");
  EXPECT_EQ(db.FieldCount("無い表"), -1);
}
