#include "frmIF.h"

#include "EditorDelegate.h"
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

// The evaluation's block: the cell grown by 3 units on every side, in its colour.
bool PaintEvaluation(QPainter* APainter, const QStyleOptionViewItem& AOption,
                     const QModelIndex& AIndex) {
  const QString text = AIndex.data(Qt::DisplayRole).toString();
  if (text.isEmpty())
    return false;
  const TEvaluation evaluation = ReadEvaluation(text);
  APainter->save();
  APainter->setClipRect(AOption.rect);
  APainter->fillRect(AOption.rect.adjusted(-3, -3, 3, 3),
                     QColor::fromRgba(EvaluationColor(evaluation)));
  APainter->setPen(Qt::black);
  APainter->drawText(AOption.rect.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     EvaluationName(evaluation));
  APainter->restore();
  return true;
}

} // namespace

TfrmIF::TfrmIF(QWidget* AParent) : QDialog(AParent) {
  setObjectName(QStringLiteral("frmIF"));
  setWindowTitle(TranslateText(QStringLiteral("IF")));
  sgIF = new QTableWidget(IFTableRows, 4);
  sgIF->setObjectName(QStringLiteral("sgIF"));
  QStringList headers;
  for (const char* header : {"From (included)", "To (not included)", "Value", "Color / Evaluation"})
    headers << TranslateText(QString::fromLatin1(header));
  sgIF->setHorizontalHeaderLabels(headers);
  sgIF->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  sgIF->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                        QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);

  auto* evaluation = new TEditorDelegate(sgIF);
  evaluation->SetEntries([](const QModelIndex&) { return EvaluationEntries(); },
                         [this](const QModelIndex& AIndex, int AEntry, const QString&) {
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

  auto* ok = new QPushButton(TranslateText(QStringLiteral("OK")));
  ok->setObjectName(QStringLiteral("bOK"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(TranslateText(QStringLiteral("Cancel")));
  cancel->setObjectName(QStringLiteral("bCancel"));
  auto* clear = new QPushButton(TranslateText(QStringLiteral("Clear")));
  clear->setObjectName(QStringLiteral("bClear"));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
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
    for (const QString& text : {cells.From, cells.To, cells.Value, cells.Evaluation}) {
      SetGridText(*sgIF, row, column, text, column != colTo);
      ++column;
    }
  }
}

std::vector<TIFRow> TfrmIF::Rows() const {
  std::vector<TIFRow> rows(sgIF->rowCount());
  const auto text = [this](int ARow, int AColumn) {
    const QTableWidgetItem* item = sgIF->item(ARow, AColumn);
    return item ? item->text() : QString();
  };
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
