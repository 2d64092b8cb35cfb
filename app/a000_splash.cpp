/*
 * Runs the start-up window. Display starts an elapsed clock and a 10 ms timer, then blocks in
 * exec. The first tick runs InitConnect and rejects the dialog when it fails; later ticks accept
 * it once the shown time passes the minimum. The done override stops the timer and writes the
 * start settings only on its first call, whatever the result.
 */
#include "app/a000_splash.h"

#include "common/sub_main.h"
#include "data/start_up.h"
#include "ui_a000_splash.h"

namespace korva {

namespace {

constexpr int kTickMs = 10;

}  // namespace

A000_スプラッシュ::A000_スプラッシュ(std::chrono::milliseconds minimum, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      ui_(std::make_unique<Ui::A000_スプラッシュ>()),
      minimum_(minimum) {
  ui_->setupUi(this);
  ui_->lblVersion->setText(QString::fromStdString(VersionText()));
  timer_.setInterval(kTickMs);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

A000_スプラッシュ::~A000_スプラッシュ() = default;

bool A000_スプラッシュ::Display() {
  shown_.start();
  timer_.start();
  exec();
  return result_;
}

void A000_スプラッシュ::Tick() {
  // A tick already queued when done stopped the timer must not run InitConnect or close the dialog
  // again.
  if (closing_) return;
  if (firstTick_) {
    firstTick_ = false;
    if (!InitConnect()) {
      result_ = false;
      done(QDialog::Rejected);
      return;
    }
  }
  // Strictly greater: with the default three seconds the dialog closes on the first tick after
  // 3000 ms.
  if (std::chrono::milliseconds(shown_.elapsed()) > minimum_) done(QDialog::Accepted);
}

void A000_スプラッシュ::done(int r) {
  if (!closing_) {
    closing_ = true;
    timer_.stop();
    (void)WriteStartSettings();  // reports its own failure
  }
  QDialog::done(r);
}

}  // namespace korva
