/*
 * A frame with a search box, a list of project views and a bottom row of action buttons beside a
 * save-to box. FillViews appends a list row and an FEntries element together, so a row number
 * finds the tab and view that ChooseItem signals. Searching hides rows without removing them,
 * which keeps that pairing. FIsDontHide is set by a choice in the save-to box and dropped when the
 * mouse enters a list entry or the bottom panel.
 */
#include "frmSelectView.h"

#include "Project.h"
#include "ViewSelectorItems.h"
#include "ovException.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

TSelectView::TSelectView(QWidget* AParent) : QFrame(AParent) {
  setObjectName(QStringLiteral("SelectView"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  edSearch = new QLineEdit;
  edSearch->setObjectName(QStringLiteral("edSearch"));
  edSearch->setPlaceholderText(QStringLiteral("Search..."));
  edSearch->setClearButtonEnabled(true);
  lbViews = new QListWidget;
  lbViews->setObjectName(QStringLiteral("lbViews"));
  // Without mouse tracking, itemEntered would come only while a button is held, and the highlight
  // would not follow the pointer.
  lbViews->setMouseTracking(true);
  lbViews->setIconSize(QSize(ViewSelectorIndent, 1));
  pnBottom = new QWidget;
  pnBottom->setObjectName(QStringLiteral("pnBottom"));
  pnBottom->installEventFilter(this);
  cbeViewSaveTo = new QComboBox;
  cbeViewSaveTo->setObjectName(QStringLiteral("cbeViewSaveTo"));
  auto* bottom = new QHBoxLayout(pnBottom);
  bottom->setContentsMargins(4, 4, 4, 4);
  bottom->addWidget(cbeViewSaveTo, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  layout->addWidget(edSearch);
  layout->addWidget(lbViews, 1);
  layout->addWidget(pnBottom);

  connect(lbViews, &QListWidget::itemEntered, this, [this](QListWidgetItem* AItem) {
    lbViews->setCurrentItem(AItem);
    FIsDontHide = false;
  });
  connect(lbViews, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* AItem) { ChooseItem(lbViews->row(AItem)); });
  connect(edSearch, &QLineEdit::textChanged, this, &TSelectView::SearchChanged);
  // activated reports a user's choice only, so filling the box or setting its index from code
  // neither sets the flag nor emits SaveToChanged.
  connect(cbeViewSaveTo, &QComboBox::activated, this, [this](int AIndex) {
    FIsDontHide = true;
    emit SaveToChanged(AIndex);
  });
  resize(200, 0);
}

// The list and FEntries have to be emptied together, or rows added later would find the wrong
// entries. Clearing a filled search box also runs SearchChanged, by then on an empty list.
void TSelectView::Clear() {
  lbViews->clear();
  FEntries.clear();
  edSearch->clear();
}

void TSelectView::FillViews(const TProject* AProject, QWidget* ATab) {
  if (!AProject)
    throw Exception(QStringLiteral("AProject = nil"));
  std::vector<int> widths;
  for (TViewSelectorItem& entry :
       ViewSelectorItems(*AProject->KdxFile(), AProject->GetDocumentName())) {
    auto* item = new QListWidgetItem(entry.Text, lbViews);
    QFont font = item->font();
    font.setBold(entry.Bold);
    item->setFont(font);
    // An empty picture as wide as the indent stands before the text.
    if (entry.Indent > 0) {
      QPixmap room(entry.Indent, 1);
      room.fill(Qt::transparent);
      item->setIcon(room);
    }
    widths.push_back(QFontMetrics(font).horizontalAdvance(entry.Text) + entry.Indent);
    FEntries.push_back({ATab, std::move(entry.View)});
  }
  // sizeHintForRow gives -1 when the list has no rows; 20 then serves as the row height.
  const int itemHeight = lbViews->sizeHintForRow(0) > 0 ? lbViews->sizeHintForRow(0) : 20;
  // Below and above the entries: the bottom panel, the search box, the list's frame and margins.
  const QMargins margins = layout()->contentsMargins();
  const int around = pnBottom->sizeHint().height() + edSearch->sizeHint().height() +
                     2 * lbViews->frameWidth() + 2 * layout()->spacing() + margins.top() +
                     margins.bottom();
  // Calls for several projects add up: the height counts all rows of the list, while widths holds
  // only this call's entries and width() hands on the width reached before.
  resize(ViewSelectorWidth(std::max(width(), pnBottom->sizeHint().width()), widths),
         ViewSelectorHeight(around, itemHeight, lbViews->count()));
}

void TSelectView::SetActions(QAction* ANewView, QAction* ASaveView, QAction* AOptionsViews) {
  // The cast relies on the constructor having given pnBottom a QHBoxLayout.
  auto* bottom = static_cast<QHBoxLayout*>(pnBottom->layout());
  int at = 0;
  for (QAction* action : {ANewView, ASaveView, AOptionsViews}) {
    if (!action)
      continue;
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("sb") + action->objectName());
    button->setDefaultAction(action);
    // Inserting from index 0 upwards puts the buttons left of the save-to box in argument order; a
    // null action takes up no place.
    bottom->insertWidget(at++, button);
  }
}

void TSelectView::ChooseItem(int ARow) {
  if (ARow < 0 || std::size_t(ARow) >= FEntries.size())
    return;
  const TEntry& entry = FEntries[std::size_t(ARow)];
  // Tab turns null when its widget is destroyed, and the entry then does nothing.
  if (entry.Tab)
    emit ViewChosen(entry.Tab, entry.View.lock());
}

bool TSelectView::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == pnBottom && AEvent->type() == QEvent::Enter)
    FIsDontHide = false;
  return QFrame::eventFilter(AWatched, AEvent);
}

void TSelectView::SearchChanged(const QString& AText) {
  for (int row = 0; row < lbViews->count(); ++row) {
    QListWidgetItem* item = lbViews->item(row);
    item->setHidden(!AText.isEmpty() && !item->text().contains(AText, Qt::CaseInsensitive));
  }
}
