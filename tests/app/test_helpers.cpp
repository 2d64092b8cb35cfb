// Date texts, byte-width text helpers, value tables, the common error box and
// the workbook extension rule.
#include <gtest/gtest.h>

#include "common/app_common.h"
#include "common/hourglass.h"
#include "common/sub_main.h"
#include "data/engine/errinfo.h"
#include "support/scripted_services.h"

namespace korva {
namespace {

TEST(DateEdit, ConvertsByMode) {
  struct Case {
    const char* in;
    int mode;
    const char* out;
  };
  // Mode 0 writes yyyy/mm/dd as 年月日 and pads a one-digit month or day with a space; unreadable
  // text gives zeros. Mode 1 gives a year count in which 1989 is 1, continued past 2019 (2020
  // gives 32). Mode 5 goes back: "30" gives 2018, and empty gives 1988.
  for (const Case& c : std::initializer_list<Case>{
           {"2005/03/01", 0, "2005年 3月 1日"},
           {"2005/11/30", 0, "2005年11月30日"},
           {"2018/12/25", 0, "2018年12月25日"},
           {"2019/01/10", 0, "2019年 1月10日"},
           {"abcd/ef/gh", 0, "0年 0月 0日"},
           {"2018", 1, "30"},
           {"2020/04/01", 1, "32"},
           {"1989", 1, "1"},
           {"30", 5, "2018"},
           {"01", 5, "1989"},
           {"", 5, "1988"},
       }) {
    EXPECT_EQ(DateEdit(c.in, c.mode), c.out) << c.in << " mode " << c.mode;
  }
  // The space padding keeps every date the same byte length.
  EXPECT_EQ(DateEdit("2005/03/01", 0).size(), std::string("2005年 3月 1日").size());
}

TEST(DateEdit, DayLabelAddsTheWeekday) {
  // The weekday follows the date in full-width parentheses: 2005/03/01 gives （火）.
  EXPECT_EQ(DayLabel("2005/03/01"), "2005年 3月 1日（火）");
  EXPECT_EQ(DayLabel("2024/06/09"), "2024年 6月 9日（日）");
}

TEST(ByteWidth, PadStringMeasuresShiftJisBytes) {
  struct Case {
    std::string in;
    int width;
    bool left;
    std::string out;
  };
  // Widths count Shift_JIS bytes: a kanji is 2 and a half-width kana is 1. A text already too long
  // ("安全帯" at 4) is not cut. The emoji counts as one byte, so width 2 adds one space.
  for (Case c : std::vector<Case>{{"安全", 6, false, "安全  "},
                                  {"安全", 6, true, "  安全"},
                                  {"ｱｲ", 3, false, "ｱｲ "},
                                  {"安全帯", 4, false, "安全帯"},
                                  {"😀", 2, false, "😀 "}}) {
    std::string text = c.in;
    EXPECT_EQ(PadString(text, c.width, c.left), c.out) << c.in;
    // PadString also changes its argument in place.
    EXPECT_EQ(text, c.out);
  }
}

TEST(ByteWidth, CutStringNeverSplitsADoubleByteCharacter) {
  struct Case {
    std::string in;
    int width;
    std::string head, rest;
  };
  // The head takes at most width bytes but never half a kanji: "1安全" at 2 stops before 安, whose
  // bytes would be 2 and 3. A width of 0 leaves the whole text in rest, and the emoji counts as
  // one byte.
  for (const Case& c : std::vector<Case>{{"12 安全帯", 3, "12 ", "安全帯"},
                                         {"1安全", 2, "1", "安全"},
                                         {"1安全", 3, "1安", "全"},
                                         {"安全", 4, "安全", ""},
                                         {"安全", 9, "安全", ""},
                                         {"安全", 0, "", "安全"},
                                         {"a😀安", 2, "a😀", "安"}}) {
    // Both outputs start with other text, to show that CutString overwrites them.
    std::string head = "x", rest = "y";
    CutString(c.in, c.width, head, rest);
    EXPECT_EQ(head, c.head) << c.in << " / " << c.width;
    EXPECT_EQ(rest, c.rest) << c.in << " / " << c.width;
  }
}

TEST(XlsExt, LeadingNumberAboveElevenMeansXlsx) {
  // Only the leading number counts, and anything above 11 gives .xlsx ("11.9" does). Surrounding
  // spaces and trailing text are ignored, and empty or non-numeric text gives .xls.
  for (auto [version, ext] : {std::pair{"11.0", ".xls"},
                              {"12.0", ".xlsx"},
                              {"14.0", ".xlsx"},
                              {"16.0", ".xlsx"},
                              {"junk", ".xls"},
                              {"", ".xls"},
                              {" 16.0 (Build)", ".xlsx"},
                              {"11.9", ".xlsx"}}) {
    EXPECT_EQ(XlsExtFor(version), ext) << version;
  }
}

TEST(ValueTables, CopyTransposeAndClearKeepBounds) {
  ValueTable src(2, 3);
  for (long i = 1; i <= 2; ++i) {
    for (long j = 1; j <= 3; ++j)
      src(i, j) = engine::Value(static_cast<int>(i * 10 + j));
  }
  ValueTable target(4, 5);
  // Indexes start at 1. The offset (2, 3) puts src(1,1) at target(2,3) and src(2,3) at
  // target(3,5), and cells outside the copy stay null.
  ASSERT_TRUE(CopyArray(src, target, 2, 3));
  EXPECT_EQ(target(2, 3).AsLong(), 11);
  EXPECT_EQ(target(3, 5).AsLong(), 23);
  EXPECT_TRUE(target(1, 1).IsNull());
  ValueTable small(2, 2);
  // A copy that does not fit fails, and small(2,2) stays null.
  EXPECT_FALSE(CopyArray(src, small, 1, 1));
  EXPECT_TRUE(small(2, 2).IsNull());

  ValueTable t;
  TransArray(src, t);
  EXPECT_EQ(t.UBound(1), 3);
  EXPECT_EQ(t.UBound(2), 2);
  EXPECT_EQ(t(3, 2).AsLong(), 23);

  // ClearArray nulls the cells but keeps the bounds.
  ClearArray(src);
  EXPECT_TRUE(src(2, 3).IsNull());
  EXPECT_EQ(src.UBound(2), 3);
}

TEST(DispError, ShowsTheRecordedFailureOnce) {
  test::ScriptedServices svc;
  ClearErr();
  // With no error recorded, the box shows "VB NO ERROR".
  DispError("");
  SetErr(3024, "ファイルが見つかりません", "engine");
  DispError("帳票の出力に失敗しました.");
  // After a recorded error has been shown once, the next call shows only its own text.
  DispError("次");
  ASSERT_EQ(svc.Messages().size(), 3u);
  EXPECT_EQ(svc.Messages()[0].text, "VB NO ERROR");
  EXPECT_EQ(svc.Messages()[1].text,
            "帳票の出力に失敗しました.\r\rError #3024\r ファイルが見つかりません\r (Source: "
            "engine)\r");
  EXPECT_EQ(svc.Messages()[1].icon, MsgIcon::Error);
  EXPECT_EQ(svc.Messages()[1].title, "Korvaplan");
  EXPECT_EQ(svc.Messages()[2].text, "次");
}

TEST(SetHourglass, SwitchesTheBusyPointer) {
  test::ScriptedServices svc;
  SetHourglass(-1);
  EXPECT_EQ(svc.BusyDepth(), 1);
  // -1 turns the busy pointer on and 0 turns it off.
  SetHourglass(0);
  EXPECT_EQ(svc.BusyDepth(), 0);
}

// A guard released early (before a message box) leaves an outer guard's
// busy pointer on when it goes out of scope.
TEST(Hourglass, DoneRestoresOnceAndLeavesAnOuterGuardOn) {
  test::ScriptedServices svc;
  {
    Hourglass outer;
    {
      Hourglass inner;
      EXPECT_EQ(svc.BusyDepth(), 2);
      inner.Done();
      EXPECT_EQ(svc.BusyDepth(), 1);
      inner.Done();
      EXPECT_EQ(svc.BusyDepth(), 1);
    }
    EXPECT_EQ(svc.BusyDepth(), 1);
  }
  EXPECT_EQ(svc.BusyDepth(), 0);
  // Each guard turned the pointer on once, and the second Done had no effect.
  EXPECT_EQ(svc.BusyOnCount(), 2);
}

}  // namespace
}  // namespace korva
