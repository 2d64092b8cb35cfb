// C020_Sub: the site plan picture of a building, kept in the long-binary
// column 作業所平面図 of its cover row. A picture is dropped on the box (an
// image file or image data) or pasted from the clipboard with "貼り付け",
// which stores it as PNG. Only a newly dropped or pasted picture is ever
// stored: stored bytes the box cannot draw stay as they are.
//
// Driven without exec() in tests: construct, Load(), Drop() / cmdOK, then
// read the stored bytes.
#pragma once

#include <QDialog>
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QMimeData;
class QPushButton;

namespace korva {

class C020_Sub : public QDialog {
 public:
  // Pictures larger than this (pixels per side) are not taken.
  static constexpr int kMaxSide = 10000;

  C020_Sub(QWidget* parent, int 棟区分);
  ~C020_Sub() override;

  // Shows the dialog modally; the path is left empty. True when a picture
  // was dropped or stored.
  static bool Display(QWidget* parent, std::string& path, int 棟区分);

  // Shows the building's stored picture (empty when there is none, or
  // after the error box when the cover row cannot be read).
  void Load();
  // Data dropped on the box: an image, or the URL of an image file. False
  // (and the shown picture kept) when it holds no picture that can be drawn.
  bool Drop(const QMimeData& data);
  // "貼り付け": takes the clipboard's picture when it has one, then stores a
  // newly dropped or pasted picture. Nothing shown or nothing new: nothing
  // is stored.
  void Paste();

  // A picture from encoded bytes within the decoding limits; null when the
  // bytes are no picture or too large.
  static QImage Decode(const QByteArray& bytes);

  bool Changed() const { return changed_; }
  // The picture shown, null for none.
  const QImage& Picture() const { return picture_; }
  QLabel* picInfo() const { return pic_; }
  QPushButton* cmdOK() const { return ok_; }
  QPushButton* cmdCancel() const { return cancel_; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void Show(const QImage& image);
  [[nodiscard]] bool Store();

  int 棟区分_;
  bool changed_ = false;
  QImage picture_;
  bool pending_ = false;  // the shown picture is new and not yet stored
  QLabel* pic_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace korva
