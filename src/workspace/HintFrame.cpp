/*
 * Shows a hint in a floating window that takes neither focus nor mouse input. SetContent lays out
 * the content and sizes the window, and ShowAt places a window of that size, so the content has to
 * be set first. Painting draws from the stored content and layout, which therefore change
 * together.
 */
#include "HintFrame.h"

#include "PlanPainter.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

THintFrame::THintFrame(QWidget* AParent)
    : QWidget(AParent, Qt::ToolTip | Qt::FramelessWindowHint),
      FMeasure(std::make_unique<TFontTextMeasure>(font())) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  SetContent({});
}

THintFrame::~THintFrame() = default;

QSize THintFrame::SetContent(THintContent AContent) {
  FContent = std::move(AContent);
  FLayout = LayoutHint(FContent, *FMeasure);
  resize(FLayout.Size.toSize());
  update();
  return size();
}

void THintFrame::ShowAt(const QPoint& AGlobalPos) {
  const QScreen* screen = QGuiApplication::screenAt(AGlobalPos);
  // A point outside all screens falls back to the parent's screen, or to the primary one without a
  // parent.
  if (!screen)
    screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  move(screen ? KeepOnScreen(QRect(AGlobalPos, size()), screen->availableGeometry())
              : AGlobalPos);
  show();
  raise();
}

void THintFrame::ShowContent(THintContent AContent, const QPoint& AGlobalPos) {
  SetContent(std::move(AContent));
  ShowAt(AGlobalPos);
}

void THintFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  PaintPlanOn(painter, PlanHint(FContent, FLayout), *FMeasure);
}
