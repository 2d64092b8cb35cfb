// The cover page and its pickers on a blank site: the cover screen opened
// for a building, cells typed as the user types them, and the stored cover
// row read back.
#pragma once

#include <QBuffer>
#include <QImage>

#include "instruction/c020_cover_input.h"
#include "instruction/instruction_fixture.h"

namespace korva::test {

class CoverTest : public InstructionTest {
 public:
  void TearDown() override {
    cover.reset();
    InstructionTest::TearDown();
  }

  C020_表紙入力& OpenCover(int tou = 1, const std::string& name = "A棟") {
    cover = std::make_unique<C020_表紙入力>(nullptr, Tou{tou, name}, "本町ビル新築工事", kDay);
    EXPECT_TRUE(cover->Load());
    cover->show();
    RunEvents();
    return *cover;
  }
  // Closes the cover screen as the close box does; true when it closed.
  bool CloseCover() {
    cover->close();
    RunEvents();
    return !cover->isVisible();
  }

  // Types `text` into a cell of `g` and ends the edit with Enter.
  static void TypeCell(Grid& g, int col, int row, const QString& text) {
    RunEvents();
    g.SetActiveCell(col, row);
    g.SetEditMode(true);
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : g.findChildren<QLineEdit*>())
      if (e->isVisible()) editor = e;
    ASSERT_NE(editor, nullptr) << "no editor on " << col << "," << row;
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    RunEvents();
  }
  static QStringList CellList(Grid& g, int col, int row) {
    g.SetCol(col);
    g.SetRow(row);
    g.SetBlockMode(false);
    const QString joined = g.ComboList();
    return joined.isEmpty() ? QStringList() : joined.split(QLatin1Char('\t'));
  }

  // A column of the building's cover row.
  static engine::Value Cover(const std::string& column, int tou = 1) {
    return Value(DataDb, "SELECT [" + column + "] FROM [作業指示書表紙] WHERE [棟区分]=?", {tou});
  }
  static long CoverRows() { return Count(DataDb, "作業指示書表紙"); }

  static std::vector<uint8_t> Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }
  static QImage Plan(int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
  }

  std::unique_ptr<C020_表紙入力> cover;
};

}  // namespace korva::test
