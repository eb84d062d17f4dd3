// The conditions grid of the editor's Filters tab and its segments panel.

#include "fmFiltersRatiosPlan.h"

#include "EditorDelegate.h"
#include "EditorWidgets.h"
#include "frmEditAsText.h"
#include "ovTranslate.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column numbers of sgFilterParameters from left to right. The order has to match the header texts
// in CreateConditionsGrid, and the number of columns the 8 passed to EditorGrid there.
enum TConditionColumn {
  ccParameter,
  ccSegments,
  ccExclude,
  ccCondition,
  ccValue,
  ccDateRange,
  ccIncludeEmpty,
  ccORCondition
};

} // namespace

QWidget* TfmFiltersRatiosPlan::CreateConditionsGrid() {
  auto* area = new QWidget;
  sgFilterParameters = EditorGrid(QStringLiteral("sgFilterParameters"), 8);
  QStringList headers;
  for (const char* header : {"Parameter", "Segments", "Exclude", "Condition", "Value", "Date range",
                             "Include empty", "OR condition"})
    headers << TranslateText(QString::fromLatin1(header));
  sgFilterParameters->setHorizontalHeaderLabels(headers);
  sgFilterParameters->verticalHeader()->hide();
  QHeaderView* header = sgFilterParameters->horizontalHeader();
  header->resizeSection(ccParameter, 160);
  header->resizeSection(ccSegments, 260);
  header->setStretchLastSection(true);
  auto* delegate = new TEditorDelegate(sgFilterParameters);
  delegate->SetMinimumEntriesWidth(150);
  // The delegate asks ConditionEntries what a cell offers and reports the choice as an index into
  // that same list. The chosen text is ignored, so translated entries need no parsing.
  delegate->SetEntries([this](const QModelIndex& AIndex) { return ConditionEntries(AIndex); },
                       [this](const QModelIndex& AIndex, int AEntry, const QString&) {
                         ConditionChosen(AIndex, AEntry);
                       });
  delegate->SetTyped([](const QModelIndex& AIndex) { return AIndex.column() == ccValue; });
  sgFilterParameters->setItemDelegate(delegate);
  connect(sgFilterParameters, &QTableWidget::itemChanged, this,
          &TfmFiltersRatiosPlan::ConditionItemChanged);
  connect(sgFilterParameters, &QTableWidget::cellClicked, this,
          &TfmFiltersRatiosPlan::ConditionCellClicked);

  rbAllParameters = new QRadioButton(TranslateText(QStringLiteral("All parameters")));
  rbAllParameters->setObjectName(QStringLiteral("rbAllParameters"));
  rbAllParameters->setChecked(true);
  rbUsedInFilter = new QRadioButton(TranslateText(QStringLiteral("Used in filter")));
  rbUsedInFilter->setObjectName(QStringLiteral("rbUsedInFilter"));
  // Switching modes toggles both buttons, one off and one on; testing AChecked refills the grid
  // once. The initial setChecked above comes before this connection and so triggers nothing.
  for (QRadioButton* mode : {rbAllParameters, rbUsedInFilter})
    connect(mode, &QRadioButton::toggled, this, [this](bool AChecked) {
      if (AChecked && FSession)
        FillFromFilter(FFilterIndex, true);
    });
  auto* modes = new QHBoxLayout;
  modes->addWidget(rbAllParameters);
  modes->addWidget(rbUsedInFilter);
  modes->addStretch();
  auto* layout = new QVBoxLayout(area);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(sgFilterParameters, 1);
  layout->addLayout(modes);
  return area;
}

QWidget* TfmFiltersRatiosPlan::CreateSegmentsPanel() {
  // The panel sits in no layout: it is a direct child of the dialog and floats over the grid where
  // ToggleSegmentsPanel puts it. The filled background keeps the grid from showing through.
  pnlSegments = new QFrame(this);
  pnlSegments->setObjectName(QStringLiteral("pnlSegments"));
  pnlSegments->setFrameShape(QFrame::StyledPanel);
  pnlSegments->setAutoFillBackground(true);
  edSegmentsSearch = new QLineEdit;
  edSegmentsSearch->setObjectName(QStringLiteral("edSegmentsSearch"));
  edSegmentsSearch->setPlaceholderText(TranslateText(QStringLiteral("Search...")));
  edSegmentsSearch->setClearButtonEnabled(true);
  lbSegments = new QListWidget;
  lbSegments->setObjectName(QStringLiteral("lbSegments"));
  // Items that do not match are hidden, not removed, so ApplySegmentsPanel still reads their
  // ticks. An empty search text is contained in every name and shows the whole list again.
  connect(edSegmentsSearch, &QLineEdit::textChanged, this, [this](const QString& AText) {
    for (int i = 0; i < lbSegments->count(); ++i)
      lbSegments->item(i)->setHidden(
          !lbSegments->item(i)->text().contains(AText, Qt::CaseInsensitive));
  });
  QPushButton* asText = EditorButton(QStringLiteral("bEditAsText"), QStringLiteral("Edit as text"));
  QPushButton* apply = EditorButton(QStringLiteral("bApply"), QStringLiteral("Apply"));
  connect(asText, &QPushButton::clicked, this, &TfmFiltersRatiosPlan::EditSegmentsAsText);
  connect(apply, &QPushButton::clicked, this, &TfmFiltersRatiosPlan::ApplySegmentsPanel);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(asText);
  buttons->addStretch();
  buttons->addWidget(apply);
  auto* layout = new QVBoxLayout(pnlSegments);
  layout->addWidget(edSegmentsSearch);
  layout->addWidget(lbSegments, 1);
  layout->addLayout(buttons);
  pnlSegments->resize(320, 360);
  pnlSegments->hide();
  return pnlSegments;
}

// Rebuilds FConditionRows and the grid together, so that a grid row number is also an index into
// FConditionRows; the cell handlers depend on this. Without a current filter both end up empty.
void TfmFiltersRatiosPlan::FillConditions() {
  const TKDXFilter* filter = CurrentFilter();
  FConditionRows.clear();
  if (filter)
    FConditionRows = ConditionRows(*filter, FColumns,
                                   rbUsedInFilter->isChecked() ? TConditionRows::UsedInFilter
                                                               : TConditionRows::AllParameters,
                                   FSession->Format());
  // Writing cells emits itemChanged, and ConditionItemChanged would take the fill for edits by the
  // user and write them into the conditions.
  const QSignalBlocker blocker(sgFilterParameters);
  sgFilterParameters->setRowCount(int(FConditionRows.size()));
  for (int row = 0; row < int(FConditionRows.size()); ++row)
    FillConditionRow(row, FConditionRows[row]);
}

// Redraws one row from ACells without touching FConditionRows, from which the cell handlers take
// just the Parameter. It has its own blocker because it is also called for single rows; a nested
// blocker restores the earlier state, so signals stay blocked inside FillConditions.
void TfmFiltersRatiosPlan::FillConditionRow(int ARow, const TConditionRow& ACells) {
  const QSignalBlocker blocker(sgFilterParameters);
  QTableWidget& grid = *sgFilterParameters;
  SetGridText(grid, ARow, ccParameter, ACells.Parameter, false);
  SetGridText(grid, ARow, ccSegments, ACells.Segments, false);
  SetGridCheck(grid, ARow, ccExclude, ACells.Exclude);
  SetGridText(grid, ARow, ccCondition, ACells.Condition, true);
  SetGridText(grid, ARow, ccValue, ACells.Value, true);
  SetGridText(grid, ARow, ccDateRange, ACells.DateRange, true);
  SetGridCheck(grid, ARow, ccIncludeEmpty, ACells.EmptyInclude);
  SetGridCheck(grid, ARow, ccORCondition, ACells.ORCondition);
}

// AIndex is remembered even if no row can be selected for it, and FillFromFilter passes it in
// again after each fill. This keeps the place in the grid when the user goes from one filter to
// another.
void TfmFiltersRatiosPlan::SetParameterIndex(int AIndex) {
  FParameterIndex = AIndex;
  const int row = ConditionRowToSelect(AIndex, FConditionRows);
  if (row < 0)
    sgFilterParameters->setCurrentItem(nullptr);
  else
    sgFilterParameters->setCurrentCell(row, ccValue);
  HideSegmentsPanel();
}

// Gives the condition behind a grid row, or null without a filter or for a row out of range. It
// also records the row in FParameterIndex, so the next refill selects the row last worked on. Do
// not keep the pointer across FillFromFilter, which runs DeleteEmptyParameters on the filter.
TKDXParameter* TfmFiltersRatiosPlan::ConditionAt(int ARow) {
  TKDXFilter* filter = CurrentFilter();
  if (!filter || ARow < 0 || ARow >= int(FConditionRows.size()))
    return nullptr;
  FParameterIndex = ARow;
  return &ConditionOfRow(*filter, FConditionRows[ARow].Parameter);
}

QStringList TfmFiltersRatiosPlan::ConditionEntries(const QModelIndex& AIndex) const {
  const int row = AIndex.row();
  if (row < 0 || row >= int(FConditionRows.size()))
    return {};
  const TEditorColumn* column = FindEditorColumn(FColumns, FConditionRows[row].Parameter);
  if (!column)
    return {};
  const bool date = column->Type == TParameterType::ptDate;
  // The Condition column has a list for each column type, while Date range and Value have one just
  // for date columns. For a number column, a click on Value therefore finds no entries, and the
  // value arrives as text in ConditionItemChanged.
  switch (AIndex.column()) {
  case ccCondition:
    return ConditionDropDownTexts(TConditionDropDown::Condition, column->Type);
  case ccDateRange:
    return date ? ConditionDropDownTexts(TConditionDropDown::DateRange, column->Type)
                : QStringList();
  case ccValue:
    return date ? ConditionDropDownTexts(TConditionDropDown::ValueDate, column->Type)
                : QStringList();
  default:
    return {};
  }
}

void TfmFiltersRatiosPlan::ConditionChosen(const QModelIndex& AIndex, int AEntry) {
  const TEditorColumn* column =
      FindEditorColumn(FColumns, FConditionRows.at(AIndex.row()).Parameter);
  TKDXParameter* condition = ConditionAt(AIndex.row());
  if (!column || !condition)
    return;
  // AEntry counts within the list that ConditionEntries returned, so the drop-down kind and column
  // type used here must be the ones used there. A new column with entries needs a case in both
  // methods.
  const TConditionDropDown dropDown = AIndex.column() == ccCondition   ? TConditionDropDown::Condition
                                      : AIndex.column() == ccDateRange ? TConditionDropDown::DateRange
                                                                       : TConditionDropDown::ValueDate;
  ChooseConditionEntry(*condition, dropDown, column->Type, AEntry);
  FillConditionRow(AIndex.row(), ConditionRow(*condition, FSession->Format()));
}

// Receives typed texts and toggled check boxes alike; the column decides whether the text or the
// check state counts.
void TfmFiltersRatiosPlan::ConditionItemChanged(QTableWidgetItem* AItem) {
  const int row = AItem->row();
  TKDXParameter* condition = ConditionAt(row);
  if (!condition)
    return;
  const TEditorColumn* column = FindEditorColumn(FColumns, FConditionRows[row].Parameter);
  const bool checked = AItem->checkState() == Qt::Checked;
  switch (AItem->column()) {
  case ccValue:
    SetConditionValue(*condition, column, AItem->text(), FSession->Format());
    break;
  case ccExclude:
    condition->Exclude = checked;
    break;
  case ccIncludeEmpty:
    SetIncludeEmpty(*condition, column, checked);
    break;
  case ccORCondition:
    condition->ORCondition = checked;
    break;
  default:
    break;
  }
  // The whole row is read back from the condition, so the cell shows what was stored rather than
  // what was typed, and other cells that depend on it follow. Edits in a column without a case
  // above are overwritten the same way.
  FillConditionRow(row, ConditionRow(*condition, FSession->Format()));
}

void TfmFiltersRatiosPlan::ConditionCellClicked(int ARow, int AColumn) {
  if (AColumn == ccParameter || AColumn == ccSegments) {
    ToggleSegmentsPanel(ARow, AColumn);
    return;
  }
  HideSegmentsPanel();
  QTableWidgetItem* item = sgFilterParameters->item(ARow, AColumn);
  auto* delegate = static_cast<TEditorDelegate*>(sgFilterParameters->itemDelegate());
  // Opens the drop-down on a single click. Cells without entries, such as the check boxes, are
  // left to the grid's own handling.
  if (item && delegate->HasEntries(sgFilterParameters->model()->index(ARow, AColumn)))
    sgFilterParameters->editItem(item);
}

void TfmFiltersRatiosPlan::ToggleSegmentsPanel(int ARow, int AColumn) {
  // A click while the panel is open closes it, on another row too, and its ticks are not applied.
  // The next click opens it again with fresh ticks.
  if (pnlSegments->isVisible()) {
    HideSegmentsPanel();
    return;
  }
  if (ARow < 0 || ARow >= int(FConditionRows.size()) ||
      !FindEditorColumn(FColumns, FConditionRows[ARow].Parameter))
    return;
  FSegmentsRow = ARow;
  FillSegmentsPanel();
  // A column without segments gets no panel.
  if (lbSegments->count() == 0) {
    HideSegmentsPanel();
    return;
  }
  const QRect cell = sgFilterParameters->visualRect(sgFilterParameters->model()->index(ARow, ccSegments));
  // The panel goes below the cell, or above it if it would pass the dialog's bottom edge, but not
  // over the settings strip. With a dialog height of 600, a panel height of 360 and a cell from
  // 276 to 300, 300 + 360 is over 600; above would be 276 - 360 = -84, so with a strip height of
  // 110 the panel starts at 112.
  QPoint below = sgFilterParameters->viewport()->mapTo(this, cell.bottomLeft());
  if (below.y() + pnlSegments->height() > height())
    below.setY(std::max(Panel7->height() + 2,
                        sgFilterParameters->viewport()->mapTo(this, cell.topLeft()).y() -
                            pnlSegments->height()));
  pnlSegments->move(below);
  pnlSegments->show();
  pnlSegments->raise();
  if (AColumn == ccParameter)
    sgFilterParameters->setCurrentCell(ARow, AColumn);
}

// Lists the segments for FSegmentsRow, which the caller sets beforehand. The ticks come from the
// condition, so whatever was ticked but not applied is lost.
void TfmFiltersRatiosPlan::FillSegmentsPanel() {
  lbSegments->clear();
  edSegmentsSearch->clear();
  if (FSegmentsRow < 0 || FSegmentsRow >= int(FConditionRows.size()))
    return;
  const TEditorColumn* column = FindEditorColumn(FColumns, FConditionRows[FSegmentsRow].Parameter);
  TKDXParameter* condition = ConditionAt(FSegmentsRow);
  if (!column || !condition)
    return;
  // No return may come between this call and the restore below, or the wait cursor would stay.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  for (const TSegmentEntry& entry : SegmentEntries(*condition, *column)) {
    // Passing lbSegments to the constructor appends the item and gives the list ownership.
    auto* item = new QListWidgetItem(entry.Name, lbSegments);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(entry.Ticked ? Qt::Checked : Qt::Unchecked);
  }
  QApplication::restoreOverrideCursor();
}

void TfmFiltersRatiosPlan::ApplySegmentsPanel() {
  TKDXParameter* condition = ConditionAt(FSegmentsRow);
  edSegmentsSearch->clear();
  if (condition) {
    std::vector<TSegmentEntry> entries;
    // Reads each item, including those the search had hidden, and passes unticked ones along as
    // well, so a segment can be switched off.
    for (int i = 0; i < lbSegments->count(); ++i)
      entries.push_back({lbSegments->item(i)->text(), lbSegments->item(i)->checkState() == Qt::Checked});
    ApplySegments(*condition, entries);
  }
  HideSegmentsPanel();
  // A full refill and not just one row: in the "Used in filter" mode the change can add or remove
  // rows.
  FillFromFilter(FFilterIndex, true);
}

// Works on the segments stored in the condition, not on the ticks in the panel, which is why the
// panel is refilled at the end. Cancelling the text window changes nothing.
void TfmFiltersRatiosPlan::EditSegmentsAsText() {
  TKDXParameter* condition = ConditionAt(FSegmentsRow);
  if (!condition)
    return;
  QString text = SegmentsAsText(*condition);
  if (!TextWindow().Execute(text))
    return;
  std::vector<TSegmentEntry> entries;
  // Only names in the text become entries, each ticked; this list has no unticked ones, unlike
  // that of ApplySegmentsPanel.
  for (const QString& name : SegmentsFromText(text))
    entries.push_back({name, true});
  ApplySegments(*condition, entries);
  FillSegmentsPanel();
}

// Hiding does not apply the ticks; a caller that wants them kept calls ApplySegmentsPanel first.
void TfmFiltersRatiosPlan::HideSegmentsPanel() {
  if (pnlSegments)
    pnlSegments->hide();
}
