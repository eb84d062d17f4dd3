/*
 * Creates the editor's grids and buttons, fills grid cells and paints cells in given colours.
 * SetGridText and SetGridCheck both fetch their item through GridItem and then switch its flags,
 * so one cell can change between text and check box on a refill.
 */
#include "EditorWidgets.h"

#include "ovTranslate.h"

#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

QTableWidget* EditorGrid(const QString& AName, int AColumns) {
  // Grid and button are made without a parent; the caller owns them until it places them in a
  // window.
  auto* grid = new QTableWidget(0, AColumns);
  grid->setObjectName(AName);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                        QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid->horizontalHeader()->setDefaultSectionSize(120);
  return grid;
}

QPushButton* EditorButton(const QString& AName, const QString& AText) {
  auto* button = new QPushButton(TranslateText(AText));
  button->setObjectName(AName);
  // Push buttons in a dialog are auto-default otherwise, and Enter could press one.
  button->setAutoDefault(false);
  return button;
}

QTableWidgetItem& GridItem(QTableWidget& AGrid, int ARow, int AColumn) {
  if (QTableWidgetItem* item = AGrid.item(ARow, AColumn))
    return *item;
  auto* item = new QTableWidgetItem;
  // The grid takes ownership of the item.
  AGrid.setItem(ARow, AColumn, item);
  return *item;
}

void SetGridText(QTableWidget& AGrid, int ARow, int AColumn, const QString& AText, bool AEditable) {
  QTableWidgetItem& item = GridItem(AGrid, ARow, AColumn);
  // Changing text, flags or check state makes the grid emit itemChanged unless its signals are
  // blocked, so a refill can reach the handlers of user edits.
  item.setText(AText);
  const Qt::ItemFlags flags = item.flags() & ~Qt::ItemIsUserCheckable;
  item.setFlags(AEditable ? flags | Qt::ItemIsEditable : flags & ~Qt::ItemIsEditable);
}

void SetGridCheck(QTableWidget& AGrid, int ARow, int AColumn, bool AChecked) {
  QTableWidgetItem& item = GridItem(AGrid, ARow, AColumn);
  item.setFlags((item.flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
  item.setCheckState(AChecked ? Qt::Checked : Qt::Unchecked);
}

void PaintCell(QPainter& APainter, const QRect& ARect, const QString& AText, const TCellLook& ALook) {
  // Font and pen are restored afterwards, since the painter goes on to other cells.
  APainter.save();
  APainter.fillRect(ARect, ALook.Background);
  QFont font = APainter.font();
  font.setBold(ALook.Bold);
  APainter.setFont(font);
  APainter.setPen(ALook.Text);
  APainter.drawText(ARect.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, AText);
  APainter.restore();
}
