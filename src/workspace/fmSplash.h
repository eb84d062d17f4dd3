#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QTimer;

// The start window: half a second after it is first painted it creates the data module and the
// main form, showing the progress, then gives way to the main form.
class TfmSplash final : public QWidget {
  Q_OBJECT

public:
  struct TStartSteps {
    std::function<void()> CreateDataModule;
    // Answers the main form, not yet shown.
    std::function<QWidget*()> CreateMainForm;
  };

  explicit TfmSplash(TStartSteps ASteps, QWidget* AParent = nullptr);

protected:
  void paintEvent(QPaintEvent* AEvent) override;

private:
  void Timer1Timer();
  void SetProgress(int AValue);

  TStartSteps FSteps;
  bool FInitialized = false;
  QTimer* Timer1;
  QProgressBar* ProgressBar1;
  QLabel* Text1;
  QLabel* Text2;
  QLabel* txVersion;
};
