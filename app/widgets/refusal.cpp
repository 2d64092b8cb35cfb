/*
 * Explains refused input: ExplainRefusal records the message in a process-wide slot, beeps and
 * posts a tool tip to the widget. NumberAllowed and BytesAllowed build the messages the fields
 * show.
 */
#include "app/widgets/refusal.h"

#include <QApplication>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include "app/grid/grid_cell.h"

namespace korva::widgets {

namespace {

// Function-local static, created on first use; LastRefusal reads it back.
QString& Last() {
  static QString last;
  return last;
}

QString Bound(double v, int places) {
  return QString::number(v, 'f', places);
}

constexpr int kShowMs = 6000;

}  // namespace

void ExplainRefusal(QWidget* at, const QString& message, const QRect& area) {
  Last() = message;
  QApplication::beep();
  // With no widget, the message is still recorded and the beep still sounds.
  if (at == nullptr) return;
  // Shown once the edit has ended: the focus moving on would hide it at once.
  QTimer::singleShot(0, at, [at, message, area] {
    // The lambda is queued with `at` as its context, so it is dropped if the widget is gone first.
    // The tip hides once the pointer leaves `rect`.
    const QRect rect = area.isEmpty() ? at->rect() : area;
    QToolTip::showText(at->mapToGlobal(rect.bottomLeft()), message, at, rect, kShowMs);
  });
}

QString LastRefusal() {
  return Last();
}

QString NumberAllowed(const grid::CellType& type) {
  // Example: Decimal, 1 place, 0 to 999.9 gives "0.0～999.9 の数値…"; Integer kinds and 0 places use
  // the integer wording.
  const int places = type.kind == grid::CellKind::Decimal ? type.places : 0;
  const QString range = Bound(type.min, places) + QStringLiteral("～") + Bound(type.max, places);
  if (type.kind == grid::CellKind::Integer || places == 0) {
    return range + QStringLiteral(" の整数を入力してください．");
  }
  return range + QStringLiteral(" の数値を入力してください．");
}

// Example: 80 bytes gives 40 and 80; an odd 81 also gives 40.
QString BytesAllowed(int maxBytes) {
  return QStringLiteral("全角%1文字（半角%2文字）以内で入力してください．")
      .arg(maxBytes / 2)
      .arg(maxBytes);
}

}  // namespace korva::widgets
