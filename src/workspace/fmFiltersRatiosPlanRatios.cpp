// The Ratios tab of the editor: the custom ratios grid, its drop-downs, colours and IF tables.

#include "fmFiltersRatiosPlan.h"

#include "Desktop.h"
#include "EditorDelegate.h"
#include "EditorEngine.h"
#include "EditorIFTable.h"
#include "EditorWidgets.h"
#include "frmIF.h"
#include "ovConstants.h"
#include "ovTranslate.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Each label's position must equal its TRatioColumn value, since columns are cast both ways. One
// label too many does not compile, but one too few leaves a null pointer at the end.
const char* const RatioHeaders[RatioColumnCount] = {
    "Name",          "Filter",          "Type",         "Period",     "Sum parameter",
    "Date parameter", "Unique by",      "Symbol",       "Value 1",    "Ratio 1",
    "Function",      "Ratio 2",         "Value 2",      "Sum parameter 2", "Conversion",
    "Plan for parameter", "Plan for ratio", "Text",     "Scoring",    "From another file",
    "IF",            "List Element ID", "Hide bars",    "Color"};

// Three places rely on this answer: the delegate's typed cells, the edits RatioItemChanged
// accepts, and the cells RatioCellClicked leaves closed on a single click. A new typed column
// needs only a case here.
bool IsTypedRatioColumn(TRatioColumn AColumn) {
  switch (AColumn) {
  case TRatioColumn::Name:
  case TRatioColumn::Symbol:
  case TRatioColumn::Value1:
  case TRatioColumn::Value2:
  case TRatioColumn::ElementID:
    return true;
  default:
    return false;
  }
}

// The colour cell: its text and, right of it, a swatch in the colour.
bool PaintColorCell(QPainter* APainter, const QStyleOptionViewItem& AOption,
                    const QModelIndex& AIndex) {
  const QString text = AIndex.data().toString();
  const std::optional<uint32_t> colour = ReadColorText(text);
  if (!colour)
    return false;
  APainter->save();
  APainter->setPen(AOption.palette.color(QPalette::Text));
  APainter->drawText(AOption.rect.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
  // The text width is estimated at 5 pixels a character after a 30 pixel margin. Nine characters
  // start the swatch 75 pixels in; in a cell 60 pixels wide its width would be 60 - 75 - 2 = -17,
  // so nothing is filled.
  QRect swatch = AOption.rect.adjusted(30 + 5 * int(text.size()), 2, -2, -2);
  if (swatch.width() > 0)
    APainter->fillRect(swatch, QColor::fromRgba(*colour));
  APainter->restore();
  return true;
}

} // namespace

QWidget* TfmFiltersRatiosPlan::CreateRatiosTab() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("tiRatios"));
  sgRatios = EditorGrid(QStringLiteral("sgRatios"), RatioColumnCount);
  QStringList headers;
  for (const char* header : RatioHeaders)
    headers << TranslateText(QString::fromLatin1(header));
  // Replaces the translated array label, so the text for this column in RatioHeaders never reaches
  // the screen.
  headers[int(TRatioColumn::PlanRatio)] =
      GlobalStrings.Plan + QStringLiteral(": ") + GlobalStrings.Ratio;
  sgRatios->setHorizontalHeaderLabels(headers);
  sgRatios->horizontalHeader()->resizeSection(int(TRatioColumn::Name), 170);

  auto* delegate = new TEditorDelegate(sgRatios);
  delegate->SetEntries([this](const QModelIndex& AIndex) { return RatioEntries(AIndex); },
                       [this](const QModelIndex& AIndex, int AEntry, const QString& AText) {
                         RatioChosen(AIndex, AEntry, AText);
                       });
  delegate->SetTyped(
      [](const QModelIndex& AIndex) { return IsTypedRatioColumn(TRatioColumn(AIndex.column())); });
  sgRatios->setItemDelegate(delegate);
  // A column delegate takes the place of the grid's own delegate in its column, so the colour
  // column needs its entries and handler set again here. Its entries are editable, so a colour can
  // also be typed.
  auto* colours = new TEditorDelegate(sgRatios);
  colours->SetMinimumEntriesWidth(200);
  colours->SetEditableEntries(true);
  colours->SetEntries([this](const QModelIndex& AIndex) { return RatioEntries(AIndex); },
                      [this](const QModelIndex& AIndex, int AEntry, const QString& AText) {
                        RatioChosen(AIndex, AEntry, AText);
                      });
  colours->SetPaint(&PaintColorCell);
  sgRatios->setItemDelegateForColumn(int(TRatioColumn::Color), colours);
  connect(sgRatios, &QTableWidget::itemChanged, this, &TfmFiltersRatiosPlan::RatioItemChanged);
  connect(sgRatios, &QTableWidget::cellClicked, this, &TfmFiltersRatiosPlan::RatioCellClicked);

  auto* buttons = new QHBoxLayout;
  // Captures by reference, which is fine for a helper used only while the tab is built. The
  // actions passed to it run later and so capture by value. The text is read as UTF-8 because of
  // the arrows.
  const auto act = [&](const char* AName, const char* AText, auto AAction) {
    QPushButton* pressed = EditorButton(QString::fromLatin1(AName), QString::fromUtf8(AText));
    connect(pressed, &QPushButton::clicked, this, AAction);
    buttons->addWidget(pressed);
  };
  // A new ratio becomes the ratio being edited; "Add" and "Copy" select its first cell.
  const auto added = [this](int ARow, bool ASelect) {
    // A negative row means there is no new ratio to show. Otherwise the grid is refilled first,
    // since SelectRatioRow ignores rows it does not have.
    if (ARow < 0)
      return;
    FillRatiosGrid();
    sgRatios->scrollToTop();
    if (ASelect)
      SelectRatioRow(ARow, 0);
  };
  act("bRatioAdd", "Add", [this, added] {
    if (FSession)
      added(AddRatio(*FSession), true);
  });
  act("bRatioCopy", "Copy", [this, added] {
    if (FSession)
      added(CopyRatio(*FSession, sgRatios->currentRow()), true);
  });
  act("bRatioAddDown", "Add down", [this, added] {
    if (FSession)
      added(AddRatioDown(*FSession), false);
  });
  act("bRatioDelete", "Delete", [this] {
    if (!FSession)
      return;
    const int row = sgRatios->currentRow();
    // A ratio still referred to stays, with a warning. Any other answer refills the grid, even if
    // nothing was removed.
    if (DeleteRatio(*FSession, row) == TRatioDelete::Referenced)
      Desktop()->ShowMessage(TMessageKind::mkWarning, GlobalStrings.CantDelRatio);
    else
      FillRatiosGrid();
  });
  act("bRatioDeleteAll", "Delete All", [this] {
    if (!FSession)
      return;
    DeleteAllRatios(*FSession);
    FillRatiosGrid();
  });
  for (const bool up : {true, false})
    act(up ? "bRatioUp" : "bRatioDown", up ? "▲" : "▼", [this, up] {
      if (!FSession)
        return;
      // Kept from before the refill so that the selection follows the moved ratio in the same
      // column; -1, for no current cell, becomes 0.
      const int column = std::max(0, sgRatios->currentColumn());
      const int row = up ? MoveRatioUp(*FSession, sgRatios->currentRow())
                         : MoveRatioDown(*FSession, sgRatios->currentRow());
      if (row < 0)
        return;
      FillRatiosGrid();
      SelectRatioRow(row, column);
    });
  buttons->addStretch();
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(sgRatios, 1);
  layout->addLayout(buttons);
  return page;
}

// Needs FFin to be set. The plan figures are those left by the last FillPlan. RatioEntries and
// RatioChosen both build their choices here, so an entry number means the same in the list shown
// and in the one applied.
TRatioChoices TfmFiltersRatiosPlan::Choices() {
  return RatioChoices(*FFin, FPlanFigures);
}

void TfmFiltersRatiosPlan::FillRatiosGrid() {
  const QSignalBlocker blocker(sgRatios);
  // Only the number of rows is used; FillRatioRow reads each row's cells from the session again.
  const std::vector<QStringList> rows = ::FillRatiosGrid(*FSession);
  sgRatios->setRowCount(int(rows.size()));
  for (int row = 0; row < int(rows.size()); ++row)
    FillRatioRow(row);
}

void TfmFiltersRatiosPlan::FillRatioRow(int ARow) {
  if (ARow < 0 || ARow >= FSession->Ratios().Count())
    return;
  // Needed when a single row is refilled. Inside FillRatiosGrid the signals are already blocked,
  // and the blocker restores that state on leaving, so the outer block holds.
  const QSignalBlocker blocker(sgRatios);
  const QStringList cells = RatioRow(*FSession->Ratios().Elements(ARow), FSession->Format());
  for (int column = 0; column < RatioColumnCount; ++column) {
    const auto shown = TRatioColumn(column);
    // The hide-bars cell is a check box, ticked only for the exact text "True". Of the text cells,
    // the IF cell alone gets false as the last argument.
    if (shown == TRatioColumn::HideBars)
      SetGridCheck(*sgRatios, ARow, column, cells[column] == QStringLiteral("True"));
    else
      SetGridText(*sgRatios, ARow, column, cells[column], shown != TRatioColumn::IF);
  }
}

QStringList TfmFiltersRatiosPlan::RatioEntries(const QModelIndex& AIndex) {
  if (!FSession)
    return {};
  const auto column = TRatioColumn(AIndex.column());
  if (column == TRatioColumn::Color) {
    // The empty first entry lets the user take the colour away again.
    QStringList colours{QString()};
    for (const QString& name : QColor::colorNames())
      colours << ColorText(QColor(name).rgba());
    // Some colour names share one value, such as cyan and aqua, and would give the same text
    // twice.
    colours.removeDuplicates();
    return colours;
  }
  return FillCombo(*FSession, column, Choices());
}

void TfmFiltersRatiosPlan::RatioChosen(const QModelIndex& AIndex, int AEntry, const QString& AText) {
  const int row = AIndex.row();
  const auto column = TRatioColumn(AIndex.column());
  if (column == TRatioColumn::Color) {
    // The text counts here and not AEntry, as a typed colour need not be in the list. Blank text
    // or a readable colour is passed to SetRatioColor; other text is dropped, and FillRatioRow
    // brings the stored colour back.
    const std::optional<uint32_t> colour = ReadColorText(AText);
    if (AText.trimmed().isEmpty() || colour)
      SetRatioColor(*FSession, row, colour);
  } else if (ChooseRatioEntry(*FSession, row, column, AEntry, Choices()) ==
             TRatioChoice::StoredUnsavedLink) {
    // This is only a warning: the row is refilled afterwards as for any other choice.
    Desktop()->ShowMessage(TMessageKind::mkWarning, GlobalStrings.SaveSub);
  }
  FillRatioRow(row);
}

void TfmFiltersRatiosPlan::RatioItemChanged(QTableWidgetItem* AItem) {
  const int row = AItem->row();
  const auto column = TRatioColumn(AItem->column());
  // EditRatioCell runs only for typed columns, and only an accepted name takes the branch that
  // refills both grids. A refused edit or a change in another column falls through to
  // FillRatioRow, which shows the stored values again.
  if (column == TRatioColumn::HideBars)
    SetHideBars(*FSession, row, AItem->checkState() == Qt::Checked);
  else if (IsTypedRatioColumn(column) && EditRatioCell(*FSession, row, column, AItem->text()) &&
           column == TRatioColumn::Name) {
    // A rename reaches the other ratios and the views.
    FillRatiosGrid();
    FillViews();
    return;
  }
  FillRatioRow(row);
}

void TfmFiltersRatiosPlan::RatioCellClicked(int ARow, int AColumn) {
  if (TRatioColumn(AColumn) == TRatioColumn::IF) {
    OpenIFTable(ARow);
    return;
  }
  QTableWidgetItem* item = sgRatios->item(ARow, AColumn);
  // Opens the drop-down on a single click. Typed cells are left to the grid's usual edit triggers,
  // and the hide-bars cell to its check box.
  if (item && !IsTypedRatioColumn(TRatioColumn(AColumn)) &&
      TRatioColumn(AColumn) != TRatioColumn::HideBars)
    sgRatios->editItem(item);
}

void TfmFiltersRatiosPlan::OpenIFTable(int ARow) {
  if (!FSession || ARow < 0 || ARow >= FSession->Ratios().Count())
    return;
  TKDXRatio& ratio = *FSession->Ratios().Elements(ARow);
  // The window works on this separate list of rows. If Execute answers false, the list is dropped
  // before SaveIFGrid and the ratio keeps its table.
  std::vector<TIFRow> rows = FillIFGrid(*ratio.CaseIF(), FSession->Format());
  if (!IFWindow().Execute(rows))
    return;
  SaveIFGrid(rows, *ratio.CaseIF(), FSession->Format());
  FillRatioRow(ARow);
}

void TfmFiltersRatiosPlan::SelectRatioRow(int ARow, int AColumn) {
  if (ARow >= 0 && ARow < sgRatios->rowCount())
    sgRatios->setCurrentCell(ARow, AColumn);
}
