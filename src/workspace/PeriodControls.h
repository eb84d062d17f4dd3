#pragma once

// What the period controls of the ribbon offer and show, apart from their widgets: the period
// actions with their values, the check of the four date editors, and the fill of the controls
// from a project's periods.

#include "FormatSettings.h"
#include "KdxTypes.h"
#include "ovDateTimeType.h"
#include "ovEnum.h"

#include <QString>
#include <optional>
#include <vector>

// What a period action sets: the fast period (recalculated), the fast period alone (the quick
// actions), the comparison mode, a period-cluster column, the chart's period type.
OV_ENUM(TPeriodActionKind, uint8_t, FastPeriod, QuickPeriod, Compare, Clusters, ChartPeriod)

struct TPeriodAction {
  QString Name;
  // Untranslated.
  QString Caption;
  TPeriodActionKind Kind;
  // A TPeriodFast, TComparePeriod, TPeriodClustersType or TBarType by the kind.
  uint8_t Value;
};

// The period actions in ribbon order.
const std::vector<TPeriodAction>& PeriodActions();
// The action of a kind that sets AValue; none when there is none.
const TPeriodAction* FindPeriodAction(TPeriodActionKind AKind, uint8_t AValue);

// The dates of the four date editors; an empty editor holds none.
struct TPeriodEditorDates {
  std::optional<TDateTime> CurFrom;
  std::optional<TDateTime> CurTo;
  std::optional<TDateTime> BaseFrom;
  std::optional<TDateTime> BaseTo;
};

// The error marks beside the editors.
struct TPeriodErrors {
  bool Current = false;
  bool Base = false;
  bool Any() const { return Current || Base; }
  friend bool operator==(const TPeriodErrors&, const TPeriodErrors&) = default;
};

// The current period is wrong when an editor is empty or it ends on a day before it starts; the
// base period likewise, but only while periods are compared.
TPeriodErrors ValidatePeriodEditors(const TPeriodEditorDates& ADates, bool AIsCompare);

// A project's periods as the controls show them.
struct TProjectPeriods {
  TPeriodFast PeriodFast = TPeriodFast::Custom;
  TComparePeriod ComparePeriod = TComparePeriod::NoCompare;
  bool IsCompare = false;
  // 0: not set.
  TDateTime CurFrom = 0;
  TDateTime CurTo = 0;
  TDateTime BaseFrom = 0;
  TDateTime BaseTo = 0;
  bool UsesDates = false;
};

// What the controls show for a project's periods.
struct TPeriodControlsFill {
  // The caption of the fast-period button.
  QString PeriodCaption;
  // The comparison switch: checked and its image.
  bool CompareChecked = false;
  int CompareImage = 0;
  bool BaseEditorsEnabled = false;
  // The caption of the comparison button; none leaves the one it shows.
  std::optional<QString> ComparePeriodsCaption;
  // The checked comparison action and fast-period action; none: all unchecked.
  std::optional<TComparePeriod> CheckedCompare;
  std::optional<TPeriodFast> CheckedPeriod;
  // The "Dates" button: the current period, and the base one while comparing.
  QString DatesText;
  // The editors: a date that is not set leaves its editor empty.
  TPeriodEditorDates Editors;
};

// On/off images of the switch actions.
constexpr int ActionImageOn = 33;
constexpr int ActionImageOff = 39;

TPeriodControlsFill FillPeriodControls(const TProjectPeriods& APeriods,
                                       const FormatSettings& ASettings);
