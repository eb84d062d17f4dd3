/*
 * Lets the user pick a sheet of a spreadsheet document and mark its header rows, data rows and
 * columns before loading. SetDocument must come before Execute, which lists the sheets as tabs,
 * lets FillGrid copy the document's bounds into the spin boxes and runs the dialog. The grid model
 * colours cells by asking for the bounds currently shown, so a change needs only a repaint. The
 * change handlers correct each other's boxes through their signals. The edited bounds reach the
 * document when btOKClick stores them and loads the data.
 */
#include "fmExcel.h"

#include "ovTranslate.h"
#include "ovTranslateUI.h"
#include "ovTypes.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QColor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <limits>

namespace {

template <class W> W* Named(W* AWidget, const char* AName) {
  AWidget->setObjectName(QString::fromLatin1(AName));
  return AWidget;
}

// Rows and columns count from 1. The upper limit is raised because a QSpinBox stops at 99 by
// default, which would cut off longer sheets.
QSpinBox* BoundBox(const char* AName, QWidget* AParent) {
  auto* box = Named(new QSpinBox(AParent), AName);
  box->setRange(1, std::numeric_limits<int>::max());
  box->setValue(1);
  return box;
}

} // namespace

// The cells of the active sheet: the row numbers, then one column per sheet column, coloured by
// the bounds the dialog shows.
class TExcelGridModel final : public QAbstractTableModel {
public:
  // Takes functions rather than values, so the colours follow the spin boxes without a copy that
  // could go stale.
  explicit TExcelGridModel(std::function<THeaderData()> ABounds, std::function<bool()> ANoHeader)
      : FBounds(std::move(ABounds)), FNoHeader(std::move(ANoHeader)) {}

  // The reset makes the view drop its old size and cells. The sheet is not owned: it has to be
  // detached with nullptr before it goes away.
  void SetSheet(const ISheet* ASheet) {
    beginResetModel();
    FSheet = ASheet;
    endResetModel();
  }
  // Announces a change of background only, as moving the bounds alters no text. An empty model has
  // no valid corner indexes to announce.
  void Repaint() {
    if (rowCount() > 0 && columnCount() > 0)
      emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
  }

  int rowCount(const QModelIndex& AParent = {}) const override {
    return AParent.isValid() || !FSheet ? 0 : FSheet->RowCount();
  }
  // One more than the sheet has, for the row numbers in column 0.
  int columnCount(const QModelIndex& AParent = {}) const override {
    return AParent.isValid() || !FSheet ? 0 : FSheet->ColCount() + 1;
  }
  QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override {
    if (ARole != Qt::DisplayRole || AOrientation != Qt::Horizontal)
      return {};
    return ASection == 0 ? QString() : QString::number(ASection);
  }
  QVariant data(const QModelIndex& AIndex, int ARole) const override {
    // Model rows start at 0 and sheet rows at 1. Columns need no shift, because the number column
    // takes index 0 and sheet column 1 is model column 1.
    const int row = AIndex.row() + 1;
    const int col = AIndex.column();
    if (ARole == Qt::DisplayRole)
      return col == 0 ? QString::number(row) : FSheet->DisplayedText(row, col);
    // The whole text of a cell too narrow for it.
    if (ARole == Qt::ToolTipRole && col > 0)
      return FSheet->DisplayedText(row, col);
    if (ARole != Qt::BackgroundRole)
      return {};
    const THeaderData b = FBounds();
    // Column 0 stays uncoloured as well, since the left bound is at least 1.
    if (col < b.WidthLeft || col > b.WidthRight)
      return {};
    QColor colour;
    // With header rows 1 to 2 and data rows 3 to 10, row 2 is blue, row 5 green and row 11 plain.
    // The header is tested first, so a row in both ranges is blue.
    if (!FNoHeader() && row >= b.HeaderTop && row <= b.HeaderBottom)
      colour = QColor(0, 0, 255);
    else if (row >= b.DataTop && row <= b.DataBottom)
      colour = QColor(0, 128, 0);
    else
      return {};
    // A mostly transparent colour keeps the cell text readable.
    colour.setAlphaF(0.2f);
    return colour;
  }

private:
  const ISheet* FSheet = nullptr;
  std::function<THeaderData()> FBounds;
  std::function<bool()> FNoHeader;
};

TfmExcel::TfmExcel(QWidget* AParent) : QDialog(AParent) {
  setObjectName(QStringLiteral("fmExcel"));
  setWindowTitle(QStringLiteral("Check header and data"));

  tbcSheets = Named(new QTabBar(this), "tbcSheets");
  grData = Named(new QTableView(this), "grData");
  // These functions read widgets that are created further down. That works because the model has
  // no cells, and so asks for no colours, until a sheet is set.
  FModel = new TExcelGridModel([this] { return ShownBounds(); },
                               [this] { return cbHeadersDoNotUse->isChecked(); });
  FModel->setParent(this);
  grData->setModel(FModel);
  // FillGrid gives the number column 10 pixels per digit plus 5, so 15 for up to nine rows; a
  // larger minimum section size would override that.
  grData->horizontalHeader()->setMinimumSectionSize(1);
  grData->horizontalHeader()->setDefaultSectionSize(175);
  grData->verticalHeader()->hide();

  gbHeader = Named(new QGroupBox(QStringLiteral("Header rows"), this), "gbHeader");
  gbHeader->setToolTip(QStringLiteral("If the header consists of rows with merged cells, select "
                                      "all rows. The application will use them all to create "
                                      "combined headers."));
  sbHeaderTop = BoundBox("sbHeaderTop", gbHeader);
  sbHeaderBottom = BoundBox("sbHeaderBottom", gbHeader);
  cbHeadersDoNotUse =
      Named(new QCheckBox(QStringLiteral("Do not use"), gbHeader), "cbHeadersDoNotUse");
  gbData = Named(new QGroupBox(QStringLiteral("Data rows"), this), "gbData");
  gbData->setToolTip(QStringLiteral(
      "If the bottom row of data is changed, the Data Settings dialog will be shown each time, "
      "even when opening from an .kdx project.  If the bottom row of data is unchanged, when "
      "opening from a project it will be calculated automatically and the dialog will not be "
      "shown."));
  sbDataTop = BoundBox("sbDataTop", gbData);
  sbDataBottom = BoundBox("sbDataBottom", gbData);
  gbWidth = Named(new QGroupBox(QStringLiteral("Width"), this), "gbWidth");
  sbWidthLeft = BoundBox("sbWidthLeft", gbWidth);
  sbWidthRight = BoundBox("sbWidthRight", gbWidth);
  // Lays out two labelled boxes in a group and returns the layout, so that the header group can
  // add its check box as a third row.
  const auto pair = [](QGroupBox* ABox, const char* AFirst, QSpinBox* A, const char* ASecond,
                       QSpinBox* B) {
    auto* layout = new QGridLayout(ABox);
    layout->addWidget(new QLabel(QString::fromLatin1(AFirst), ABox), 0, 0);
    layout->addWidget(A, 0, 1);
    layout->addWidget(new QLabel(QString::fromLatin1(ASecond), ABox), 1, 0);
    layout->addWidget(B, 1, 1);
    return layout;
  };
  pair(gbHeader, "Top", sbHeaderTop, "Bottom", sbHeaderBottom)
      ->addWidget(cbHeadersDoNotUse, 2, 0, 1, 2);
  pair(gbData, "Top", sbDataTop, "Bottom", sbDataBottom);
  pair(gbWidth, "Left", sbWidthLeft, "Right", sbWidthRight);

  btOK = Named(new QPushButton(QStringLiteral("Continue"), this), "btOK");
  btCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "btCancel");
  btOK->setDefault(true);

  auto* side = new QVBoxLayout;
  for (QWidget* box : {static_cast<QWidget*>(gbHeader), static_cast<QWidget*>(gbData),
                       static_cast<QWidget*>(gbWidth)})
    side->addWidget(box);
  side->addStretch();
  side->addWidget(btOK);
  side->addWidget(btCancel);
  auto* sheet = new QVBoxLayout;
  sheet->addWidget(grData);
  sheet->addWidget(tbcSheets);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(sheet, 1);
  layout->addLayout(side);
  resize(1100, 640);

  // Connected after the boxes have their first values, so building the window runs none of these
  // handlers.
  connect(tbcSheets, &QTabBar::currentChanged, this, &TfmExcel::tbcSheetsChange);
  connect(btOK, &QPushButton::clicked, this, &TfmExcel::btOKClick);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(sbHeaderTop, &QSpinBox::valueChanged, this, &TfmExcel::HeaderTopChange);
  connect(sbHeaderBottom, &QSpinBox::valueChanged, this, &TfmExcel::HeaderBottomChange);
  connect(sbDataTop, &QSpinBox::valueChanged, this, &TfmExcel::DataTopChange);
  connect(sbDataBottom, &QSpinBox::valueChanged, this, &TfmExcel::DataBottomChange);
  connect(sbWidthLeft, &QSpinBox::valueChanged, this, &TfmExcel::WidthLeftChange);
  connect(sbWidthRight, &QSpinBox::valueChanged, this, &TfmExcel::WidthRightChange);
  connect(cbHeadersDoNotUse, &QCheckBox::toggled, FModel, &TExcelGridModel::Repaint);

  if (const TTranslate* translate = TranslateInstance())
    TranslateForm(*translate, this);
  btOK->setFocus();
}

TfmExcel::~TfmExcel() = default;

// Null is accepted and clears the document. Another kind of document raises and leaves the current
// one in place.
void TfmExcel::SetDocument(std::shared_ptr<TDocument> ADocument) {
  auto excel = std::dynamic_pointer_cast<TDocExcel>(ADocument);
  if (ADocument && !excel)
    throw Exception(QStringLiteral("TfmExcel.SetDocument: %1 is no spreadsheet document")
                        .arg(ADocument->ClassName()));
  FExcel = std::move(excel);
}

bool TfmExcel::Execute(bool) {
  // Cancelling must answer False even if an earlier run of this dialog loaded data.
  FResult = false;
  FModel->SetSheet(nullptr);
  {
    // Removing and adding tabs changes the current one; unblocked, tbcSheetsChange would switch
    // sheets and search for the bounds again, replacing those the document holds.
    const QSignalBlocker blocker(tbcSheets);
    while (tbcSheets->count() > 0)
      tbcSheets->removeTab(0);
    if (const ISheet* sheet = FExcel ? FExcel->XLApp() : nullptr) {
      for (int i = 0; i < sheet->SheetCount(); ++i)
        tbcSheets->addTab(sheet->SheetName(i));
      tbcSheets->setCurrentIndex(sheet->ActiveSheet());
    }
  }
  FillGrid();
  exec();
  return FResult;
}

bool TfmExcel::ExecuteAndLoadEntity(const TovEntityBundle&) {
  throw Exception(QStringLiteral("%1 %2 - not implemented")
                      .arg(QStringLiteral("TfmExcel"), QStringLiteral("ExecuteAndLoadEntity")));
}

// Rows of -1 tell the document that no header is used; the spin boxes keep their values and count
// again once the box is unticked.
THeaderData TfmExcel::ShownBounds() const {
  const bool noHeader = cbHeadersDoNotUse->isChecked();
  return {noHeader ? -1 : sbHeaderTop->value(),
          noHeader ? -1 : sbHeaderBottom->value(),
          sbDataTop->value(),
          sbDataBottom->value(),
          sbWidthLeft->value(),
          sbWidthRight->value()};
}

void TfmExcel::FillGrid() {
  // While this is set, the header and data handlers return at once; otherwise they would adjust
  // boxes against values not yet loaded.
  FIsFillGrid = true;
  const ISheet* sheet = FExcel ? FExcel->XLApp() : nullptr;
  // Detached while the boxes change, so repaints do nothing. Attaching it again resets the view,
  // which matters after a tab change, when the same sheet object may show another sheet.
  FModel->SetSheet(nullptr);
  if (FExcel) {
    const THeaderData bounds = FExcel->HeaderData();
    // Spin boxes hold 1 at least: a document without header rows shows 1.
    sbHeaderBottom->setValue(bounds.HeaderBottom);
    sbHeaderTop->setValue(bounds.HeaderTop);
    sbDataBottom->setValue(bounds.DataBottom);
    sbDataTop->setValue(bounds.DataTop);
    // The width handlers still run here. Going from 5..9 to 1..3, a right bound of 3 first pulls
    // the left down to 3, and the next line sets it to 1.
    sbWidthRight->setValue(bounds.WidthRight);
    sbWidthLeft->setValue(bounds.WidthLeft);
  }
  FModel->SetSheet(sheet);
  // The number column fits the last row number.
  grData->setColumnWidth(0, 10 * int(QString::number(FModel->rowCount()).size()) + 5);
  grData->scrollToTop();
  FIsFillGrid = false;
}

// The index is -1 when the tab bar has no current tab. The order matters: the search must see the
// newly chosen sheet, and FillGrid then shows what it found. Bounds edited on the previous sheet
// are lost, as they were only in the spin boxes.
void TfmExcel::tbcSheetsChange(int AIndex) {
  if (!FExcel || !FExcel->XLApp() || AIndex < 0)
    return;
  const TCursorSaver wait;
  FExcel->XLApp()->SetActiveSheet(AIndex);
  FExcel->SetSheetName(tbcSheets->tabText(AIndex));
  FExcel->DoSearchHeaderAndData();
  FillGrid();
}

void TfmExcel::btOKClick() {
  if (!FExcel)
    return;
  const TCursorSaver wait;
  // The bounds must be stored before loading, which works on the document.
  FExcel->SetHeaderData(ShownBounds());
  // The dialog closes whether or not loading succeeds; the caller learns the result from Execute.
  FResult = FExcel->FillAndLoadExcelData();
  accept();
}

// Scrolls so that ARow, counted from 1, has ABack rows above it. ShowRow(50, 6) puts index 43,
// sheet row 44, at the top; for row 4 there are too few rows before it, so row 4 itself goes
// there. The clamp is needed because the boxes accept numbers beyond the sheet.
void TfmExcel::ShowRow(int ARow, int ABack) {
  if (FModel->rowCount() > 0) {
    const int row =
        std::clamp(ARow > ABack ? ARow - 1 - ABack : ARow - 1, 0, FModel->rowCount() - 1);
    grData->scrollTo(FModel->index(row, 0), QAbstractItemView::PositionAtTop);
  }
  FModel->Repaint();
}

void TfmExcel::HeaderTopChange() {
  if (FIsFillGrid)
    return;
  // setValue runs the other box's handler at once, so corrections spread. With header 1..1 and
  // data 2..10, a header top of 12 gives header 12..12 and data 13..13. The edited box scrolls
  // last, so its row is the one in view.
  if (sbHeaderTop->value() > sbHeaderBottom->value())
    sbHeaderBottom->setValue(sbHeaderTop->value());
  ShowRow(sbHeaderTop->value());
}

void TfmExcel::HeaderBottomChange() {
  if (FIsFillGrid)
    return;
  if (sbHeaderTop->value() > sbHeaderBottom->value())
    sbHeaderTop->setValue(sbHeaderBottom->value());
  // The data must start below the header, so a header that grows into it pushes the first data row
  // down.
  if (sbHeaderBottom->value() >= sbDataTop->value())
    sbDataTop->setValue(sbHeaderBottom->value() + 1);
  ShowRow(sbHeaderBottom->value());
}

void TfmExcel::DataTopChange() {
  if (FIsFillGrid)
    return;
  if (sbDataTop->value() > sbDataBottom->value())
    sbDataBottom->setValue(sbDataTop->value());
  // A data top of 1 asks for a header bottom of 0, which the box holds at 1; both ranges then
  // contain row 1, which counts as data once "Do not use" is ticked.
  if (sbHeaderBottom->value() >= sbDataTop->value())
    sbHeaderBottom->setValue(sbDataTop->value() - 1);
  ShowRow(sbDataTop->value());
}

void TfmExcel::DataBottomChange() {
  if (FIsFillGrid)
    return;
  // Here the edited box itself is pulled back, and the top stays where it is.
  if (sbDataBottom->value() < sbDataTop->value())
    sbDataBottom->setValue(sbDataTop->value());
  // Keeps six rows above the last data row in view, to show where the data ends.
  ShowRow(sbDataBottom->value(), 6);
}

// The width handlers keep the pair consistent while the grid is filled as well.
void TfmExcel::WidthLeftChange() {
  if (sbWidthLeft->value() > sbWidthRight->value())
    sbWidthRight->setValue(sbWidthLeft->value());
  FModel->Repaint();
}

void TfmExcel::WidthRightChange() {
  // The two width handlers trigger each other, but after one correction the bounds are equal, so
  // the second finds nothing to change.
  if (sbWidthLeft->value() > sbWidthRight->value())
    sbWidthLeft->setValue(sbWidthRight->value());
  FModel->Repaint();
}

// Ties the dialog to the spreadsheet document class by name. The function registered here makes a
// new dialog on each call, with no document yet; without SetDocument, Execute would show an empty
// grid.
void RegisterExcelDialog() {
  TDataManager::RegisterDialog(
      TDocExcel::Class().Name,
      TDialogClass{QStringLiteral("TfmExcel"), [] { return std::make_unique<TfmExcel>(); }});
}
