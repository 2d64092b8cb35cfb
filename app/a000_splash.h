// A000_スプラッシュ: the start-up window. It connects to the site's databases
// at its first timer tick, stays at least three seconds, and records the
// database paths in the settings row when it closes.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <memory>

namespace Ui {
class A000_スプラッシュ;
}

namespace korva {

class A000_スプラッシュ : public QDialog {
 public:
  explicit A000_スプラッシュ(std::chrono::milliseconds minimum = std::chrono::seconds(3),
                             QWidget* parent = nullptr);
  ~A000_スプラッシュ() override;

  // Shows the window modally; true when start-up succeeded.
  bool Display();

  void done(int r) override;
  void reject() override {}  // no way out but the timer

 private:
  void Tick();

  std::unique_ptr<Ui::A000_スプラッシュ> ui_;
  std::chrono::milliseconds minimum_;
  QTimer timer_;
  QElapsedTimer shown_;
  bool firstTick_ = true;
  bool result_ = true;
  bool closing_ = false;
};

}  // namespace korva
