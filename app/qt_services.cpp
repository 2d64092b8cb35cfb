/*
 * Implements the Services interface on Qt widgets and the clipboard. It converts std::string
 * arguments to QString and maps the program's message enums to QMessageBox icons and buttons and
 * back. Message and input boxes get Japanese button captions set directly, and a width derived
 * from their title bar so that short texts don't cut the title. Bar-separated file filters are
 * rewritten into Qt's name filter syntax before the file dialogs open; dialogs take the active
 * window as parent.
 */
#include "app/qt_services.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QImage>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringList>
#include <QTranslator>
#include <QUrl>

#include "app/conflict_dialog.h"

namespace korva {

namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

QMessageBox::Icon BoxIcon(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Information:
      return QMessageBox::Information;
    case MsgIcon::Question:
      return QMessageBox::Question;
    case MsgIcon::Warning:
      return QMessageBox::Warning;
    case MsgIcon::Error:
      return QMessageBox::Critical;
    case MsgIcon::None:
      break;
  }
  // MsgIcon::None, and any value outside the enum, give a box without an icon.
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButton Button(MsgAnswer a) {
  switch (a) {
    case MsgAnswer::Ok:
      return QMessageBox::Ok;
    case MsgAnswer::Cancel:
      return QMessageBox::Cancel;
    case MsgAnswer::Yes:
      return QMessageBox::Yes;
    case MsgAnswer::No:
      return QMessageBox::No;
    case MsgAnswer::Retry:
      return QMessageBox::Retry;
  }
  // A value outside the listed answers falls back to OK.
  return QMessageBox::Ok;
}

QMessageBox::StandardButtons Buttons(MsgButtons b) {
  switch (b) {
    case MsgButtons::Ok:
      return QMessageBox::Ok;
    case MsgButtons::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel:
      return QMessageBox::Retry | QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}

// The answer a closed box (Esc, close box) gives: Cancel where there is one,
// else No, else OK.
MsgAnswer EscapeAnswer(MsgButtons b) {
  switch (b) {
    case MsgButtons::YesNo:
      return MsgAnswer::No;
    case MsgButtons::Ok:
      return MsgAnswer::Ok;
    default:
      return MsgAnswer::Cancel;
  }
}

// Maps the button that exec() returned back to an answer by testing each answer's button in turn;
// a result that matches none gets the escape answer of the button set.
MsgAnswer Answer(int button, MsgButtons buttons) {
  for (MsgAnswer a :
       {MsgAnswer::Ok, MsgAnswer::Cancel, MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Retry}) {
    if (button == Button(a)) return a;
  }
  return EscapeAnswer(buttons);
}

}  // namespace

bool InstallJapaneseTranslations() {
  // The static flag makes later calls return true without loading again; a failed load leaves it
  // false, so a later call tries again.
  static bool installed = false;
  if (installed) return true;
  // Parented to the application instance, the translator lives as long as it does; on failure it
  // is deleted at once.
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  installed = true;
  return true;
}

QString ButtonCaption(MsgAnswer answer) {
  switch (answer) {
    case MsgAnswer::Ok:
      return QStringLiteral("OK");
    case MsgAnswer::Cancel:
      return QStringLiteral("キャンセル");
    case MsgAnswer::Yes:
      return QStringLiteral("はい");
    case MsgAnswer::No:
      return QStringLiteral("いいえ");
    case MsgAnswer::Retry:
      return QStringLiteral("再試行");
  }
  return QStringLiteral("OK");
}

QString MessageText(const std::string& text) {
  QString s = Q(text);
  // "\r\n" must be replaced first; replacing each lone "\r" first would turn every pair into two
  // line breaks.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

int TitleBarWidth(const QString& title) {
  // The title bar's font is often larger and bold; its window icon and the
  // close box (and the room the window system keeps around them) stand
  // beside the title.
  constexpr int kTitleBarButtons = 160;
  QFont font = QApplication::font();
  font.setBold(true);
  // For example, a 10 point application font is measured as 12 point bold.
  font.setPointSizeF(font.pointSizeF() * 1.2);
  return QFontMetrics(font).horizontalAdvance(title) + kTitleBarButtons;
}

QString QtFileFilter(const std::string& filter) {
  QStringList parts = Q(filter).split(QLatin1Char('|'));
  QStringList filters;
  // Walks the parts in name and pattern pairs, dropping a trailing name without patterns. For
  // example, "Text|*.txt;*.csv" gives the parts [Text, *.txt;*.csv] and the filter "Text (*.txt
  // *.csv)".
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    QString name = parts[i].trimmed();
    // A name that already ends in ')' is taken to carry its own patterns and is left as it is.
    if (!name.endsWith(QLatin1Char(')'))) name += QStringLiteral(" (%1)").arg(patterns);
    filters << name;
  }
  // A string without any bar passes through as one Qt filter; an empty string gives no filter.
  if (parts.size() == 1 && !parts[0].isEmpty()) filters << parts[0];
  return filters.join(QStringLiteral(";;"));
}

MsgAnswer QtServices::MsgBox(const std::string& text, MsgIcon icon, MsgButtons buttons,
                             MsgAnswer defaultAnswer, const std::string& title) {
  QMessageBox box(BoxIcon(icon), Q(title), MessageText(text), Buttons(buttons),
                  QApplication::activeWindow());
  // The buttons say their answers in Japanese whatever translations are
  // installed.
  for (MsgAnswer a :
       {MsgAnswer::Ok, MsgAnswer::Cancel, MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Retry}) {
    // Only buttons in the chosen set exist, so button() gives null for the others and they are
    // skipped.
    if (QAbstractButton* b = box.button(Button(a))) b->setText(ButtonCaption(a));
  }
  box.setDefaultButton(Button(defaultAnswer));
  // Escape and the close box yield the answer EscapeAnswer picks for the set, which is also
  // Answer's fallback.
  box.setEscapeButton(Button(EscapeAnswer(buttons)));
  // A short text makes a narrow box, and the window system cuts its title
  // ("Ko… n"): the box is kept as wide as its title bar needs. The message
  // box fixes its own size from its layout, so the width goes in there.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(TitleBarWidth(box.windowTitle()), 0, QSizePolicy::Fixed,
                                  QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  // exec() blocks in its own event loop until a button is pressed or the box is closed.
  return Answer(box.exec(), buttons);
}

std::optional<std::string> QtServices::InputBox(const std::string& prompt, const std::string& title,
                                                const std::string& initial) {
  QInputDialog box(QApplication::activeWindow());
  box.setWindowTitle(Q(title));
  box.setLabelText(MessageText(prompt));
  box.setTextValue(Q(initial));
  box.setOkButtonText(ButtonCaption(MsgAnswer::Ok));
  box.setCancelButtonText(ButtonCaption(MsgAnswer::Cancel));
  // The input dialog sizes itself, so the title width applies only as a minimum.
  box.setMinimumWidth(TitleBarWidth(box.windowTitle()));
  // Cancelling or closing gives no value, while an accepted empty text gives an empty string.
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return box.textValue().toStdString();
}

ConflictChoice QtServices::ResolveConflict(const ConflictRequest& request) {
  ConflictDialog box(request, QApplication::activeWindow());
  // The dialog's result code is ignored; the choice is read from the dialog, whatever closed it.
  box.exec();
  return box.Choice();
}

std::optional<std::string> QtServices::FileDialog(const FileDialogRequest& request) {
  QString start = Q(request.initialDir);
  if (!request.initialName.empty()) {
    // Folder and name are joined with '/'; without a folder the name alone is used, and without a
    // name the folder alone.
    start = start.isEmpty() ? Q(request.initialName) : start + "/" + Q(request.initialName);
  }
  QWidget* parent = QApplication::activeWindow();
  QString filter = QtFileFilter(request.filter);
  QString path = request.save
                     ? QFileDialog::getSaveFileName(parent, Q(request.title), start, filter)
                     : QFileDialog::getOpenFileName(parent, Q(request.title), start, filter);
  // Both dialogs return an empty path when cancelled, which becomes no value.
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

bool QtServices::ShellOpen(const std::string& path) {
  // The path is taken as a local file and handed to the desktop's default handler; false when Qt
  // cannot open it.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(Q(path)));
}

void QtServices::SetClipboardText(const std::string& text) {
  QGuiApplication::clipboard()->setText(Q(text));
}

std::string QtServices::ClipboardText() {
  return QGuiApplication::clipboard()->text().toStdString();
}

void QtServices::SetClipboardImage(const std::vector<uint8_t>& png) {
  // QImage::fromData detects the image format from the bytes; the byte count is narrowed to int
  // for the call.
  QImage image = QImage::fromData(png.data(), static_cast<int>(png.size()));
  QGuiApplication::clipboard()->setImage(image);
}

std::vector<uint8_t> QtServices::ClipboardImage() {
  QImage image = QGuiApplication::clipboard()->image();
  // With no image on the clipboard the result is empty rather than PNG bytes.
  if (image.isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Whatever format the clipboard held, the image is encoded as PNG into the in-memory buffer.
  image.save(&buffer, "PNG");
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void QtServices::SetBusy(bool on) {
  // "off" restores the pointer shown before the matching "on".
  if (on) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else if (QApplication::overrideCursor() != nullptr) {
    QApplication::restoreOverrideCursor();
  }
}

}  // namespace korva
