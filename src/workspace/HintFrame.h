#pragma once

// The program's hint: a table of names and values under a header, shown over everything at a
// screen position (the board's cells, the chart's points) and kept on the screen.

#include "HintPlan.h"

#include <QWidget>
#include <memory>

class THintFrame final : public QWidget {
public:
  // Hidden until shown; goes with AParent.
  explicit THintFrame(QWidget* AParent = nullptr);
  ~THintFrame() override;

  // Takes the content and answers the size it needs, so that the caller can place it.
  QSize SetContent(THintContent AContent);
  // Shows the content with its top left at AGlobalPos, moved as far as needed to stay on the
  // screen there.
  void ShowAt(const QPoint& AGlobalPos);
  void ShowContent(THintContent AContent, const QPoint& AGlobalPos);

  const THintContent& Content() const { return FContent; }
  QString ToClipboardString(QChar ADigit) const { return HintClipboardText(FContent, ADigit); }

protected:
  void paintEvent(QPaintEvent* AEvent) override;

private:
  THintContent FContent;
  THintLayout FLayout;
  std::unique_ptr<TFontTextMeasure> FMeasure;
};
