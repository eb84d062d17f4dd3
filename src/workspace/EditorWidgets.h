#pragma once

// The pieces the editor's windows are made of: their grids, buttons and painted cells.

#include <QColor>
#include <QString>

class QPainter;
class QPushButton;
class QRect;
class QTableWidget;
class QTableWidgetItem;

// A grid edited cell by cell: one selected cell, typing or a second click starts an edit.
QTableWidget* EditorGrid(const QString& AName, int AColumns);
// A button that is never the window's default.
QPushButton* EditorButton(const QString& AName, const QString& AText);

// The item of a cell, made when it has none. Refills reuse the items, so an item stays valid
// while its change is handled.
QTableWidgetItem& GridItem(QTableWidget& AGrid, int ARow, int AColumn);
// A text cell, typed or not.
void SetGridText(QTableWidget& AGrid, int ARow, int AColumn, const QString& AText, bool AEditable);
// A check box cell.
void SetGridCheck(QTableWidget& AGrid, int ARow, int AColumn, bool AChecked);

// A cell drawn in colours of its own: ABackground over ARect, the text left in AText.
struct TCellLook {
  QColor Background;
  QColor Text;
  bool Bold = false;
};
void PaintCell(QPainter& APainter, const QRect& ARect, const QString& AText, const TCellLook& ALook);
