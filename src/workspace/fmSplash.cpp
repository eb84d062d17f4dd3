/*
 * Shows a small frameless window and carries out the program's start steps from its own timer. The
 * first paint starts a single-shot timer of 500 ms; its timeout creates the data module, then the
 * main form, and swaps the splash for that form. FInitialized, shared by painting and timeout,
 * lets the steps run only once.
 */
#include "fmSplash.h"

#include "ovFunctions.h"
#include "ovTranslate.h"
#include "ovTranslateUI.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr QRgb SplashColor = 0xFF2A726F;

} // namespace

TfmSplash::TfmSplash(TStartSteps ASteps, QWidget* AParent)
    : QWidget(AParent, Qt::SplashScreen | Qt::FramelessWindowHint), FSteps(std::move(ASteps)),
      Timer1(new QTimer(this)), ProgressBar1(new QProgressBar), Text1(new QLabel),
      Text2(new QLabel), txVersion(new QLabel) {
  setObjectName(QStringLiteral("fmSplash"));
  setFixedSize(500, 250);
  // With the screen centre at (960, 540) and this window's own at (249, 124), the window moves to
  // (711, 416).
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  Text1->setText(QStringLiteral("Loading..."));
  Text2->setText(QStringLiteral("Corvex"));
  txVersion->setText(QStringLiteral("ver.") + u' ' + GetAppVersion());
  QFont title = Text2->font();
  title.setPointSize(title.pointSize() * 2);
  title.setBold(true);
  Text2->setFont(title);
  for (QLabel* label : {Text1, Text2, txVersion}) {
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: white"));
  }
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);

  auto* layout = new QVBoxLayout(this);
  layout->addStretch();
  layout->addWidget(Text2);
  layout->addWidget(txVersion);
  layout->addStretch();
  layout->addWidget(Text1);
  layout->addWidget(ProgressBar1);

  Timer1->setSingleShot(true);
  Timer1->setInterval(500);
  connect(Timer1, &QTimer::timeout, this, &TfmSplash::Timer1Timer);
  // Comes last, so that the labels already have their texts when the form is translated.
  if (const TTranslate* translate = TranslateInstance())
    TranslateForm(*translate, this);
}

void TfmSplash::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), QColor::fromRgba(SplashColor));
  // Repaints during the wait find the timer active and do not restart it.
  if (FInitialized)
    Timer1->stop();
  else if (!Timer1->isActive())
    Timer1->start();
}

void TfmSplash::Timer1Timer() {
  if (FInitialized)
    return;
  // Set before the steps, because SetProgress processes events and a paint arriving then would
  // start the timer again.
  FInitialized = true;
  FSteps.CreateDataModule();
  SetProgress(33);
  QWidget* mainForm = FSteps.CreateMainForm();
  SetProgress(66);
  SetProgress(100);
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Corvex"));
  hide();
  mainForm->show();
  close();
}

void TfmSplash::SetProgress(int AValue) {
  ProgressBar1->setValue(AValue);
  // The steps keep the event loop from running, so the bar is repainted only through this call.
  QCoreApplication::processEvents();
}
