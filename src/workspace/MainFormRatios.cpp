// The main window's "Ratios" group: the parameter button of the current frame's Ratios tab.

#include "MainForm.h"

#include "frmAnalyze.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

// The button starts disabled and the menu empty. ShowFastMenuOf enables the button once it hands
// it to a frame.
QWidget* TMainForm::CreateRatiosGroup() {
  auto* group = new QWidget;
  group->setObjectName(QStringLiteral("grRatios"));
  pmFastMenu = new QMenu(this);
  pmFastMenu->setObjectName(QStringLiteral("pmFastMenu"));
  pbFastPivot = new QToolButton;
  pbFastPivot->setObjectName(QStringLiteral("pbFastPivot"));
  pbFastPivot->setMenu(pmFastMenu);
  pbFastPivot->setPopupMode(QToolButton::InstantPopup);
  pbFastPivot->setToolTip(QStringLiteral("The column the Ratios table shows"));
  pbFastPivot->setEnabled(false);
  auto* layout = new QHBoxLayout(group);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(new QLabel(QStringLiteral("Ratios")));
  layout->addWidget(pbFastPivot);
  return group;
}

// A single button serves all the open frames, so every other analysis frame gives it up before
// AFrame takes it. Without that order, two frames could drive the same button. A null AFrame
// releases it everywhere and leaves it disabled and without text.
void TMainForm::ShowFastMenuOf(TFrameAnalyze* AFrame) {
  for (TDocumentFrame* frame : std::as_const(FLinkTabs))
    if (auto* analyze = dynamic_cast<TFrameAnalyze*>(frame); analyze && analyze != AFrame)
      analyze->SetFastPivotButton(nullptr);
  pbFastPivot->setEnabled(AFrame != nullptr);
  if (AFrame)
    AFrame->SetFastPivotButton(pbFastPivot);
  else
    pbFastPivot->setText(QString());
}
