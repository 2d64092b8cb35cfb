/*
 * Builds the man-day chart from a Figures record and writes it out. MakeChart turns each series
 * into a coloured bar set stacked per period and the cumulative man-days into a line. Both hang on
 * one category axis, with separate left and right value axes sized by AxisTop. SaveChart renders a
 * hidden QChartView of that chart into a PDF page or a PNG image, chosen by the file's extension.
 * BarText, CumulativeText and ChartTitle build texts from the same Figures, indexing its labels,
 * series values, totals and cumulative vectors by period.
 */
#include "charts/manday_chart.h"

#include <QApplication>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFileInfo>
#include <QImage>
#include <QLegend>
#include <QLineSeries>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace korva::charts {

namespace {

// Distinct colours for up to sixteen series; more repeat.
const QColor& Colour(size_t i) {
  static const QColor palette[] = {
      QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c),
      QColor(0xd6, 0x27, 0x28), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
      QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22),
      QColor(0x17, 0xbe, 0xcf), QColor(0xae, 0xc7, 0xe8), QColor(0xff, 0xbb, 0x78),
      QColor(0x98, 0xdf, 0x8a), QColor(0xff, 0x98, 0x96), QColor(0xc5, 0xb0, 0xd5),
      QColor(0xc4, 0x9c, 0x94)};
  // Wraps by modulo, so series 16 takes the colour of series 0 and series 17 that of series 1.
  return palette[i % std::size(palette)];
}

// A nice upper bound for an axis that shows `top`.
double AxisTop(double top) {
  // An empty or all-zero chart still gets an axis from 0 to 10 rather than a range of zero height.
  if (top <= 0) return 10;
  // The power of ten at or below top: a top of 340 gives a step of 100.
  const double step = std::pow(10.0, std::floor(std::log10(top)));
  // Takes the first multiplier that leaves at least 5% headroom: 340 needs 357, so 3 (300) fails
  // and 4 gives 400.
  for (double m : {1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0})
    if (m * step >= top * 1.05) return m * step;
  // Reached only when top lies within 5% below the next power of ten (980 gives 1000), so the
  // headroom is smaller there but the highest value still fits.
  return 10 * step;
}

// The label of period i on the axis: short, but with the year where it
// changes (and on the first label).
QString AxisLabel(const Figures& f, size_t i, size_t previous) {
  const std::string& label = f.labels[i];
  // Labels are compared by their first four characters; previous SIZE_MAX marks the first label,
  // which always keeps its year.
  const bool sameYear =
      previous != SIZE_MAX && f.labels[previous].substr(0, 4) == label.substr(0, 4);
  // A seven-character label such as 2024/05 shortens to 05月 within the same year; longer ones such
  // as 2024/05/01 drop their first five characters, giving 05/01.
  if (label.size() == 7) return QString::fromStdString(sameYear ? label.substr(5) + "月" : label);
  return QString::fromStdString(sameYear ? label.substr(5) : label);
}

}  // namespace

QChart* MakeChart(const Figures& f, const QString& title) {
  auto* chart = new QChart();
  chart->setTitle(title);
  QFont titleFont = chart->titleFont();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
  titleFont.setBold(true);
  chart->setTitleFont(titleFont);
  chart->legend()->setAlignment(Qt::AlignBottom);
  chart->setAnimationOptions(QChart::NoAnimation);

  const size_t n = f.labels.size();
  auto* bars = new QStackedBarSeries();
  bars->setBarWidth(n > 120 ? 1.0 : 0.8);
  for (size_t s = 0; s < f.series.size(); ++s) {
    auto* set = new QBarSet(QString::fromStdString(f.series[s].name));
    // The rest of the trades in a quiet grey, apart from the named ones.
    const bool rest = f.series[s].工種CD == 0 && f.series[s].職種CD == 0;
    const QColor colour = rest ? QColor(0xc8, 0xc8, 0xc8) : Colour(s);
    set->setColor(colour);
    set->setBorderColor(n > 120 ? colour : colour.darker(130));
    // One value per period, appended in order, so bar k lands on period k.
    for (const Currency& v : f.series[s].values)
      set->append(v.ToDouble());
    bars->append(set);
  }
  chart->addSeries(bars);

  auto* line = new QLineSeries();
  line->setName(QStringLiteral("累計"));
  QPen pen(QColor(0x10, 0x10, 0x10));
  pen.setWidthF(2.5);
  line->setPen(pen);
  for (size_t i = 0; i < n; ++i)
    line->append(static_cast<double>(i), f.cumulative[i].ToDouble());
  chart->addSeries(line);

  // Periods on a value axis whose labels stand under every k-th bar, so
  // that a long period stays readable.
  auto* x = new QCategoryAxis();
  x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  // Half a slot of margin on each side centres bar i on i; with no periods the range is -0.5 to
  // 0.5.
  x->setRange(-0.5, n > 0 ? static_cast<double>(n) - 0.5 : 0.5);
  // One label per k periods with k = ceil(n/16): 40 periods give k = 3 and labels at 0, 3, …, 39,
  // which is 14 labels.
  const size_t step = std::max<size_t>(1, (n + 15) / 16);
  size_t previous = SIZE_MAX;
  for (size_t i = 0; i < n; i += step) {
    x->append(AxisLabel(f, i, previous), static_cast<double>(i));
    // The year is judged against the previous shown label, not the adjacent period, so it
    // reappears wherever the visible labels cross a year.
    previous = i;
  }
  x->setGridLineVisible(false);
  // The label angle is tilted only when there is more than one period.
  x->setLabelsAngle(n > 1 ? -45 : 0);
  chart->addAxis(x, Qt::AlignBottom);
  bars->attachAxis(x);
  line->attachAxis(x);

  double top = 0;
  // The left axis is sized from the largest period total, because the bars stack to that height
  // rather than to any single series value.
  for (const Currency& t : f.totals)
    top = std::max(top, t.ToDouble());
  auto* y = new QValueAxis();
  y->setTitleText(QStringLiteral("人工"));
  y->setRange(0, AxisTop(top));
  y->setLabelFormat(QStringLiteral("%.0f"));
  y->setTickCount(6);
  chart->addAxis(y, Qt::AlignLeft);
  bars->attachAxis(y);

  auto* yc = new QValueAxis();
  yc->setTitleText(QStringLiteral("累計人工"));
  // The right axis is sized from the last cumulative value alone.
  yc->setRange(0, AxisTop(f.cumulative.empty() ? 0 : f.cumulative.back().ToDouble()));
  yc->setLabelFormat(QStringLiteral("%.0f"));
  yc->setTickCount(6);
  yc->setGridLineVisible(false);
  chart->addAxis(yc, Qt::AlignRight);
  line->attachAxis(yc);
  return chart;
}

bool SaveChart(const Figures& f, const QString& title, const std::string& path, QSize size) {
  // The chart is laid out in a view that never appears on screen.
  QChartView view(MakeChart(f, title));
  view.setRenderHint(QPainter::Antialiasing);
  view.setAttribute(Qt::WA_DontShowOnScreen);
  view.resize(size);
  view.show();
  // Lets the resize and show take effect, so the view has its size and layout before it is
  // painted.
  QApplication::processEvents();
  const QString file = QString::fromStdString(path);
  bool ok = false;
  // Only a .pdf name in any letter case takes this branch; every other name is written as PNG.
  if (file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
    QPdfWriter pdf(file);
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("Korvaplan"));
    // The page is A4 landscape with 10 mm margins on every side.
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                  QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    QPainter painter;
    if (painter.begin(&pdf)) {
      // The view's picture fitted into the printable page, proportions
      // kept. An empty target already stands for the whole page, so no
      // painter scale goes with it (that drew the chart several times too
      // large, a corner of it on the page).
      view.render(&painter, QRectF(painter.viewport()), view.viewport()->rect(),
                  Qt::KeepAspectRatio);
      ok = painter.end();
    }
  } else {
    QImage image(size, QImage::Format_ARGB32);
    // Filled white first, so areas the chart leaves unpainted are not transparent in the PNG.
    image.fill(Qt::white);
    QPainter painter(&image);
    view.render(&painter);
    painter.end();
    ok = image.save(file, "PNG");
  }
  view.hide();
  // Success needs both the writer's own result and a file that is not empty.
  return ok && QFileInfo(file).size() > 0;
}

std::string BarText(const Figures& f, int series, int period) {
  // Indices outside the figures give an empty text rather than reading out of range.
  if (series < 0 || period < 0 || series >= static_cast<int>(f.series.size()) ||
      period >= static_cast<int>(f.labels.size()))
    return {};
  // A one-day period shows its single date; a longer one shows first～last.
  const std::string days = f.firstDays[period] == f.lastDays[period]
                               ? f.firstDays[period]
                               : f.firstDays[period] + "～" + f.lastDays[period];
  return days + " " + f.series[series].name + " " + ManDays(f.series[series].values[period]) +
         "人工（計 " + ManDays(f.totals[period]) + "・累計 " + ManDays(f.cumulative[period]) + "）";
}

std::string CumulativeText(const Figures& f, int period) {
  // An out-of-range period gives an empty text.
  if (period < 0 || period >= static_cast<int>(f.labels.size())) return {};
  return f.lastDays[period] + "までの累計 " + ManDays(f.cumulative[period]) + "人工";
}

QString ChartTitle(const std::string& site, const std::string& 棟名, const Figures& f) {
  std::string t = "人工の推移　" + site;
  if (!棟名.empty()) t += "　" + 棟名;
  // The building is added only when named, and the date range only when there are figures.
  if (!f.Empty()) t += "　" + f.from + "～" + f.to;
  return QString::fromStdString(t);
}

}  // namespace korva::charts
