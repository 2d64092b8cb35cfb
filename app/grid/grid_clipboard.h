// Cells as text the way spreadsheets exchange them through the clipboard:
// columns separated by tabs, rows ending in CR LF; a cell holding a tab, a
// line break or a leading quote is quoted with doubled inner quotes.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace korva::grid {

QString ToTabText(const std::vector<QStringList>& rows);
// Any line end is accepted; one final line end does not make an extra row.
std::vector<QStringList> FromTabText(const QString& text);

}  // namespace korva::grid
