#pragma once

// What an analysis frame shows, apart from its widgets: the inner tab, the selection that every
// view of the frame shares, the chart choices, the small predicates the main window asks, and
// how that state is written into a view of the project file and read back.

#include "KdxTypes.h"
#include "ovConstants.h"

#include <QString>
#include <optional>
#include <variant>

class TCluster;
class TFinance;
class TKDXView;
class TParameter;
class TProject;
class TRatio;
struct TViewRecord;

// The inner tabs of the frame, in tab order.
OV_ENUM(TAnalyzeTab, uint8_t, Data, Kanban, Ratios, CrossTable, Robot, Filters, Code)

// The component name of a tab as views store it ("tbFullPivot" ...), and back; a tab's caption
// ("Kanban") names it too.
QString AnalyzeTabName(TAnalyzeTab ATab);
std::optional<TAnalyzeTab> AnalyzeTabByName(const QString& AName);

// The selection: nothing, a parameter (a whole board column) or a segment.
class TFrameSelection {
public:
  void Clear();
  void Select(TParameter* AParameter);
  // Also remembered as the last selected segment.
  void Select(TCluster* ACluster);
  // Forgets everything, the last selected segment too (the engine was rebuilt).
  void Reset();

  TSelectedType SelectedType() const;
  // The selected parameter, or the selected segment's parameter; none when nothing is selected.
  TParameter* SelectedParam() const;
  // The selected segment; none when a parameter or nothing is selected.
  TCluster* SelectedCluster() const;
  // The last selected segment, kept while a parameter is selected.
  TCluster* SelectedCell() const { return FSelectedCell; }

private:
  std::variant<std::monostate, TParameter*, TCluster*> FSelectedObject;
  TCluster* FSelectedCell = nullptr;
};

struct TFrameState {
  TAnalyzeTab ActiveTab = TAnalyzeTab::Kanban;
  TFrameSelection Selection;
  // The parameter chosen for the Ratios tab.
  TParameter* RatiosParam = nullptr;
  // The ratio the chart shows, and the one scoring values use.
  TRatio* Ratio = nullptr;
  TRatio* RatioScoring = nullptr;
  // The whole board column is the focus rather than one cell.
  bool IsColActive = false;
  TChartStyle DiagramParameterType = TChartStyle::CompareHistogram;
  TChartStyle DiagramClusterType = TChartStyle::Line;
  TChartStyle DrawChartStyle = TChartStyle::None;
  TBarType BarType = TBarType::Auto;
  bool ChangeColumsRows = false;
  bool LeadersInRed = false;
  bool InvertSort = false;
  QString SortByRatiosTab;
  // The view the frame shows; the working view is stored untranslated.
  QString ViewName = GlobalStringsEnglish.Automatic;

  // The chart style for what is selected.
  TChartStyle ChartStyle() const;

  // The predicates of the main window; none of them changes anything.
  bool IsPeriodColumn(const TFinance& AFin) const;
  bool IsTrendValid(const TFinance& AFin) const;
  // AColumnIndex < 0: the board's current column, ACurrentColumn.
  bool IsCanHideColumn(const TFinance& AFin, int AColumnIndex, int ACurrentColumn) const;
  bool IsNumericParam() const;

  // Writes the frame's state into ARecord: the tab, the engine's filter, the selection, the chart
  // choices, the ratio table flags and the bar mode. A record without a selected segment keeps
  // the segment it names.
  void SaveView(const TProject& AProject, TViewRecord& ARecord) const;
  // Restores the state from ARecord. Names that no longer resolve fall back: an unknown tab keeps
  // the current one, a gone segment gives the first segment of the first parameter (the whole
  // without one), a gone chart ratio the sum with a money column, else the count. The ratios
  // that are not standard take the record's table flags.
  void LoadView(TProject& AProject, const TViewRecord& ARecord);
};
