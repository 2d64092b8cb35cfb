// Drawing the man-day chart with Qt Charts: the periods' man-days as stacked
// bars (by work type or by trade) on the left axis and the cumulative
// man-days as a line on the right axis. The screen shows it; korva-cli and
// the screen's export write it as PNG or PDF.
#pragma once

#include <QSize>
#include <QString>

#include <string>

#include "charts/chart_figures.h"

class QChart;

namespace korva::charts {

// Size of a written chart in pixels (PNG) or its proportions (PDF).
inline constexpr QSize kExportSize{1600, 900};

// The chart of the figures; the caller owns it.
QChart* MakeChart(const Figures& figures, const QString& title);

// Writes the chart to `path`: PDF when the name ends in ".pdf" (any case),
// else PNG. False when the file cannot be written. Needs a QApplication
// (the offscreen platform will do).
[[nodiscard]] bool SaveChart(const Figures& figures, const QString& title, const std::string& path,
                             QSize size = kExportSize);

// What a hover shows: the period, the series' man-days, the period's total
// and the cumulative man-days ("2024/05/01 型枠工 12.5人工（計 40.0・累計 1,234.5）").
std::string BarText(const Figures& figures, int series, int period);
std::string CumulativeText(const Figures& figures, int period);

// The chart's title: the site, the building and the days drawn.
QString ChartTitle(const std::string& site, const std::string& 棟名, const Figures& figures);

}  // namespace korva::charts
