#include "instruction/c020_sub_plan.h"

#include <QBuffer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/widgets/dialog_habits.h"
#include "common/app_common.h"
#include "common/hourglass.h"
#include "common/messages.h"
#include "common/services.h"
#include "data/app_sql.h"

namespace korva {

namespace {

constexpr const char* kColumn = "作業所平面図";
// A dropped file larger than this is not read.
constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;

QByteArray Bytes(const std::vector<uint8_t>& v) {
  return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

}  // namespace

C020_Sub::C020_Sub(QWidget* parent, int 棟区分) : QDialog(parent), 棟区分_(棟区分) {
  setObjectName("C020_Sub");
  setWindowTitle("作業所平面図");
  setAcceptDrops(true);
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(2, 2, 2, 8);
  pic_ = new QLabel(this);
  pic_->setObjectName("picInfo");
  pic_->setAlignment(Qt::AlignCenter);
  pic_->setAutoFillBackground(true);
  QPalette white = pic_->palette();
  white.setColor(QPalette::Window, Qt::white);
  pic_->setPalette(white);
  pic_->setFrameShape(QFrame::StyledPanel);
  pic_->setFixedSize(713, 365);  // 10695 x 5475 twips
  main->addWidget(pic_);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  ok_ = new QPushButton("貼り付け", this);
  ok_->setObjectName("cmdOK");
  cancel_ = new QPushButton("閉じる", this);
  cancel_->setObjectName("cmdCancel");
  for (QPushButton* b : {ok_, cancel_})
    b->setMinimumWidth(77);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addSpacing(6);
  main->addLayout(buttons);
  main->setSizeConstraint(QLayout::SetFixedSize);
  connect(ok_, &QPushButton::clicked, this, [this] { Paste(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  widgets::SetDialogHabits(*this, ok_, cancel_);
  // A fixed border: the picture keeps its size, so the window is neither
  // resized nor minimised or maximised.
  setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
  setWindowFlag(Qt::WindowMinimizeButtonHint, false);
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  setSizeGripEnabled(false);
}

C020_Sub::~C020_Sub() = default;

bool C020_Sub::Display(QWidget* parent, std::string& path, int 棟区分) {
  path.clear();
  C020_Sub dialog(parent, 棟区分);
  dialog.Load();
  dialog.exec();
  return dialog.Changed();
}

QImage C020_Sub::Decode(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide) return {};
  QImage image;
  if (!reader.read(&image)) return {};
  return image;
}

void C020_Sub::Show(const QImage& image) {
  picture_ = image;
  if (image.isNull()) {
    pic_->clear();
    return;
  }
  const QPixmap pixmap = QPixmap::fromImage(image);
  const QSize room = pic_->contentsRect().size();
  const bool fits = pixmap.width() <= room.width() && pixmap.height() <= room.height();
  pic_->setPixmap(fits ? pixmap
                       : pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void C020_Sub::Load() {
  Show({});
  engine::Recordset rs;
  if (!AppSql::SelHyoushi(rs, 棟区分_)) {
    DispError(msg::TableReadFailed("作業指示書表紙"));
    return;
  }
  if (rs.Eof()) return;
  const int64_t size = rs.FieldSize(kColumn);
  if (size <= 0) return;
  // Bytes an older program stored that the box cannot draw (a metafile)
  // show no picture and stay stored as they are.
  Show(Decode(Bytes(rs.GetChunk(kColumn, 0, size))));
}

bool C020_Sub::Drop(const QMimeData& data) {
  QImage image;
  if (data.hasImage()) image = qvariant_cast<QImage>(data.imageData());
  if (!image.isNull() && (image.width() > kMaxSide || image.height() > kMaxSide)) image = {};
  if (image.isNull() && data.hasUrls()) {
    for (const QUrl& url : data.urls()) {
      if (!url.isLocalFile()) continue;
      QFile file(url.toLocalFile());
      if (file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly)) continue;
      image = Decode(file.readAll());
      if (!image.isNull()) break;
    }
  }
  if (image.isNull()) return false;
  Show(image);
  pending_ = true;
  changed_ = true;
  return true;
}

void C020_Sub::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasImage() || event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void C020_Sub::dropEvent(QDropEvent* event) {
  if (Drop(*event->mimeData())) {
    event->acceptProposedAction();
    return;
  }
  // A file that is no picture, or one too large to hold, leaves the plan as
  // it was; the clerk is told why nothing changed.
  ShowMsg("画像を読み込めませんでした. 平面図は変わりません.", MsgIcon::Warning);
}

void C020_Sub::Paste() {
  const QImage clip = Decode(Bytes(Svc().ClipboardImage()));
  if (!clip.isNull()) {
    Show(clip);
    pending_ = true;
  }
  // The picture shown came from the cover row (or there is none): there is
  // nothing new to store.
  if (!pending_ || picture_.isNull()) return;
  if (Store()) {
    pending_ = false;
    changed_ = true;
  }
}

// The shown picture as PNG into the building's cover row; a missing row is
// added with the building and the picture only.
bool C020_Sub::Store() {
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !picture_.save(&buffer, "PNG") || png.isEmpty()) {
    ShowMsg("平面図を保存できませんでした.", MsgIcon::Error);
    return false;
  }
  Hourglass busy;
  engine::Recordset rs;
  bool ok = AppSql::SelHyoushi(rs, 棟区分_);
  if (!ok) {
    busy.Done();
    DispError(msg::TableReadFailed("作業指示書表紙"));
    return false;
  }
  const bool adding = rs.Eof();
  ok = adding ? rs.AddNew() && rs.SetField("棟区分", 棟区分_) : rs.Edit();
  // The first chunk of an edit replaces the column's bytes.
  ok = ok && rs.AppendChunk(kColumn, std::vector<uint8_t>(png.begin(), png.end()));
  ok = ok && rs.Update();
  if (!ok && rs.Editing()) rs.CancelUpdate();
  busy.Done();
  if (!ok) {
    DispError(adding ? msg::TableInsertFailed("作業指示書表紙")
                     : msg::TableUpdateFailed("作業指示書表紙"));
    return false;
  }
  return true;
}

}  // namespace korva
