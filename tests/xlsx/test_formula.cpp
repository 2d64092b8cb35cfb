// R1C1 to A1 conversion and the reference edits made when rows move.
#include <gtest/gtest.h>

#include "reports/xlsx/cell_ref.h"
#include "reports/xlsx/formula.h"

namespace korva::xlsx {

// Each formula is converted for a cell at row, col: R[n] and C[n] count from that cell, while
// plain Rn and Cn are absolute and gain a $. For example, =RC[2]*R5C at row 3, column 2 gives D3
// and B$5. A row above 1 gives #REF!, and text in quotes and sheet names stays as it is.
TEST(XlsxFormula, R1C1ToA1Table) {
  struct Case {
    const char* formula;
    int row, col;
    const char* expected;
  } cases[] = {
      {"=SUM(R[-66]C:R[-1]C)", 73, 3, "=SUM(C7:C72)"},
      {"=SUM(R[-31]C:R[-2]C)", 36, 4, "=SUM(D5:D34)"},
      {"=SUM(R[-5]C:R[-1]C)", 8, 19, "=SUM(S3:S7)"},
      {"=R1C1+R[1]C[-1]", 5, 5, "=$A$1+D6"},
      {"=RC[2]*R5C", 3, 2, "=D3*B$5"},
      {"=R[-1]C", 1, 1, "=#REF!"},
      {"=SUM(R[-1])", 4, 1, "=SUM(3:3)"},
      {"=SUM(C[1])", 4, 1, "=SUM(B:B)"},
      {"='4-1 工事進捗説明書'!R3C4", 1, 1, "='4-1 工事進捗説明書'!$D$3"},
      {"=\"R[1]C\"&R[1]C", 1, 1, "=\"R[1]C\"&A2"},
      {"=ROUND(RC[-1],1)", 2, 2, "=ROUND(A2,1)"},
      // Plain A1 formulas stay as they are, even where they could read as R1C1.
      {"=SUM(C7:C72)", 73, 3, "=SUM(C7:C72)"},
      {"=C5+RC1", 1, 1, "=C5+RC1"},
      {"=COUNT(A1:B2)", 1, 1, "=COUNT(A1:B2)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(R1C1ToA1(c.formula, c.row, c.col), c.expected) << c.formula;
}

// The arguments are the formula, the sheet it sits on, the sheet whose rows moved, the first moved
// row and the count. Inserting 2 rows at row 5 turns A9 into A11 and $B$12 into $B$14, while A1
// stays.
TEST(XlsxFormula, ShiftRowsMovesReferencesAtAndBelow) {
  EXPECT_EQ(ShiftRows("SUM(A1:A9)+A10+$B$12", "S", "S", 5, 2), "SUM(A1:A11)+A12+$B$14");
  // The formula sits on Other, so only the reference qualified with Data moves.
  EXPECT_EQ(ShiftRows("Data!A8+A8", "Other", "Data", 5, 2), "Data!A10+A8");
  // A range ending at row 58 lies above row 59 and stays; whole columns never move.
  EXPECT_EQ(ShiftRows("'作業 2'!$A$1:$I$58", "", "作業 2", 59, 58), "'作業 2'!$A$1:$I$58");
  EXPECT_EQ(ShiftRows("'作業 2'!$A:$I", "", "作業 2", 1, 58), "'作業 2'!$A:$I");
  // A reference pushed past the last row, 1048576, becomes #REF!.
  EXPECT_EQ(ShiftRows("A1048576", "S", "S", 3, 1), "#REF!");
  EXPECT_EQ(ShiftRows("IF(A5=\"A5\",LOG10(A5),0)", "S", "S", 1, 1), "IF(A6=\"A5\",LOG10(A6),0)");
}

// OffsetRelative moves only the relative parts: C7 moved by 58 rows is C65, while $D$1 and D$2
// stay. RenameSheet matches the old name regardless of case and quotes the new one when it has a
// space.
TEST(XlsxFormula, OffsetAndRename) {
  EXPECT_EQ(OffsetRelative("SUM(C7:C72)*$D$1+D$2", 58, 0), "SUM(C65:C130)*$D$1+D$2");
  EXPECT_EQ(OffsetRelative("A1", -1, 0), "#REF!");
  EXPECT_EQ(RenameSheet("'作業指示書 (2)'!$A:$I", "作業指示書 (2)", "作業指示書2"),
            "'作業指示書2'!$A:$I");
  EXPECT_EQ(RenameSheet("Data!A1+data!B2+Other!C3", "Data", "Sheet 1"),
            "'Sheet 1'!A1+'Sheet 1'!B2+Other!C3");
}

// Column names of structured references are texts, like string literals:
// "Table1[Q1]" names a column, not cell Q1.
TEST(XlsxFormula, StructuredReferencesKeepTheirColumnNames) {
  struct Case {
    const char* formula;
    const char* moved;  // one row down
  } cases[] = {
      {"SUM(Table1[Q1])+A1", "SUM(Table1[Q1])+A2"},
      {"Table1[[#This Row],[Q1]]*B2", "Table1[[#This Row],[Q1]]*B3"},
      {"SUM(表1[[Q1]:[Q2]])", "SUM(表1[[Q1]:[Q2]])"},
      {"T['[A1']]+T[[A1]]", "T['[A1']]+T[[A1]]"},
      {"T[A1", "T[A1"},  // unclosed: left as it is
      {"IF(Table1[@Q1]>0,A1)", "IF(Table1[@Q1]>0,A2)"},
  };
  // Moving a formula down one row and inserting one row at row 1 give the same result, so both are
  // checked against one expected text.
  for (const auto& c : cases) {
    EXPECT_EQ(OffsetRelative(c.formula, 1, 0), c.moved) << c.formula;
    EXPECT_EQ(ShiftRows(c.formula, "S", "S", 1, 1), c.moved) << c.formula;
  }
  // Offsets that would go past every row, in either direction, give #REF! instead of wrapping.
  EXPECT_EQ(OffsetRelative("A1", 2000000000, 0), "#REF!");
  EXPECT_EQ(OffsetRelative("A5", -2000000000, 0), "#REF!");
}

// Columns are numbered from 1 up to XFD, which is 16384, and rows from 1 to 1048576. ParseRect
// puts reversed corners in order.
TEST(XlsxFormula, CellReferences) {
  EXPECT_EQ(ColumnName(1), "A");
  EXPECT_EQ(ColumnName(27), "AA");
  EXPECT_EQ(ColumnName(16384), "XFD");
  EXPECT_EQ(ColumnNumber("XFE"), 0);
  EXPECT_FALSE(ParseA1("A0"));
  EXPECT_FALSE(ParseA1("A1048577"));
  const auto r = ParseRect("J73:A1");
  ASSERT_TRUE(r);
  EXPECT_EQ(RectText(*r), "A1:J73");
}

}  // namespace korva::xlsx
