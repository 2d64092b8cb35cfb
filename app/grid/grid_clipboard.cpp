/*
 * Converts rows of cell strings to tab-separated text and back, for spreadsheet-style clipboard
 * exchange. ToTabText quotes each cell that needs it through Quoted and ends every row, the last
 * included, with CR LF. FromTabText scans one character at a time: it hands a cell that opens with
 * a quote to ReadQuoted, and it splits cells on tabs and rows on any line end.
 */
#include "app/grid/grid_clipboard.h"

namespace korva::grid {

namespace {

QString Quoted(const QString& cell) {
  // A quote that is not the first character leaves the cell bare: `a"b` is written as is, because
  // the reader treats a quote as opening a quoted cell only at the start of a cell.
  const bool needs = cell.contains(QLatin1Char('\t')) || cell.contains(QLatin1Char('\n')) ||
                     cell.contains(QLatin1Char('\r')) || cell.startsWith(QLatin1Char('"'));
  if (!needs) return cell;
  QString inner = cell;
  // Inner quotes are doubled before wrapping, so `"x` becomes `"""x"`.
  inner.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Reads a quoted cell starting at `pos` (on the opening quote); leaves `pos`
// after the closing quote.
QString ReadQuoted(const QString& text, qsizetype& pos) {
  QString cell;
  for (++pos; pos < text.size(); ++pos) {
    const QChar ch = text[pos];
    if (ch != QLatin1Char('"')) {
      cell += ch;
    } else if (pos + 1 < text.size() && text[pos + 1] == QLatin1Char('"')) {
      cell += ch;
      ++pos;
    } else {
      // Steps past the closing quote. Text that ends without a closing quote keeps everything read
      // so far.
      ++pos;
      break;
    }
  }
  return cell;
}

bool IsLineEnd(QChar ch) {
  return ch == QLatin1Char('\n') || ch == QLatin1Char('\r');
}

}  // namespace

QString ToTabText(const std::vector<QStringList>& rows) {
  QString text;
  for (const QStringList& row : rows) {
    QStringList cells;
    for (const QString& cell : row)
      cells << Quoted(cell);
    text += cells.join(QLatin1Char('\t')) + QLatin1String("\r\n");
  }
  return text;
}

std::vector<QStringList> FromTabText(const QString& text) {
  std::vector<QStringList> rows;
  QStringList row;
  QString cell;
  qsizetype pos = 0;
  while (pos < text.size()) {
    // A quote opens a quoted cell only while the cell is still empty. Characters after the closing
    // quote, up to the next tab or line end, are appended as plain text.
    if (cell.isEmpty() && text[pos] == QLatin1Char('"')) {
      cell = ReadQuoted(text, pos);
      continue;
    }
    const QChar ch = text[pos++];
    if (ch == QLatin1Char('\t')) {
      row << cell;
      cell.clear();
    } else if (IsLineEnd(ch)) {
      // CR LF counts as one line end, not as two rows.
      if (ch == QLatin1Char('\r') && pos < text.size() && text[pos] == QLatin1Char('\n')) ++pos;
      row << cell;
      cell.clear();
      rows.push_back(row);
      row.clear();
    } else {
      cell += ch;
    }
  }
  // Text after the last line end still forms a row. After a final line end both `row` and `cell`
  // are empty, so "a\tb\r\n" gives one row {a, b}, and empty text gives no rows.
  if (!cell.isEmpty() || !row.isEmpty()) {
    row << cell;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace korva::grid
