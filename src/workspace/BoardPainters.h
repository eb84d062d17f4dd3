#pragma once

// The board's cell delegate and header: each reads the cell's state, builds its paint plan and
// paints it. Nothing is painted while the engine loads or updates or the project reloads.

#include "BoardCellState.h"
#include "TextMeasure.h"
#include "ovCellDraw.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <map>
#include <vector>

class TBoardModel;

class TBoardDelegate final : public QStyledItemDelegate {
public:
  TBoardDelegate(const TBoardContext& AContext, const TBoardModel& AModel,
                 const TFontTextMeasure& AMeasure, QObject* AParent = nullptr);

  void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
             const QModelIndex& AIndex) const override;

private:
  const TBoardContext& FContext;
  const TBoardModel& FModel;
  const TFontTextMeasure& FMeasure;
  mutable TCellDraw FDraw;
  // The remembered value widths of each column, cleared when its first row is painted.
  mutable std::map<int, std::vector<int>> FWidths;
};

class TBoardHeaderView final : public QHeaderView {
public:
  TBoardHeaderView(const TBoardContext& AContext, const TBoardModel& AModel,
                   const TFontTextMeasure& AMeasure, QWidget* AParent = nullptr);

protected:
  void paintSection(QPainter* APainter, const QRect& ARect, int ALogicalIndex) const override;

private:
  const TBoardContext& FContext;
  const TBoardModel& FModel;
  const TFontTextMeasure& FMeasure;
  TCellDraw FDraw;
};

// Whether the board paints at all: not while its engine loads or updates.
bool IsBoardPaintable(const TBoardContext& AContext);

// The board's colours around its painted cells.
namespace BoardColours {
constexpr TAlphaColor Background = 0xff2d2d30;
constexpr TAlphaColor HeaderBackground = 0xff252526;
} // namespace BoardColours
