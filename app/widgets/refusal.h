// Refused input is explained where it was typed: a short tool tip at the
// field (or the grid cell) saying what the field takes, while the field keeps
// its stored value. Every box and cell that refuses text goes through here,
// so the clerk always sees why nothing was taken.
#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace korva::grid {
struct CellType;
}

namespace korva::widgets {

// Shows `message` as a tool tip just below `area` of `at` (the whole widget
// when `area` is empty) and beeps. The tip appears from the event loop, once
// the edit has ended, and stays until the pointer moves, a key is pressed or
// a few seconds pass.
void ExplainRefusal(QWidget* at, const QString& message, const QRect& area = {});

// The last refusal shown in this process ("" before any): what the status
// line of a screen may repeat.
QString LastRefusal();

// What a number field takes, in the words of the screens:
// "0～999.9 の数値を入力してください．", "-99～99 の整数を入力してください．".
QString NumberAllowed(const grid::CellType& type);

// What a text field of a fixed Shift-JIS byte width takes:
// "全角40文字（半角80文字）以内で入力してください．".
QString BytesAllowed(int maxBytes);

}  // namespace korva::widgets
