// Shift-JIS conversion, the settings file and the product folder rule.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/app_paths.h"
#include "common/ini_file.h"
#include "common/sjis.h"
#include "data/engine/errinfo.h"
#include "support/temp_dir.h"

namespace korva {
namespace {

// Reads the whole file in binary mode, so the tests compare exact encoded bytes, CRLF included; a
// missing file gives an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Sjis, RoundTripsAndMeasuresBytes) {
  // The result is compared against fixed encoded bytes: three characters become six bytes.
  EXPECT_EQ(ToSjis("安全帯"), "\x88\xc0\x91\x53\x91\xd1");
  EXPECT_EQ(FromSjis(ToSjis("12 ｱｲ 安全帯")), "12 ｱｲ 安全帯");
  // Counts encoded bytes: two digits, two half-width kana and two spaces take one byte each (6),
  // and three kanji take two each (6), for 12 in all.
  EXPECT_EQ(SjisLen("12 ｱｲ 安全帯"), 12u);
  // A character outside the code page becomes one "?" byte.
  bool lossless = true;
  // The optional flag reports that something was replaced.
  EXPECT_EQ(ToSjis("a😀b", &lossless), "a?b");
  EXPECT_FALSE(lossless);
  // A byte that cannot be decoded reads as "?".
  EXPECT_EQ(FromSjis("a\x80z"), "a?z");
}

TEST(Sjis, PrefixNeverSplitsADoubleByteCharacter) {
  std::string s = ToSjis("1安全");
  // "1安全" is 1 + 2 + 2 = 5 bytes. A 2-byte limit would cut 安 in half, so only "1" is kept; 3 bytes
  // keep "1安"; a limit past the end returns the whole string.
  EXPECT_EQ(SjisPrefix(s, 2), "1");
  EXPECT_EQ(SjisPrefix(s, 3), ToSjis("1安"));
  EXPECT_EQ(SjisPrefix(s, 10), s);
}

class Ini : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Encodes the text to Shift-JIS before saving, as the real settings file is stored, and returns
  // the path.
  std::string Write(const std::string& utf8) { return dir.Write("Korva.ini", ToSjis(utf8)); }
};

TEST_F(Ini, ReadsKeysIgnoringCaseBlanksAndQuotes) {
  // Shows the reader trimming blanks around keys and values, removing surrounding double quotes,
  // skipping the ';' comment line and accepting CRLF line ends.
  std::string path = Write(
      "; 設定\r\n[db]\r\n  DATA = C:\\コルバ\\作業所\\本町\\Nippou.accdb  \r\n"
      "Master=\"C:\\x\\Master.accdb\"\r\n[工事報告書]\r\n行数=40\r\n");
  std::string v;
  // Section and key names match in any letter case.
  ASSERT_TRUE(GetIniString("DB", "Data", path, v));
  EXPECT_EQ(v, "C:\\コルバ\\作業所\\本町\\Nippou.accdb");
  ASSERT_TRUE(GetIniString("Db", "master", path, v));
  EXPECT_EQ(v, "C:\\x\\Master.accdb");
  ASSERT_TRUE(GetIniString("工事報告書", "行数", path, v));
  EXPECT_EQ(v, "40");
}

TEST_F(Ini, MissingOrEmptyLeavesValueUnchanged) {
  // Empty value, blank value, key from another section, missing section and missing file: each
  // returns false and leaves v untouched.
  std::string path = Write("[DB]\nData=\nMaster=   \n[Other]\nKey=x\n");
  for (auto [section, key, file] : {std::tuple{"DB", "Data", path},
                                    {"DB", "Master", path},
                                    {"DB", "Key", path},
                                    {"None", "Data", path},
                                    {"DB", "Data", dir.File("missing.ini")}}) {
    std::string v = "before";
    EXPECT_FALSE(GetIniString(section, key, file, v)) << section << "/" << key;
    EXPECT_EQ(v, "before");
  }
}

TEST_F(Ini, ValueIsCutTo127BytesWithoutSplittingACharacter) {
  std::string exact(127, 'a');
  std::string longer(200, 'b');
  // 126 single bytes then a double-byte character across bytes 127 and 128.
  std::string split = std::string(126, 'c') + "安x";
  std::string path =
      Write("[S]\nexact=" + exact + "\nlonger=" + longer + "\nsplit=" + split + "\n");
  std::string v;
  ASSERT_TRUE(GetIniString("S", "exact", path, v));
  EXPECT_EQ(v, exact);
  ASSERT_TRUE(GetIniString("S", "longer", path, v));
  // 200 bytes are cut to the first 127.
  EXPECT_EQ(v, std::string(127, 'b'));
  ASSERT_TRUE(GetIniString("S", "split", path, v));
  EXPECT_EQ(v, std::string(126, 'c'));
}

TEST_F(Ini, SurvivesBadBytesAndLargeFiles) {
  // A megabyte of bytes that do not decode, before the section, must neither stop nor derail the
  // reader.
  std::string junk(1 << 20, '\x81');
  std::string path = dir.Write("Korva.ini", junk + "\n[DB]\nData=\x80\x81\n");
  std::string v;
  EXPECT_TRUE(GetIniString("DB", "Data", path, v));
  // Each of the two bad bytes in the value reads as one "?".
  EXPECT_EQ(v, "??");
}

TEST_F(Ini, WriterKeepsOtherLinesAndEncoding) {
  std::string original =
      "; "
      "コメント\r\n[DB]\r\nData=C:\\古い\\Nippou.accdb\r\nMaster=M\r\n\r\n[工事報告書]\r\n行数="
      "40\r\n";
  std::string path = Write(original);
  // The key is found in any case and rewritten with the spelling given here. A new key goes at the
  // end of its section, before the blank line; a new section goes at the end of the file. Every
  // other line, CRLF and Shift-JIS are kept.
  ASSERT_TRUE(WriteIniString("db", "DATA", "/現場/新しい/Nippou.accdb", path));
  ASSERT_TRUE(WriteIniString("DB", "追加", "値", path));
  ASSERT_TRUE(WriteIniString("新しい節", "鍵", "1", path));
  EXPECT_EQ(Slurp(path),
            ToSjis("; コメント\r\n[DB]\r\nDATA=/現場/新しい/Nippou.accdb\r\nMaster=M\r\n追加=値\r\n"
                   "\r\n[工事報告書]\r\n行数=40\r\n[新しい節]\r\n鍵=1\r\n"));
}

TEST_F(Ini, WriterCreatesTheFileAndRefusesWhatItCannotStore) {
  std::string path = dir.File("new.ini");
  // A missing file is created, with CRLF line ends.
  ASSERT_TRUE(WriteIniString("DB", "Data", "データ", path));
  EXPECT_EQ(Slurp(path), ToSjis("[DB]\r\nData=データ\r\n"));
  // A line break in the value, a character Shift-JIS cannot hold and a path inside a missing
  // folder are refused; the check below shows the file is unchanged.
  EXPECT_FALSE(WriteIniString("DB", "Data", "a\nb", path));
  EXPECT_FALSE(WriteIniString("DB", "Data", "😀", path));
  EXPECT_FALSE(WriteIniString("DB", "Data", "x", dir.File("no/such/folder.ini")));
  EXPECT_EQ(Slurp(path), ToSjis("[DB]\r\nData=データ\r\n"));
}

TEST_F(Ini, ReadValueEndsAtItsFirstNul) {
  // The length is passed explicitly so the embedded NULs stay in the string.
  std::string path = dir.Write("Korva.ini", std::string("[DB]\nData=/a/b\0/c\nMaster=\0x\n", 28));
  std::string v = "before";
  ASSERT_TRUE(GetIniString("DB", "Data", path, v));
  EXPECT_EQ(v, "/a/b");
  v = "before";
  // Master's value ends at a NUL before any character, so it counts as empty and is reported as
  // missing.
  EXPECT_FALSE(GetIniString("DB", "Master", path, v));
  EXPECT_EQ(v, "before");
}

TEST_F(Ini, WriterRefusesWhatTheReaderWouldNotGiveBackWhole) {
  std::string path = Write("[DB]\r\nData=old\r\n");
  const std::string before = Slurp(path);
  // 63 double-byte characters and one single byte: 127 bytes fit.
  std::string fits;
  for (int i = 0; i < 63; ++i)
    fits += "安";
  fits += "a";
  ASSERT_EQ(SjisLen(fits), 127u);
  struct Case {
    std::string value;
    bool ok;
  } cases[] = {{std::string(127, 'x'), true},   {fits, true},
               {std::string(128, 'x'), false},  {fits + "b", false},
               {std::string("a\0b", 3), false}, {"a\rb", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.size());
    // The error is cleared before each write, so a failing case's check sees only its own error.
    korva::ClearErr();
    EXPECT_EQ(WriteIniString("DB", "Data", c.value, path), c.ok);
    if (c.ok) {
      std::string v;
      ASSERT_TRUE(GetIniString("DB", "Data", path, v));
      EXPECT_EQ(v, c.value);
    } else {
      EXPECT_FALSE(korva::Err().description.empty());
    }
  }
  // Writing "old" again brings back the original bytes.
  ASSERT_TRUE(WriteIniString("DB", "Data", "old", path));
  EXPECT_EQ(Slurp(path), before);
  EXPECT_FALSE(WriteIniString("DB", "Data", std::string(200, 'x'), path));
  // The error text names the 127-byte limit.
  EXPECT_NE(korva::Err().description.find("127バイト"), std::string::npos);
}

TEST_F(Ini, SeveralKeysAreWrittenAllOrNothing) {
  std::string path = Write("[DB]\r\nData=/old/Nippou.accdb\r\nMaster=/old/Master.accdb\r\n");
  const std::string before = Slurp(path);
  // The second value is too long, so the whole batch is refused and the first key is not written
  // either.
  EXPECT_FALSE(WriteIniStrings(
      {{"DB", "Data", "/new/Nippou.accdb"}, {"DB", "Master", "/new/" + std::string(130, 'm')}},
      path));
  EXPECT_EQ(Slurp(path), before);
  // A valid batch replaces both keys in place and appends the new section with its key.
  ASSERT_TRUE(WriteIniStrings({{"DB", "Data", "/new/Nippou.accdb"},
                               {"DB", "Master", "/new/Master.accdb"},
                               {"工事報告書", "行数", "40"}},
                              path));
  EXPECT_EQ(Slurp(path), ToSjis("[DB]\r\nData=/new/Nippou.accdb\r\nMaster=/new/Master.accdb\r\n"
                                "[工事報告書]\r\n行数=40\r\n"));
}

TEST_F(Ini, ReplaceKeepsTheModeAndWritesThroughALink) {
  namespace fs = std::filesystem;
  fs::create_directories(dir.path() / "shared");
  std::string real = dir.Write("shared/Korva.ini", ToSjis("[DB]\r\nData=a\r\n"));
  ::chmod(real.c_str(), 0640);
  std::string link = dir.File("Korva.ini");
  fs::create_symlink("shared/Korva.ini", link);
  ASSERT_TRUE(WriteIniString("DB", "Data", "b", link));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
  EXPECT_EQ(Slurp(real), ToSjis("[DB]\r\nData=b\r\n"));
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // Nothing is left beside the file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "shared"), fs::directory_iterator()),
            1);
}

// If the app path ends in System, in any letter case, the result is its parent. Otherwise it is
// the environment value when that is non-empty, else home plus "/コルバ"; nullptr and "" both skip
// the environment.
TEST(ProductFolder, FollowsTheSystemFolderThenTheEnvironmentThenHome) {
  EXPECT_EQ(ProductFolderFor("/opt/コルバ/System", "/env", "/home/u"), "/opt/コルバ");
  EXPECT_EQ(ProductFolderFor("/opt/コルバ/SYSTEM", nullptr, "/home/u"), "/opt/コルバ");
  EXPECT_EQ(ProductFolderFor("/build/app", "/env", "/home/u"), "/env");
  EXPECT_EQ(ProductFolderFor("/build/app", "", "/home/u"), "/home/u/コルバ");
}

TEST(ProductFolder, SystemFolderIsFoundInAnyLetterCase) {
  test::TempDir dir;
  std::string product = dir.path().string();
  // With no system folder present the path uses "SYSTEM"; once "System" exists, its own spelling
  // is used.
  EXPECT_EQ(IniPath(product), product + "/SYSTEM/Korva.ini");
  std::filesystem::create_directories(dir.path() / "System");
  EXPECT_EQ(IniPath(product), product + "/System/Korva.ini");
  // ProductFolder and GetFilePath are derived from the app path set here; it is reset to "" so
  // later tests do not see it.
  SetAppPathForTest(product + "/System");
  EXPECT_EQ(ProductFolder(), product);
  EXPECT_EQ(GetFilePath(), product + "/FILE");
  SetAppPathForTest("");
}

}  // namespace
}  // namespace korva
