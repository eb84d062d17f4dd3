/*
 * A modal grid editor for rows of four texts: the rows are written into the table's items, edited
 * there, and read back when OK closes the dialog. The table is the only storage in between. The
 * evaluation column keeps its value as text, which a delegate offers as entries and paints as a
 * coloured block, so what is stored differs from what is seen.
 */
#include "frmIF.h"

#include "EditorDelegate.h"
#include "EditorWidgets.h"
#include "ovTranslate.h"
#include "ovTypes.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The evaluation's block: the whole cell in its colour, with its name.
bool PaintEvaluation(QPainter* APainter, const QStyleOptionViewItem& AOption,
                     const QModelIndex& AIndex) {
  const QString text = AIndex.data(Qt::DisplayRole).toString();
  if (text.isEmpty())
    return false;
  const TEvaluation evaluation = ReadEvaluation(text);
  PaintCell(*APainter, AOption.rect, EvaluationName(evaluation),
            {QColor::fromRgba(EvaluationColor(evaluation)), Qt::black});
  return true;
}

} // namespace

TfrmIF::TfrmIF(QWidget* AParent) : QDialog(AParent) {
  setObjectName(QStringLiteral("frmIF"));
  setWindowTitle(TranslateText(QStringLiteral("IF")));
  sgIF = EditorGrid(QStringLiteral("sgIF"), 4);
  sgIF->setRowCount(IFTableRows);
  QStringList headers;
  for (const char* header : {"From (included)", "To (not included)", "Value", "Color / Evaluation"})
    headers << TranslateText(QString::fromLatin1(header));
  sgIF->setHorizontalHeaderLabels(headers);
  sgIF->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

  auto* evaluation = new TEditorDelegate(sgIF);
  evaluation->SetEntries([](const QModelIndex&) { return EvaluationEntries(); },
                         [this](const QModelIndex& AIndex, int AEntry, const QString&) {
                           // A negative entry leaves the cell as it was. Entry 2 is stored as the
                           // text "2", which PaintEvaluation later reads back through the display
                           // role.
                           if (AEntry >= 0)
                             GridItem(*sgIF, AIndex.row(), colEvaluation)
                                 .setText(QString::number(AEntry));
                         });
  evaluation->SetPaint(&PaintEvaluation);
  sgIF->setItemDelegateForColumn(colEvaluation, evaluation);
  // A click on an evaluation opens its drop-down.
  connect(sgIF, &QTableWidget::cellClicked, this, [this](int ARow, int AColumn) {
    if (AColumn == colEvaluation)
      sgIF->editItem(&GridItem(*sgIF, ARow, AColumn));
  });

  QPushButton* ok = EditorButton(QStringLiteral("bOK"), QStringLiteral("OK"));
  QPushButton* cancel = EditorButton(QStringLiteral("bCancel"), QStringLiteral("Cancel"));
  QPushButton* clear = EditorButton(QStringLiteral("bClear"), QStringLiteral("Clear"));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Clear only refills the grid. The caller's rows stay untouched until OK, so Cancel still undoes
  // it.
  connect(clear, &QPushButton::clicked, this, [this] { SetRows(EmptyIFGrid()); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(clear);
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(sgIF, 1);
  layout->addLayout(buttons);
  resize(620, 440);
}

void TfrmIF::SetRows(const std::vector<TIFRow>& ARows) {
  sgIF->setRowCount(int(ARows.size()));
  for (int row = 0; row < int(ARows.size()); ++row) {
    const TIFRow& cells = ARows[row];
    int column = 0;
    // The order of this list has to match TColumn, because the column number is simply counted
    // along. The flag passed to SetGridText is false for colTo alone.
    for (const QString& text : {cells.From, cells.To, cells.Value, cells.Evaluation}) {
      SetGridText(*sgIF, row, column, text, column != colTo);
      ++column;
    }
  }
}

std::vector<TIFRow> TfrmIF::Rows() const {
  std::vector<TIFRow> rows(sgIF->rowCount());
  const auto text = [this](int ARow, int AColumn) {
    // item() gives null for a cell that never got an item; such a cell reads as an empty text.
    const QTableWidgetItem* item = sgIF->item(ARow, AColumn);
    return item ? item->text() : QString();
  };
  // Blank rows are returned too, so the result has as many entries as the grid has rows.
  for (int row = 0; row < sgIF->rowCount(); ++row)
    rows[row] = TIFRow{text(row, colFrom), text(row, colTo), text(row, colValue),
                       text(row, colEvaluation)};
  return rows;
}

bool TfrmIF::Execute(std::vector<TIFRow>& ARows) {
  SetRows(ARows);
  if (exec() != QDialog::Accepted)
    return false;
  ARows = Rows();
  return true;
}
