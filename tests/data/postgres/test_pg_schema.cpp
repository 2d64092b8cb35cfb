// A site's schema on a throw-away server: the catalogue, every table with
// its key, identity, indexes and types, the row version's trigger, the last
// aggregate and the identities moved past imported IDs.
#include <libpq-fe.h>

#include <memory>
#include <string>
#include <vector>

#include "data/pg_schema.h"
#include "support/pg_server.h"

namespace korva::test {
namespace {

// A small libpq connection for the tests: each statement's rows are kept as text, so results can
// be compared as strings.
class Conn {
 public:
  explicit Conn(const std::string& conninfo) : c_(PQconnectdb(conninfo.c_str())) {
    // Without this, libpq prints the server's notices to stderr, for example when the catalogue's
    // statements run again against objects that already exist.
    PQsetNoticeProcessor(
        c_, [](void*, const char*) {}, nullptr);  // "already exists, skipping"
  }
  // PQfinish also frees a connection that failed to open, so a bad conninfo leaks nothing.
  ~Conn() { PQfinish(c_); }
  // Copies are refused because two copies would each PQfinish the same connection.
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;
  bool Ok() const { return PQstatus(c_) == CONNECTION_OK; }

  // Runs a statement; "" when it worked, else the server's message.
  std::string Run(const std::string& sql, const std::vector<std::string>& params = {}) {
    // Cleared first, so after a failed statement Rows() is empty rather than still holding the
    // previous query's rows.
    rows_.clear();
    std::vector<const char*> values;
    for (const auto& p : params)
      values.push_back(p.c_str());
    // Parameters go as text with no types given, so the server infers each one from the statement;
    // results come back as text (format 0).
    PGresult* r = PQexecParams(c_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0);
    // Queries end in PGRES_TUPLES_OK and statements such as BEGIN or an INSERT without RETURNING
    // end in PGRES_COMMAND_OK; any other status is an error.
    const auto status = PQresultStatus(r);
    std::string error;
    if (status == PGRES_TUPLES_OK) {
      for (int i = 0; i < PQntuples(r); ++i) {
        std::vector<std::string> row;
        for (int k = 0; k < PQnfields(r); ++k)
          row.push_back(PQgetisnull(r, i, k) ? "<null>" : PQgetvalue(r, i, k));
        rows_.push_back(std::move(row));
      }
    } else if (status != PGRES_COMMAND_OK) {
      error = PQresultErrorMessage(r);
      // A failure whose message is empty still returns something other than "", so callers
      // comparing with "" see it fail.
      if (error.empty()) error = "failed";
    }
    PQclear(r);
    return error;
  }
  // The first value of a query's first row.
  std::string One(const std::string& sql, const std::vector<std::string>& params = {}) {
    const std::string e = Run(sql, params);
    // The prefix keeps an error from ever equalling an expected value such as "1".
    if (!e.empty()) return "error: " + e;
    return rows_.empty() || rows_[0].empty() ? "<none>" : rows_[0][0];
  }
  const std::vector<std::vector<std::string>>& Rows() const { return rows_; }

 private:
  PGconn* c_;
  std::vector<std::vector<std::string>> rows_;
};

// Each test starts on the PgTest server with the catalogue's statements run and one open
// connection.
class PgSchema : public PgTest {
 protected:
  void SetUp() override {
    PgTest::SetUp();
    // PgTest::SetUp may have skipped the test or failed it; in either case no connection is made.
    if (IsSkipped() || HasFatalFailure()) return;
    conn = std::make_unique<Conn>(ConnInfo());
    ASSERT_TRUE(conn->Ok());
    for (const auto& sql : PgCatalogDdl())
      ASSERT_EQ(conn->Run(sql), "") << sql;
  }
  // Registers a site and creates its schema in one transaction.
  int64_t NewSite(const std::string& name) {
    // The catalogue row and the site's schema share one transaction, so a failed step leaves
    // neither behind.
    EXPECT_EQ(conn->Run("BEGIN"), "");
    EXPECT_EQ(conn->Run(kPgRegisterSiteSql, {name}), "");
    if (conn->Rows().size() != 1) return 0;
    // The register statement returns the new id and the schema name, and that name must be the one
    // PgSiteSchemaName derives from the id.
    const int64_t id = std::stoll(conn->Rows()[0][0]);
    EXPECT_EQ(conn->Rows()[0][1], PgSiteSchemaName(id));
    for (const auto& sql : PgSiteDdl(id)) {
      const std::string e = conn->Run(sql);
      EXPECT_EQ(e, "") << sql;
      if (!e.empty()) {
        (void)conn->Run("ROLLBACK");
        return 0;
      }
    }
    EXPECT_EQ(conn->Run("COMMIT"), "");
    return id;
  }

  std::unique_ptr<Conn> conn;
};

// The server's type of a column as information_schema shows it, by type.
const char* const kShown[] = {"text",          "date",  "smallint", "smallint", "integer",
                              "numeric(19,4)", "bytea", "integer",  "integer",  "integer"};
// kShown is indexed by the ColumnType value, so it needs exactly one entry for each value from 0
// through RowVersion.
static_assert(std::size(kShown) == static_cast<size_t>(ColumnType::RowVersion) + 1);

TEST_F(PgSchema, EveryTableKeyTypeAndIndexOfBothFiles) {
  // A name that would change a statement if it were written into one.
  const std::string hostile = "本町\"; DROP SCHEMA korva CASCADE; --";
  // The name only ever goes in as a parameter, so it must come back verbatim and leave korva
  // intact.
  const int64_t id = NewSite(hostile);
  ASSERT_GT(id, 0);
  const std::string schema = PgSiteSchemaName(id);
  EXPECT_EQ(conn->One("SELECT name FROM korva.sites WHERE id=$1", {std::to_string(id)}), hostile);
  // Both files' tables and the site's change counter.
  EXPECT_EQ(
      conn->One("SELECT count(*) FROM information_schema.tables WHERE table_schema=$1", {schema}),
      std::to_string(SiteTables().size() + 1));

  for (const TableDef& t : SiteTables()) {
    SCOPED_TRACE(t.name);
    ASSERT_EQ(conn->Run("SELECT column_name, CASE WHEN data_type='numeric' THEN 'numeric(' || "
                        "numeric_precision || ',' || numeric_scale || ')' ELSE data_type END, "
                        "is_identity, identity_generation, is_nullable, column_default "
                        "FROM information_schema.columns WHERE table_schema=$1 AND table_name=$2 "
                        "ORDER BY ordinal_position",
                        {schema, t.name}),
              "");
    const auto columns = conn->Rows();
    // A table without its own key gets one extra column, rid, placed after its own columns.
    const size_t extra = t.primaryKey.empty() ? 1 : 0;
    ASSERT_EQ(columns.size(), t.columns.size() + extra);
    for (size_t i = 0; i < t.columns.size(); ++i) {
      const ColumnDef& c = t.columns[i];
      SCOPED_TRACE(c.name);
      EXPECT_EQ(columns[i][0], c.name);
      EXPECT_EQ(columns[i][1], kShown[static_cast<int>(c.type)]);
      const bool identity = IsAutoNumber(c.type);
      EXPECT_EQ(columns[i][2], identity ? "YES" : "NO");
      if (identity) {
        EXPECT_EQ(columns[i][3], "BY DEFAULT");
      }
      // The row version must be NOT NULL and start at 1.
      if (c.type == ColumnType::RowVersion) {
        EXPECT_EQ(columns[i][4], "NO");
        EXPECT_EQ(columns[i][5], "1");
      }
      if (c.defaultValue == "0") {
        EXPECT_EQ(columns[i][5], "0");
      }
    }
    // The key: the table's own, or rid for a table without one.
    std::vector<std::string> key = t.primaryKey;
    if (extra) {
      EXPECT_EQ(columns.back()[0], kPgRowIdColumn);
      EXPECT_EQ(columns.back()[1], "bigint");
      EXPECT_EQ(columns.back()[3], "BY DEFAULT");
      key = {kPgRowIdColumn};
    }
    // Key columns are listed in their order within the key, so a swapped composite key fails the
    // comparison.
    ASSERT_EQ(conn->Run("SELECT k.column_name FROM information_schema.table_constraints c JOIN "
                        "information_schema.key_column_usage k ON k.constraint_name = "
                        "c.constraint_name AND k.table_schema = c.table_schema WHERE "
                        "c.constraint_type='PRIMARY KEY' AND c.table_schema=$1 AND "
                        "c.table_name=$2 ORDER BY k.ordinal_position",
                        {schema, t.name}),
              "");
    std::vector<std::string> got;
    for (const auto& r : conn->Rows())
      got.push_back(r[0]);
    EXPECT_EQ(got, key);
    for (const IndexDef& ix : t.indexes) {
      // The expected text is the form pg_indexes prints; for example, columns 日付 and 棟区分 give
      // USING btree ("日付", "棟区分").
      EXPECT_EQ(
          conn->One("SELECT indexdef FROM pg_indexes WHERE schemaname=$1 AND tablename=$2 "
                    "AND indexname=$3",
                    {schema, t.name, ix.name}),
          std::string(ix.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + "\"" + ix.name +
              "\" ON " + schema + ".\"" + t.name + "\" USING btree (" +
              [&] {
                std::string s;
                for (const auto& c : ix.columns)
                  s += (s.empty() ? "\"" : ", \"") + c + "\"";
                return s;
              }() +
              ")");
    }
    // Only tables that have 版 get the BEFORE UPDATE trigger, so this count is 1 or 0.
    EXPECT_EQ(conn->One("SELECT count(*) FROM information_schema.triggers WHERE "
                        "event_object_schema=$1 AND event_object_table=$2 AND trigger_name=$3 "
                        "AND event_manipulation='UPDATE' AND action_timing='BEFORE'",
                        {schema, t.name, RowVersionTriggerName(t.name)}),
              t.HasColumn(kRowVersion) ? "1" : "0");  // the change history has no 版
  }
  // The catalogue survived the hostile name.
  EXPECT_EQ(conn->One("SELECT count(*) FROM korva.sites"), "1");
}

TEST_F(PgSchema, CatalogueRefusesAnEmptyOrSecondNameAndAForeignSchemaName) {
  ASSERT_GT(NewSite("本町"), 0);
  // A second use of the same name is refused, as is a name of spaces only and a schema_name that
  // is not the site's own.
  EXPECT_NE(conn->Run(kPgRegisterSiteSql, {"本町"}), "");
  EXPECT_NE(conn->Run(kPgRegisterSiteSql, {"  "}), "");
  EXPECT_NE(conn->Run("INSERT INTO korva.sites (name, schema_name) VALUES ('駅前', 'public')"), "");
  // A schema is made once: a second run for the same site fails whole.
  EXPECT_EQ(conn->Run("BEGIN"), "");
  // Site 1 already has its schema, so its first statement fails. The failure aborts the
  // transaction, so it must be rolled back before more statements can run.
  EXPECT_NE(conn->Run(PgSiteDdl(1)[0]), "");
  EXPECT_EQ(conn->Run("ROLLBACK"), "");
  // There is no site 0, so there are no statements for it.
  EXPECT_TRUE(PgSiteDdl(0).empty());
  // Both catalogue statements can run again.
  for (const auto& sql : PgCatalogDdl())
    EXPECT_EQ(conn->Run(sql), "") << sql;
}

// Each update raises 版 by one, even one that changes nothing (2 to 3).
TEST_F(PgSchema, UpdatesMoveTheVersionAndLastKeepsTheEmbeddedOrder) {
  const int64_t id = NewSite("本町");
  ASSERT_GT(id, 0);
  ASSERT_EQ(conn->Run("SET search_path TO " + PgSiteSchemaName(id)), "");
  ASSERT_EQ(conn->Run("INSERT INTO \"業者\" (\"業者名\") VALUES ('甲')"), "");
  auto version = [&] { return conn->One("SELECT \"版\" FROM \"業者\" WHERE \"ID\"=1"); };
  EXPECT_EQ(version(), "1");
  const struct {
    const char* sql;
    const char* after;
  } steps[] = {
      {"UPDATE \"業者\" SET \"業者名\"='乙' WHERE \"ID\"=1", "2"},
      {"UPDATE \"業者\" SET \"業者名\"=\"業者名\" WHERE \"ID\"=1", "3"},
      {"UPDATE \"業者\" SET \"業者名\"='丙', \"版\"=\"版\"+1 WHERE \"ID\"=1 AND \"版\"=3", "4"},
      {"UPDATE \"業者\" SET \"業者名\"='丁', \"版\"=\"版\"+1 WHERE \"ID\"=1 AND \"版\"=3", "4"},
  };
  for (const auto& s : steps) {
    ASSERT_EQ(conn->Run(s.sql), "") << s.sql;
    EXPECT_EQ(version(), s.after) << s.sql;
  }

  // Rows of one trade in the order they were added; a missing day sorts
  // first, as in the embedded file.
  for (const char* row :
       {"('1', '2024-04-02', 1, 1, '乙建設', 2.5)", "('1', '2024-04-01', 1, 1, '甲建設', 1.25)",
        "('1', NULL, 1, 1, '無日付', 0)", "('2', '2024-04-02', 1, 1, NULL, 0.0001)"})
    ASSERT_EQ(conn->Run("INSERT INTO \"作業日誌\" (\"棟区分\", \"日付\", \"工種CD\", \"職種CD\", "
                        "\"業者名\", \"人工合計\") VALUES " +
                        std::string(row)),
              "");
  // For 棟区分 1 the rows sort as NULL, 04-01, 04-02, so last is 乙建設, and the sum 2.5+1.25+0 shows as
  // 3.7500 at scale 4. For 棟区分 2 the only 業者名 is NULL.
  ASSERT_EQ(conn->Run("SELECT \"棟区分\", last(\"業者名\" ORDER BY \"日付\" NULLS FIRST, rid), "
                      "sum(\"人工合計\") FROM \"作業日誌\" GROUP BY \"棟区分\" ORDER BY 1"),
            "");
  ASSERT_EQ(conn->Rows().size(), 2u);
  EXPECT_EQ(conn->Rows()[0], (std::vector<std::string>{"1", "乙建設", "3.7500"}));
  EXPECT_EQ(conn->Rows()[1], (std::vector<std::string>{"2", "<null>", "0.0001"}));
  // The unique row key holds on the server too.
  EXPECT_NE(conn->Run("INSERT INTO \"作業日誌\" (\"棟区分\", \"日付\", \"工種CD\", \"職種CD\") "
                      "VALUES ('1', '2024-04-01', 1, 1)"),
            "");
}

TEST_F(PgSchema, IdentitiesMovePastTheImportedIds) {
  const int64_t id = NewSite("本町");
  ASSERT_GT(id, 0);
  ASSERT_EQ(conn->Run("SET search_path TO " + PgSiteSchemaName(id)), "");
  // Rows copied with their own numbers, as an import does.
  ASSERT_EQ(conn->Run("INSERT INTO \"業者\" (\"ID\", \"業者名\") VALUES (7, '甲')"), "");
  ASSERT_EQ(conn->Run("INSERT INTO \"連続入力\" (rid, \"棟区分\", \"工種CD\", \"職種CD\") VALUES "
                      "(40, 1, 1, 1)"),
            "");
  // The reset statements move each identity past the largest number already stored.
  const auto reset = PgIdentityResetSql(id);
  EXPECT_FALSE(reset.empty());
  for (const auto& sql : reset)
    ASSERT_EQ(conn->Run(sql), "") << sql;
  ASSERT_EQ(conn->Run("INSERT INTO \"業者\" (\"業者名\") VALUES ('乙')"), "");
  // The copied ID 7 is followed by 8.
  EXPECT_EQ(conn->One("SELECT max(\"ID\") FROM \"業者\""), "8");
  ASSERT_EQ(conn->Run("INSERT INTO \"連続入力\" (\"棟区分\", \"工種CD\", \"職種CD\") VALUES "
                      "(1, 1, 2)"),
            "");
  // rid 40 is followed by 41.
  EXPECT_EQ(conn->One("SELECT max(rid) FROM \"連続入力\""), "41");
  // An empty table starts at 1.
  ASSERT_EQ(conn->Run("INSERT INTO \"補足\" (\"補足\") VALUES ('1階')"), "");
  // 補足 had no rows, so its first generated ID is 1.
  EXPECT_EQ(conn->One("SELECT \"ID\" FROM \"補足\""), "1");
}

}  // namespace
}  // namespace korva::test
