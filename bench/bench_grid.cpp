// Filling the largest instruction sheet grid: 100 trades of five rows by 14
// columns with combo and button cells, offscreen. Painting off fills the
// grid and repaints once; painting on lets the grid paint every change as it
// is written (a synchronous repaint after each write, as a grid that paints
// every change does), the way the screen behaves when a fill forgets the
// switch.
// Prints both times (median of several fills) and ends with
// "ratio: R" (painting on / painting off).
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/grid/grid.h"

using korva::Grid;
namespace grid = korva::grid;

namespace {

constexpr int kRows = 500;
constexpr int kCols = 14;

void Design(Grid& sp) {
  sp.SetMaxCols(kCols);
  sp.SetMaxRows(kRows);
  const double widths[kCols] = {9.58, 5.62, 12.58, 15.83, 13.08, 2.37, 34.5, 8, 8, 8, 8, 8, 8, 2.5};
  for (int c = 1; c <= kCols; ++c)
    sp.SetColWidth(c, widths[c - 1]);
  sp.SetRow(-1);
  sp.SetCol(5);
  sp.SetCellType(grid::CellType::MakeCombo({"かぶり厚さの確認", "型枠の通り確認", "配筋検査"}, 8));
  sp.SetCol(7);
  sp.SetCellType(grid::CellType::MakeCombo({"安全帯の使用", "開口部の養生", "足場の点検"}, 8));
  sp.SetCol(14);
  sp.SetCellType(grid::CellType::MakeButton("▼"));
  sp.SetCol(2);
  sp.SetCellType(grid::CellType::MakeDecimal(1, 0, 999.9));
  for (int c : {1, 3, 4, 6}) {
    sp.SetCol(c);
    sp.SetCellType(grid::CellType::MakeEdit(80));
  }
}

void Fill(Grid& sp, bool paintEach) {
  for (int trade = 0; trade < kRows / 5; ++trade) {
    int top = trade * 5 + 1;
    const QString texts[5][7] = {
        {"業 者 名", "", "職種", "作 業 内 容", "品 質 項 目", "", "安 全 項 目"},
        {"", "", "", "3F柱型枠建込み", "かぶり厚さの確認", "1", "安全帯の使用"},
        {QString("業者%1").arg(trade), "", "型枠大工", "3F壁型枠建込み", "型枠の通り確認", "2",
         "開口部の養生"},
        {"責任者名", "予定", "実施", "4F墨出し", "配筋検査", "3", "足場の点検"},
        {"佐藤", QString::number(trade % 9 + 0.5, 'f', 1), "", "", "", "", ""}};
    for (int r = 0; r < 5; ++r) {
      for (int c = 0; c < 7; ++c) {
        (void)sp.SetText(c + 1, top + r, texts[r][c]);
        if (paintEach) sp.repaint();  // the change is painted before the next write
      }
    }
  }
}

double TimeFill(Grid& sp, bool redrawOff) {
  sp.SetCol(1);
  sp.SetCol2(kCols);
  sp.SetRow(1);
  sp.SetRow2(kRows);
  sp.SetBlockMode(true);
  sp.ClearText();
  sp.SetBlockMode(false);
  QCoreApplication::processEvents();
  QElapsedTimer t;
  t.start();
  if (redrawOff) sp.SetReDraw(false);
  Fill(sp, !redrawOff);
  if (redrawOff) sp.SetReDraw(true);
  QCoreApplication::processEvents();  // the repaint of the filled grid
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Grid sp(nullptr, kCols, kRows);
  Design(sp);
  sp.resize(1280, 900);
  sp.show();
  QCoreApplication::processEvents();
  std::vector<double> off, on;
  for (int i = 0; i < 5; ++i) {
    off.push_back(TimeFill(sp, true));
    on.push_back(TimeFill(sp, false));
  }
  double mOff = Median(off), mOn = Median(on);
  std::printf("fill 500 x 14, painting off: %.1f ms (goal under 100 ms)\n", mOff);
  std::printf("fill 500 x 14, painting on:  %.1f ms\n", mOn);
  std::printf("ratio: %.2f\n", mOff > 0 ? mOn / mOff : 0.0);
  return 0;
}
