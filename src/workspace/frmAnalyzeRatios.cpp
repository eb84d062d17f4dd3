// The analysis frame's Ratios tab: the table of the chosen column against the quick-table
// ratios, with its fixed column of names; and the info table beside the chart.

#include "frmAnalyze.h"

#include "Cluster.h"
#include "InfoTable.h"
#include "KDXKdxFile.h"
#include "KDXKernel.h"
#include "KDXRatio.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "Project.h"
#include "Ratio.h"
#include "RatioColumnMove.h"
#include "RatiosPainters.h"
#include "RatiosTableModel.h"
#include "dmMain.h"
#include "ovConstants.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>
#include <QTableWidget>

namespace {

// Read as ARGB by QColor::fromRgba, so the leading ff makes the text fully opaque.
constexpr TAlphaColor InfoTextColour = 0xffc7c7c7;
// The dark grids of the tab and the info table; the fixed column's header in amber.
const QString RatiosGridStyle = QStringLiteral(
    "QTableView { background: #404040; alternate-background-color: #383838; color: #d3d3d3; "
    "gridline-color: #4a4a4a; selection-background-color: #936639; } "
    "QHeaderView::section { background: #2b2b2b; color: #e7b13b; border: 0; "
    "border-right: 1px solid #4a4a4a; }");

} // namespace

// Sets up two grids over one model: sgFastPivotFixed shows the names in column 0, sgFastPivot the
// values to the right of it. Selection and vertical scrolling are shared, so the two behave as one
// table. The values' header and delegate need an engine and are made later, in PrepareRatiosTable.
void TFrameAnalyze::CreateRatiosTable() {
  FRatiosModel = new TRatiosTableModel(this);
  FRatiosMeasure = std::make_unique<TFontTextMeasure>(sgFastPivot->font());
  for (QWidget* grid : std::initializer_list<QWidget*>{sgFastPivot, sgFastPivotFixed, sgInfo})
    grid->setStyleSheet(RatiosGridStyle);
  for (QTableView* grid : {sgFastPivot, sgFastPivotFixed}) {
    grid->verticalHeader()->hide();
    grid->setModel(FRatiosModel);
  }
  // Must follow setModel, which gives a view a selection model of its own.
  sgFastPivotFixed->setSelectionModel(sgFastPivot->selectionModel());
  sgFastPivotFixed->horizontalHeader()->setSectionsMovable(false);
  sgFastPivotFixed->horizontalHeader()->setStretchLastSection(true);
  sgFastPivotFixed->setItemDelegate(new TRatiosNameDelegate(*FRatiosModel, *FRatiosMeasure, this));
  connect(sgFastPivotFixed->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this] { RatiosNameHeaderClick(); });
  connect(sgFastPivot, &QTableView::doubleClicked, this, &TFrameAnalyze::RatiosCellDoubleClick);
  // Without mouse tracking the entered signals come just while a button is held down.
  sgFastPivot->setMouseTracking(true);
  // The name is kept and not the pointer, because a rebuild may replace the ratio before the name
  // is used. In a transposed table the ratios are rows, otherwise columns.
  const auto ratioUnderMouse = [this](const QModelIndex& AIndex) {
    const TRatio* ratio = FRatiosModel->Choice().Transposed
                              ? FRatiosModel->RatioOfRow(AIndex.row())
                              : FRatiosModel->RatioOfColumn(AIndex.column());
    FFastPivotRatioUnderMouse = ratio ? ratio->Name() : QString();
  };
  connect(sgFastPivot, &QTableView::entered, this, ratioUnderMouse);
  connect(sgFastPivot, &QTableView::viewportEntered, this,
          [this] { FFastPivotRatioUnderMouse.clear(); });
  connect(sgFastPivotFixed, &QTableView::doubleClicked, this,
          &TFrameAnalyze::RatiosNameDoubleClick);
  connect(sgFastPivotFixed, &QTableView::clicked, this,
          [this](const QModelIndex& AIndex) { sgFastPivotFixedSelectCell(AIndex.row()); });
  // Each bar drives the other. This does not go round forever, as setValue emits nothing when the
  // value is already the same.
  connect(sgFastPivot->verticalScrollBar(), &QScrollBar::valueChanged,
          sgFastPivotFixed->verticalScrollBar(), &QScrollBar::setValue);
  connect(sgFastPivotFixed->verticalScrollBar(), &QScrollBar::valueChanged,
          sgFastPivot->verticalScrollBar(), &QScrollBar::setValue);
  connect(sgFastPivot->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
          &TFrameAnalyze::sgFastPivotFixedResize);
  connect(sbCopy, &QPushButton::clicked, this, &TFrameAnalyze::CopyActiveGrid);
  sgFastPivot->setContextMenuPolicy(Qt::CustomContextMenu);
  // The ratio is taken from the click position before the menu is filled, since FillAddRatioMenu
  // reads FFastPivotRatioUnderMouse.
  connect(sgFastPivot, &QWidget::customContextMenuRequested, this,
          [this, ratioUnderMouse](const QPoint& APos) {
            ratioUnderMouse(sgFastPivot->indexAt(APos));
            ShowGridMenu(sgFastPivot->viewport()->mapToGlobal(APos));
          });
  connect(sbTranspose, &QPushButton::clicked, this,
          [this] { SetChangeColumsRows(!FState.ChangeColumsRows); });
  connect(cbRatiosNumbers, &QCheckBox::toggled, this, [this] { ShowRatiosTabAnew(); });
  // The combo's index is also the index into Parameters(). Changes made while FIsComboUpdating is
  // set come from the program filling the combo and are ignored.
  connect(cbParametersOfRatiosTab, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
    if (FIsComboUpdating || !FProject)
      return;
    const std::vector<TParameter*>& parameters = FProject->Fin().Parameters();
    if (AIndex < 0 || AIndex >= int(parameters.size()))
      return;
    FState.RatiosParam = parameters[std::size_t(AIndex)];
    FillRatiosTab(true);
  });
}

void TFrameAnalyze::sgFastPivotFixedResize() {
  // Both grids as high: the same rows stand side by side down to the last one.
  const bool valuesScroll = sgFastPivot->horizontalScrollBar()->maximum() > 0;
  sgFastPivotFixed->setHorizontalScrollBarPolicy(valuesScroll ? Qt::ScrollBarAlwaysOn
                                                              : Qt::ScrollBarAlwaysOff);
  // Showing or hiding the horizontal bar changes the grid's height and with it the vertical range,
  // so the position is copied once more.
  sgFastPivotFixed->verticalScrollBar()->setValue(sgFastPivot->verticalScrollBar()->value());
}

// The model hands out ratios and segments of the engine, so it is emptied before the table can be
// drawn or clicked with old ones.
void TFrameAnalyze::EngineRebuilt() {
  FRatiosModel->Clear();
  SetBackChanged();
}

// Ties the grids to the shared model and the given engine. For an engine already in place it
// returns early, so calling it on each fill costs little.
void TFrameAnalyze::PrepareRatiosTable(TFinance& AFin) {
  for (QTableView* grid : {sgFastPivot, sgFastPivotFixed})
    if (grid->model() != FRatiosModel) {
      grid->setModel(FRatiosModel);
      // The new model brought its own selection model, so the shared one is set again. The value
      // grid stands first in the list and is ready by now.
      if (grid == sgFastPivotFixed)
        sgFastPivotFixed->setSelectionModel(sgFastPivot->selectionModel());
    }
  if (FRatiosModel->Engine() == &AFin)
    return;
  FRatiosModel->Clear();
  FRatiosModel->SetEngine(&AFin);
  // The painters read the engine they were made for.
  auto* header = new TRatiosHeaderView(AFin, *FRatiosModel, *FRatiosMeasure, sgFastPivot);
  sgFastPivot->setHorizontalHeader(header);
  // A child widget created when its parent is already visible stays hidden until it is shown.
  header->show();
  connect(header, &QHeaderView::sectionClicked, this, &TFrameAnalyze::RatiosHeaderClick);
  connect(header, &QHeaderView::sectionResized, this, &TFrameAnalyze::RatiosColumnResized);
  // The table is made anew after the header has finished the move.
  connect(header, &QHeaderView::sectionMoved, this, &TFrameAnalyze::RatiosColumnMoved,
          Qt::QueuedConnection);
  // A view does not own its delegate, so the replaced one has to be deleted here. Qt's default
  // delegate has another parent and is left alone.
  QAbstractItemDelegate* former = sgFastPivot->itemDelegate();
  sgFastPivot->setItemDelegate(new TRatiosCellDelegate(AFin, *FRatiosModel, *FRatiosMeasure, this));
  if (former && former->parent() == this)
    former->deleteLater();
}

// Settles which column the tab shows: the stored one if the engine still has it, else the one
// named by GlobalStrings.Responsible, else the first, else null. The choice is stored in FState.
// FProject must be set.
TParameter* TFrameAnalyze::RatiosParameter() {
  TFinance& fin = FProject->Fin();
  const std::vector<TParameter*>& parameters = fin.Parameters();
  // Compared by address and not dereferenced, because the stored column may be gone after a
  // rebuild.
  if (FState.RatiosParam &&
      std::find(parameters.begin(), parameters.end(), FState.RatiosParam) != parameters.end())
    return FState.RatiosParam;
  FState.RatiosParam = nullptr;
  for (TParameter* parameter : parameters)
    if (parameter->Name() == GlobalStrings.Responsible)
      FState.RatiosParam = parameter;
  if (!FState.RatiosParam && !parameters.empty())
    FState.RatiosParam = parameters.front();
  return FState.RatiosParam;
}

// Refills the tab in a fixed order: column, info rows, grids, model, layout. The model must have
// its engine before Fill, and the column widths can be set once Fill has made the columns.
void TFrameAnalyze::FillRatiosTab(bool AReload) {
  if (!FProject)
    return;
  TFinance& fin = FProject->Fin();
  TParameter* parameter = RatiosParameter();
  if (!parameter)
    return;
  FillFastMenu();
  std::optional<std::vector<TInfoRow>> properties;
  if (!RunEngineOperation([&] { properties = ParameterInfoRows(*parameter); }))
    return;
  if (properties)
    ShowInfoRows(*properties);
  PrepareRatiosTable(fin);
  const auto wait = TdmMain::CursorWait();
  const TRatiosTableChoice choice{.Transposed = FState.ChangeColumsRows,
                                  .ClearValues = cbRatiosNumbers->isChecked(),
                                  .SortKey = FState.SortByRatiosTab};
  // A fill that breaks off would leave rows that do not belong together, so the model is emptied
  // and the layout skipped.
  if (!RunEngineOperation([&] { FRatiosModel->Fill(*parameter, choice, AReload); })) {
    FRatiosModel->Clear();
    return;
  }
  ApplyRatiosColumns();
  // The flag is read and lowered in one step, so the whole-column row is selected on this fill and
  // not on later ones.
  if (std::exchange(FSetTotal, false))
    sgFastPivotFixedSelectCell(FRatiosModel->WholeRow());
}

void TFrameAnalyze::ApplyRatiosColumns() {
  // Setting widths emits sectionResized; the flag keeps RatiosColumnResized from storing them as
  // if the user had dragged the columns.
  const QScopedValueRollback restore(FIsRatiosLayouting, true);
  const int columns = FRatiosModel->columnCount();
  sgFastPivot->setColumnHidden(0, true);
  for (int column = 0; column < columns; ++column)
    sgFastPivotFixed->setColumnHidden(column, column != 0);
  for (int column = 1; column < columns; ++column) {
    sgFastPivot->setColumnHidden(column, false);
    sgFastPivot->setColumnWidth(column, FRatiosModel->ColumnWidth(column));
  }
  // Both grids get the same header height, otherwise their rows would not stand side by side.
  const int headerHeight = FProject->Fin().IsComparePeriods() ? TRatiosHeaderView::HeightComparing
                                                              : TRatiosHeaderView::Height;
  for (QTableView* grid : {sgFastPivot, sgFastPivotFixed})
    grid->horizontalHeader()->setFixedHeight(headerHeight);
  sgFastPivot->horizontalHeader()->viewport()->update();
}

void TFrameAnalyze::SetChangeColumsRows(bool AValue) {
  if (FState.ChangeColumsRows == AValue)
    return;
  FState.ChangeColumsRows = AValue;
  ShowRatiosTabAnew();
}

void TFrameAnalyze::ShowRatiosTabAnew() {
  // Activating the tab fills it.
  if (FState.ActiveTab == TAnalyzeTab::Ratios)
    FillRatiosTab(true);
  else
    SetActiveTab(TAnalyzeTab::Ratios);
}

// Sorts the table by the clicked ratio and draws the chart with it. The key must be set before the
// refill, which reads it from FState. A section without a ratio does nothing.
void TFrameAnalyze::RatiosHeaderClick(int ASection) {
  TRatio* ratio = FRatiosModel->RatioOfColumn(ASection);
  if (!ratio)
    return;
  FState.SortByRatiosTab = ratio->Name();
  FillRatiosTab(false);
  FState.Ratio = ratio;
  DrawChart();
}

// Sorts by name and draws the chart for the whole column. In a transposed table the click is
// ignored, as the names there are those of ratios.
void TFrameAnalyze::RatiosNameHeaderClick() {
  if (!FProject || FState.ChangeColumsRows)
    return;
  FState.SortByRatiosTab = NameSortKey;
  FillRatiosTab(true);
  if (TParameter* parameter = FRatiosModel->Parameter()) {
    FState.Selection.Select(parameter);
    DrawChart();
  }
}

// Stores a width the user dragged in the ratio's project record. Widths set by ApplyRatiosColumns
// are skipped, as are the default width and ratios without a record.
void TFrameAnalyze::RatiosColumnResized(int ASection, int, int ANewSize) {
  if (FIsRatiosLayouting || ANewSize == TRatiosTableModel::DefaultColumnWidth)
    return;
  const TRatio* ratio = FRatiosModel->RatioOfColumn(ASection);
  const std::shared_ptr<TKDXRatio> stored = ratio ? ratio->KDX() : nullptr;
  if (!stored)
    return;
  stored->Width = ANewSize;
  SetNeedSave(true);
}

// Turns a dragged header into a new order of the project's custom ratios, then has the engine
// rebuild from it. The view is saved before and loaded after, and RatiosChanged goes out whether
// the new order held or not.
void TFrameAnalyze::RatiosColumnMoved(int ASection, int AOldVisual, int ANewVisual) {
  const std::shared_ptr<TKDXCode> code = FProject ? FProject->KdxFile()->Code() : nullptr;
  const TRatio* ratio = FRatiosModel->RatioOfColumn(ASection);
  const std::shared_ptr<TKDXRatio> moved = ratio ? ratio->KDX() : nullptr;
  if (!code || !code->CustomRatios() || !moved)
    return;
  QHeaderView& header = *sgFastPivot->horizontalHeader();
  // The neighbour is the column on the side the move came from. Dragged from 2 to 5 it is 4, now
  // to the left; dragged from 5 to 2 it is 3, now to the right.
  const int beside = ANewVisual + (ANewVisual > AOldVisual ? -1 : 1);
  const TRatio* neighbour = beside >= 0 && beside < header.count()
                                ? FRatiosModel->RatioOfColumn(header.logicalIndex(beside))
                                : nullptr;
  const std::shared_ptr<TKDXRatio> neighbourRecord = neighbour ? neighbour->KDX() : nullptr;
  // The names column stays first, hidden: the first ratio column follows it.
  const TRatioColumnMove move{moved.get(), ANewVisual <= 1, neighbourRecord.get()};
  TKDXCustomRatios& ratios = *code->CustomRatios();
  // Holds the former order, to be put back if the engine cannot rebuild with the new one.
  std::vector<std::shared_ptr<TKDXRatio>> before;
  for (int index = 0; index < ratios.Count(); ++index)
    before.push_back(ratios.Item(index));
  if (!MoveCustomRatio(ratios, move))
    return;
  {
    // The refilled table has its columns in the new order: the header shows them unmoved.
    const QSignalBlocker blocker(header);
    // Puts each logical section back at its own place: with the order 0, 2, 3, 1, section 1 moves
    // from place 3 to 1 and the order is whole again. With signals on, these moves would start
    // this function anew.
    for (int logical = 0; logical < header.count(); ++logical)
      header.moveSection(header.visualIndex(logical), logical);
  }
  SaveView();
  TFinance& fin = FProject->Fin();
  if (!RebuildRatios([&fin] { fin.UpdateCode(); })) {
    // The engine refused the order: the project keeps the one it had.
    ratios.Clear();
    for (const std::shared_ptr<TKDXRatio>& record : before)
      ratios.Add(record);
    RebuildRatios([&fin] { fin.UpdateCode(); });
  } else {
    SetNeedSave(true);
  }
  LoadView();
  emit RatiosChanged();
}

// Shows the rows behind a cell. RatiosCellDrill names the engine, segment and ratio to use, or
// nothing for a cell that cannot be opened.
void TFrameAnalyze::RatiosCellDoubleClick(const QModelIndex& AIndex) {
  if (!FProject)
    return;
  const auto wait = TdmMain::CursorWait();
  TFinance& fin = FProject->Fin();
  const std::optional<TRatiosDrill> drill =
      RatiosCellDrill(fin, *FRatiosModel, AIndex.row(), AIndex.column());
  if (!drill)
    return;
  // The cell's figure can come from another project. Its rows are shown in that project's frame,
  // which remembers this one for Back; if no such frame is open, nothing happens.
  if (drill->Fin != &fin) {
    if (TFrameAnalyze* other = FrameOfEngine(*drill->Fin))
      other->DrillDownFrom(*this, drill->Segment, drill->Ratio);
    return;
  }
  if (RunEngineOperation([&] { fin.AddFilterTemp(drill->Segment, drill->Ratio, nullptr, false); }))
    ShowDrillData();
}

// Opens the rows of a whole segment. No ratio is passed, so the segment alone makes the temporary
// filter.
void TFrameAnalyze::RatiosNameDoubleClick(const QModelIndex& AIndex) {
  if (!FProject)
    return;
  TCluster* segment = FRatiosModel->SegmentOfFixedRow(AIndex.row());
  if (!segment)
    return;
  const auto wait = TdmMain::CursorWait();
  TFinance& fin = FProject->Fin();
  if (RunEngineOperation([&] { fin.AddFilterTemp(segment, nullptr, nullptr, false); }))
    ShowDrillData();
}

// Makes the filter of the ratio last under the mouse the project's filter. The list is filled
// again before the refresh, so that it shows the new filter.
void TFrameAnalyze::DoFilterFromRatio() {
  if (!FProject || FFastPivotRatioUnderMouse.isEmpty())
    return;
  TFinance& fin = FProject->Fin();
  const std::shared_ptr<TRatio> ratio = fin.FindRatio(FFastPivotRatioUnderMouse);
  if (!ratio)
    return;
  if (RunEngineOperation([&] { fin.SetFilter(ratio->UserFilter()); })) {
    FillFilterList();
    RefreshAll();
  }
}

// --- Info table ---------------------------------------------------------------------------------

void TFrameAnalyze::FillInfoTable() {
  if (!FProject)
    return;
  TFinance& fin = FProject->Fin();
  std::optional<std::vector<TInfoRow>> rows;
  RunEngineOperation([&] {
    // A selected segment comes first; the column's own figures are shown when no segment is
    // selected.
    if (TCluster* segment = FState.Selection.SelectedCluster())
      rows = SegmentInfoRows(fin, *segment);
    else if (TParameter* parameter = FState.Selection.SelectedParam())
      rows = ParameterInfoRows(*parameter);
  });
  // With nothing selected, or after a failed operation, the table keeps the rows it had.
  if (rows)
    ShowInfoRows(*rows);
}

void TFrameAnalyze::ShowInfoRows(const std::vector<TInfoRow>& ARows) {
  // Remembered by number, since the rows themselves are replaced.
  const int current = sgInfo->currentRow();
  // Painting waits until all rows are in place; the guard turns it on again however the function
  // ends.
  sgInfo->setUpdatesEnabled(false);
  const auto restore = qScopeGuard([this] { sgInfo->setUpdatesEnabled(true); });
  sgInfo->setRowCount(int(ARows.size()));
  const QColor colour = QColor::fromRgba(InfoTextColour);
  for (int row = 0; row < int(ARows.size()); ++row) {
    const TInfoRow& info = ARows[std::size_t(row)];
    for (const auto& [column, text] : {std::pair{0, info.Name}, std::pair{1, info.Value}}) {
      auto* item = new QTableWidgetItem(text);
      item->setForeground(colour);
      item->setToolTip(text);
      if (column == 1)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The table takes ownership of the item and deletes the one that was in the cell.
      sgInfo->setItem(row, column, item);
    }
  }
  // The former row is selected again if it still exists: row 7 is dropped when just 5 rows remain.
  if (current >= 0 && current < sgInfo->rowCount()) {
    sgInfo->setCurrentCell(current, 0);
    sgInfo->scrollToItem(sgInfo->item(current, 0));
  }
}
