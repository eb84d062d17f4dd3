#pragma once

// Settings of the analysed columns and of the data grid's columns.

#include "KDXElement.h"
#include "KdxTypes.h"

// A segment name of a column.
class TKDXSegm : public TxmlBaseNamed {
public:
  OV_CLASS(TKDXSegm, TxmlBaseNamed)
};

class TKDXSegms : public TKDXList<TKDXSegm> {
public:
  OV_CLASS(TKDXSegms, TxmlList)
};

// The settings of one analysed column, named after the column title.
class TKDXCN : public TxmlBaseNamed {
public:
  bool Visible = false;
  float Width = 0;
  // The visible segments.
  QString VisibleClasters;
  // Manual segment boundaries, numbers separated by blanks.
  QString ManualVertex;
  TPeriodClustersType PeriodClustersType = TPeriodClustersType::None;

  const std::shared_ptr<TKDXSegms>& Segms() const { return FSegms; }
  void SetSegms(std::shared_ptr<TKDXSegms> value) { FSegms = std::move(value); }

  OV_CLASS(TKDXCN, TxmlBaseNamed, OV_PROP(Segms), OV_FIELD(Visible), OV_FIELD(Width),
           OV_FIELD(VisibleClasters), OV_FIELD(ManualVertex), OV_FIELD(PeriodClustersType))

private:
  std::shared_ptr<TKDXSegms> FSegms = std::make_shared<TKDXSegms>();
};

class TKDXColumnsList : public TKDXList<TKDXCN> {
public:
  OV_CLASS(TKDXColumnsList, TxmlList)
};

// A column of the data grid.
class TKDXDataColumn : public TxmlBaseNamed {
public:
  bool Hide = false;
  float Width = 0;
  int32_t Index = 0;

  OV_CLASS(TKDXDataColumn, TxmlBaseNamed, OV_FIELD(Hide), OV_FIELD(Width), OV_FIELD(Index))
};

class TKDXDataColumns : public TKDXList<TKDXDataColumn> {
public:
  // Sorted descending.
  bool IsReverse = false;
  // The sorted column.
  int32_t SortInd = 0;

  OV_CLASS(TKDXDataColumns, TxmlList, OV_FIELD(IsReverse), OV_FIELD(SortInd))
};
