#pragma once

// The Ratios table's painters: the value cells and the ratio headers of the value grid, and
// the names of the fixed grid. Each reads its state from the table model, builds the paint plan
// and paints it; nothing is painted while the engine loads or updates.

#include "TextMeasure.h"
#include "ovCellDraw.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

class TFinance;
class TRatiosTableModel;

class TRatiosCellDelegate final : public QStyledItemDelegate {
public:
  TRatiosCellDelegate(const TFinance& AFin, const TRatiosTableModel& AModel,
                      const TFontTextMeasure& AMeasure, QObject* AParent = nullptr);

  void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
             const QModelIndex& AIndex) const override;

private:
  const TFinance& FFin;
  const TRatiosTableModel& FModel;
  const TFontTextMeasure& FMeasure;
  TCellDraw FDraw;
};

// The fixed column: the whole row filled dark with bold light text, a stage's row in the
// colour of its status.
class TRatiosNameDelegate final : public QStyledItemDelegate {
public:
  TRatiosNameDelegate(const TRatiosTableModel& AModel, const TFontTextMeasure& AMeasure,
                      QObject* AParent = nullptr);

  void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
             const QModelIndex& AIndex) const override;

private:
  const TRatiosTableModel& FModel;
  const TFontTextMeasure& FMeasure;
};

// The value grid's header: the whole row's value, its change and the ratio's name, on the
// ratio's own colour; a transposed table gets plain captions.
class TRatiosHeaderView final : public QHeaderView {
public:
  TRatiosHeaderView(const TFinance& AFin, const TRatiosTableModel& AModel,
                    const TFontTextMeasure& AMeasure, QWidget* AParent = nullptr);

  static constexpr int Height = 60;
  static constexpr int HeightComparing = 76;

protected:
  void paintSection(QPainter* APainter, const QRect& ARect, int ALogicalIndex) const override;
  QSize sectionSizeFromContents(int ALogicalIndex) const override;

private:
  const TFinance& FFin;
  const TRatiosTableModel& FModel;
  const TFontTextMeasure& FMeasure;
  TCellDraw FDraw;
};
