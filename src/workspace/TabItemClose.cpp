/*
 * Holds a tab's content and close button, and leaves the decision and the closing itself to two
 * handlers.
 */
#include "TabItemClose.h"

#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TTabItemClose::TTabItemClose(QWidget* AParent)
    : QWidget(AParent), FCloseButton(new QToolButton(this)) {
  setLayout(new QVBoxLayout);
  layout()->setContentsMargins(0, 0, 0, 0);
  FCloseButton->setObjectName(QStringLiteral("closebtnstyle"));
  FCloseButton->setAutoRaise(true);
  FCloseButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  FCloseButton->hide();
  connect(FCloseButton, &QToolButton::clicked, this, &TTabItemClose::Close);
}

void TTabItemClose::SetFrame(QWidget* AFrame) {
  layout()->addWidget(AFrame);
}

// Without a query handler the answer stays true. A refusal skips the close handler, and the
// button's click ignores the result.
bool TTabItemClose::Close() {
  bool canClose = true;
  if (FOnCloseQuery)
    FOnCloseQuery(*this, canClose);
  if (canClose && FOnCloseTab)
    FOnCloseTab(*this);
  return canClose;
}
