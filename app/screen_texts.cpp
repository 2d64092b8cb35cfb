#include "app/screen_texts.h"

#include "common/services.h"

namespace korva::screen {

namespace {

bool IsBlank(QChar c) {
  return c.isSpace() || c == QChar(0x3000);
}

}  // namespace

std::string TrimText(const QString& text) {
  qsizetype from = 0;
  qsizetype to = text.size();
  while (from < to && IsBlank(text[from]))
    ++from;
  while (to > from && IsBlank(text[to - 1]))
    --to;
  return text.mid(from, to - from).toStdString();
}

std::string TrimText(const std::string& text) {
  return TrimText(QString::fromStdString(text));
}

void ShowError(const std::string& text) {
  ShowMsg(text, MsgIcon::Error);
}

void TableError(const std::string& table, const char* ending) {
  ShowMsg(table + ending, MsgIcon::Error);
}

}  // namespace korva::screen
