// The engine's filters: pass flags of the user filters voted from the project's filter elements,
// the temporary drill-down filter, the automatic filters of one column and the drill-down stack.

#include "KernelFin.h"

#include "DayRange.h"
#include "FloatText.h"
#include "KDXKdxFile.h"
#include "ovClock.h"
#include "ovConstants.h"
#include "ovDateUtils.h"
#include "ovDbgReports.h"
#include "ovFunctions.h"
#include "ovNoValue.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// An AND condition votes this much and an OR condition 1: a row passes with every AND vote and,
// when there are OR conditions, at least one OR vote.
constexpr int32_t VoteWeight = 100;

// The votes of one period: a counter per row, and the condition that voted for the row last, so
// that a condition votes at most once for a row however many of its parts match it.
// The counts are made at the first vote: a filter without conditions counts nothing.
class TVotes {
public:
  explicit TVotes(std::size_t ARows) : FRows(ARows) {}

  void Vote(int32_t AIndex, int32_t AVoter, int32_t AWeight) {
    Open();
    int32_t& voter = FVoter[std::size_t(AIndex)];
    // Remembering the last voter is enough because conditions vote one after another; votes of two
    // conditions mixed together would be counted twice.
    if (voter != AVoter) {
      voter = AVoter;
      FCounts[std::size_t(AIndex)] += AWeight;
    }
  }
  // Opens the counts even when nobody has voted, so that an excluding condition that matched no
  // row still gives its weight to the rows.
  void AddToAll(int32_t AWeight) {
    Open();
    for (int32_t& count : FCounts)
      count += AWeight;
  }
  // With AIsExclude a row passes when nothing voted for it, else with more than AThreshold.
  void ToFlags(TPassFlags& AFlags, bool AIsExclude, int32_t AThreshold) const {
    if (FCounts.empty()) {
      // Without counts each row stands at 0 votes. A filter without conditions has the threshold
      // -100, so its rows pass; one AND condition that matched nothing has the threshold 0, so
      // they fail.
      AFlags.assign(FRows, AIsExclude || 0 > AThreshold);
      return;
    }
    AFlags.resize(FCounts.size());
    for (std::size_t i = 0; i < FCounts.size(); ++i)
      AFlags[i] = AIsExclude ? FCounts[i] == 0 : FCounts[i] > AThreshold;
  }

private:
  void Open() {
    if (FCounts.empty()) {
      FCounts.assign(FRows, 0);
      FVoter.assign(FRows, -1);
    }
  }

  std::size_t FRows;
  std::vector<int32_t> FCounts;
  std::vector<int32_t> FVoter;
};

// One condition's votes into the current and the base period.
struct TBallot {
  TVotes& Current;
  TVotes& Base;
  int32_t Voter;
  int32_t Weight;

  void VoteCurrent(int32_t AIndex) const { Current.Vote(AIndex, Voter, Weight); }
  void VoteBase(int32_t AIndex) const { Base.Vote(AIndex, Voter, Weight); }
  void VoteBoth(int32_t AIndex) const {
    VoteCurrent(AIndex);
    VoteBase(AIndex);
  }
};

double ReadNumber(QStringView AText, QChar ADecimalSeparator) {
  const std::optional<double> value = TryTextToFloat(AText, ADecimalSeparator);
  // Infinite and NaN results count as no number, like text that does not parse.
  return value && std::isfinite(*value) ? *value : NoValueFloat;
}

// A date-time in the user's format, or else in ISO 8601; 0 for anything else.
TDateTime ReadDate(QStringView AText, const FormatSettings& AFormat) {
  const QStringView text = AText.trimmed();
  if (text.isEmpty())
    return 0;
  std::optional<TDateTime> date = TryStrToDateTime(text, AFormat);
  if (!date)
    date = TryStrToDateTimeISO(text);
  return date.value_or(0);
}

// The rows' values of one column as a condition reads them: the parsed numbers and dates the
// column keeps, else its cell texts, each distinct text read once.
class TColumnReader {
public:
  TColumnReader(const TFinance& AFin, const TParameter& AParameter)
      : FFin(AFin), FParameter(AParameter) {
    const int column = AParameter.IndexInDataSet();
    if (column >= 0 && column < AFin.InitialData().ColumnCount())
      FColumn = &AFin.InitialData().Column(column);
  }

  // The cell's text id; the empty text for a column without source.
  TStringColumn::TId Id(const TTimon& ATimon) const {
    // Row 0 and rows past the end of the column read as empty text rather than reaching outside
    // it.
    return FColumn && ATimon.Row > 0 && ATimon.Row < FColumn->Size() ? FColumn->Id(ATimon.Row)
                                                                     : TStringColumn::EmptyId;
  }
  bool IsEmptyText(const TTimon& ATimon) const { return Id(ATimon) == TStringColumn::EmptyId; }
  const TStringColumn* Column() const { return FColumn; }

  // The number of the row; NoValueFloat when the cell is empty or not a number.
  double Number(const TTimon& ATimon) {
    const std::vector<double>& values = FParameter.Values();
    if (FParameter.ParameterType() == TParameterType::ptNumerical &&
        std::size_t(ATimon.Index) < values.size()) {
      const double value = values[std::size_t(ATimon.Index)];
      // A stored 0 can stand for an empty cell as well as for a real zero, so the cell's text
      // decides between them.
      return value == 0 && IsEmptyText(ATimon) ? NoValueFloat : value;
    }
    if (!FColumn)
      return NoValueFloat;
    if (FNumbers.empty()) {
      // Filled at the first row that needs it and indexed by text id: a column of a million rows
      // with three distinct texts parses three.
      FNumbers.resize(FColumn->DistinctCount());
      for (TStringColumn::TId id = 0; id < FColumn->DistinctCount(); ++id)
        FNumbers[id] = ReadNumber(FColumn->Value(id), FFin.FormatSet().DecimalSeparator);
    }
    return FNumbers[Id(ATimon)];
  }

  // The date of the row; 0 when it has none.
  TDateTime Date(const TTimon& ATimon) {
    // Dates the column already keeps come first; the cell texts are parsed just for a column, or a
    // row, without them.
    if (FParameter.HasDateTimes() && std::size_t(ATimon.Index) < FParameter.DateTimes().size())
      return FParameter.DateTimes()[std::size_t(ATimon.Index)];
    if (!FColumn)
      return 0;
    if (FDates.empty()) {
      FDates.resize(FColumn->DistinctCount());
      for (TStringColumn::TId id = 0; id < FColumn->DistinctCount(); ++id)
        FDates[id] = ReadDate(FColumn->Value(id), FFin.FormatSet());
    }
    return FDates[Id(ATimon)];
  }

private:
  const TFinance& FFin;
  const TParameter& FParameter;
  const TStringColumn* FColumn = nullptr;
  std::vector<double> FNumbers;
  std::vector<TDateTime> FDates;
};

// The first and the last moment of a date range seen from ANow.
std::pair<TDateTime, TDateTime> DateRangeBounds(TDateRange ARange, TDateTime ANow) {
  switch (ARange) {
  case TDateRange::ThisYear:
    return {StartOfTheYear(ANow), EndOfTheYear(ANow)};
  case TDateRange::ThisMonth:
    return {StartOfTheMonth(ANow), EndOfTheMonth(ANow)};
  case TDateRange::ThisWeek:
    return {StartOfTheWeek(ANow), EndOfTheWeek(ANow)};
  case TDateRange::Yesterday:
    return {StartOfTheDay(IncDay(ANow, -1)), EndOfTheDay(IncDay(ANow, -1))};
  case TDateRange::Today:
    return {StartOfTheDay(ANow), EndOfTheDay(ANow)};
  case TDateRange::LastMonth: {
    // The step starts from the first of the month, so the result is a first day too: seen from 31
    // March the range runs from 1 February to the end of February.
    const TDateTime month = IncMonth(StartOfTheMonth(ANow), -1);
    return {month, EndOfTheMonth(month)};
  }
  case TDateRange::NextMonth: {
    const TDateTime month = IncMonth(StartOfTheMonth(ANow), 1);
    return {month, EndOfTheMonth(month)};
  }
  case TDateRange::None:
    break;
  }
  // An end before the start makes an empty range, in which no day can lie.
  return {0, -1};
}

bool IsNumericCondition(const TParameter& AColumn) {
  const TFieldType kind = AColumn.FieldType();
  // Index columns count as numeric by their place in the enumeration, so the order of the field
  // types between these two matters here.
  return AColumn.ParameterType() == TParameterType::ptNumerical ||
         (kind >= TFieldType::ftIndex && kind <= TFieldType::ftIndexProducts);
}

bool Compare(TCondition ACondition, double AValue, double AWith) {
  switch (ACondition) {
  case TCondition::Equals:
    return AValue == AWith;
  case TCondition::NotEqual:
    return AValue != AWith;
  case TCondition::More:
    return AValue > AWith;
  case TCondition::MoreOrEqual:
    return AValue >= AWith;
  case TCondition::Less:
    return AValue < AWith;
  case TCondition::LessOrEqual:
    return AValue <= AWith;
  default:
    // Conditions that compare with no value, None among them, match nothing here; their callers
    // handle empty cells themselves.
    return false;
  }
}

std::shared_ptr<TKDXParameter> NewCondition(const QString& AColumn) {
  auto condition = std::make_shared<TKDXParameter>();
  condition->Name = AColumn;
  return condition;
}

// Votes of one condition on one column, in one pass over the rows.
class TConditionVote {
public:
  TConditionVote(TFinance& AFin, TFilter& AFilter, const TKDXParameter& ACondition,
                 TParameter& AColumn, const TBallot& ABallot)
      : FFin(AFin), FFilter(AFilter), FCondition(ACondition), FColumn(AColumn), FBallot(ABallot),
        FReader(AFin, AColumn) {}

  // The segments, the date range and the comparison of one condition are alternatives: a row
  // matched by two of them still gets one vote, since they share the voter number. EmptyInclude
  // without a comparison also needs the last step, which then matches just the rows without a
  // value.
  void Run() {
    VoteSegments();
    if (FCondition.DateRange != TDateRange::None)
      VoteDateRange();
    if (FCondition.Condition != TCondition::None || FCondition.EmptyInclude)
      VoteCondition();
  }

private:
  void VoteSegments() {
    for (const TKDXSegment& segment : FCondition.Segments()->All()) {
      // A segment without a name stands for the empty value, which the column keeps under its
      // display name. A name the column does not have votes for nothing.
      const QString& name = segment.Name.isEmpty() ? GlobalStrings.EmptyValue : segment.Name;
      const TCluster* cluster =
          FCondition.ExactSegments ? FColumn.FindExactCluster(name) : FColumn.FindCluster(name);
      if (cluster) {
        for (int32_t index : cluster->Timons())
          FBallot.VoteBoth(index);
      }
    }
  }

  void VoteDateRange() {
    FFilter.SetIsTimeUsed(true);
    FFilter.DateParams().push_back(&FColumn);
    // The range hangs on the clock and not on the engine's periods, so a match counts for the
    // current and the base period alike.
    const auto [from, to] = DateRangeBounds(FCondition.DateRange, Clock().Now());
    for (const TTimon& timon : FFin.Timons()) {
      const TDateTime date = FReader.Date(timon);
      if (date != 0 && IsInDayRange(date, from, to))
        FBallot.VoteBoth(timon.Index);
    }
  }

  void VoteCondition() {
    // The day compared with is an edge of the engine's period, so the flags go stale when the
    // periods move. The second mark reports this, and the dates series reads it to decide whether
    // to move the engine's periods along with its points.
    if (FCondition.ValueDate == TValueDate::BeginTime ||
        FCondition.ValueDate == TValueDate::EndTime) {
      FFilter.SetIsTimeUsed(true);
      FFilter.SetIsTimeUsedAndReloadNeeded(true);
    }
    // The numeric test comes first, so a column that is numeric by its field type is compared as
    // numbers whatever its parameter type.
    if (IsNumericCondition(FColumn))
      VoteNumbers();
    else if (FColumn.ParameterType() == TParameterType::ptDate)
      VoteDates();
    else
      VoteTexts();
  }

  void VoteTexts() {
    const TCondition condition = FCondition.Condition;
    std::vector<uint8_t> contains;
    // The search runs once per distinct text. The list stays empty for other conditions and for a
    // column without source, which is why the match below tests it before indexing.
    if (condition == TCondition::Contains && FReader.Column()) {
      const QList<QStringView> items = ContainsItems(FCondition.ValueStr);
      const TStringColumn& column = *FReader.Column();
      contains.resize(column.DistinctCount());
      for (TStringColumn::TId id = 0; id < column.DistinctCount(); ++id)
        contains[id] = ContainsAnyOf(column.Value(id), items);
    }
    for (const TTimon& timon : FFin.Timons()) {
      const TStringColumn::TId id = FReader.Id(timon);
      const bool empty = id == TStringColumn::EmptyId;
      const bool match = (condition == TCondition::Empty && empty) ||
                         (condition == TCondition::NotEmpty && !empty) ||
                         (condition == TCondition::Contains && !contains.empty() && contains[id]);
      if (match || (FCondition.EmptyInclude && empty))
        FBallot.VoteBoth(timon.Index);
    }
  }

  void VoteNumbers() {
    const TCondition condition = FCondition.Condition;
    for (const TTimon& timon : FFin.Timons()) {
      const double value = FReader.Number(timon);
      const bool missing = value == NoValueFloat;
      // Rows without a number drop out here, or the placeholder value would take part in
      // comparisons: NotEqual 5, for instance, would match each empty cell.
      if (missing && !FCondition.EmptyInclude && condition != TCondition::Empty)
        continue;
      const bool match = condition == TCondition::Empty ? missing
                         : condition == TCondition::NotEmpty
                             ? !missing
                             : Compare(condition, value, FCondition.Value);
      if (match || (FCondition.EmptyInclude && missing))
        FBallot.VoteBoth(timon.Index);
    }
  }

  // The day a date condition compares with, for the current or the base period.
  double ComparisonDay(bool ABase) const {
    // The period edges differ between the current and the base period, while the clock and a fixed
    // value give both the same day. The time of day is cut off: a value of 45000.75 compares as
    // 45000.
    switch (FCondition.ValueDate) {
    case TValueDate::BeginTime:
      return WholeDay(ABase ? FFin.BasePeriodFrom() : FFin.CurPeriodFrom());
    case TValueDate::EndTime:
      return WholeDay(ABase ? FFin.BasePeriodTo() : FFin.CurPeriodTo());
    case TValueDate::Now:
      return WholeDay(Clock().Now());
    case TValueDate::None:
      break;
    }
    return WholeDay(FCondition.Value);
  }

  bool DateMatches(double ADay, bool ABase) const {
    switch (FCondition.Condition) {
    // The two periods have flags of their own, so a row is held against the current period for one
    // and the base period for the other.
    case TCondition::SelectedPeriod:
      return ABase ? IsInDayRange(ADay, FFin.BasePeriodFrom(), FFin.BasePeriodTo())
                   : IsInDayRange(ADay, FFin.CurPeriodFrom(), FFin.CurPeriodTo());
    case TCondition::Empty:
      return ADay == 0;
    case TCondition::NotEmpty:
      return ADay != 0;
    default:
      return Compare(FCondition.Condition, ADay, ABase ? FBaseDay : FCurrentDay);
    }
  }

  void VoteDates() {
    // Neither day depends on the row, so both are worked out before the pass; DateMatches reads
    // them.
    FCurrentDay = ComparisonDay(false);
    FBaseDay = ComparisonDay(true);
    for (const TTimon& timon : FFin.Timons()) {
      const double day = WholeDay(FReader.Date(timon));
      // Day 0 means no date, and a value with just a time of day falls under it too.
      const bool missing = day == 0;
      // Without this step an undated row would match conditions such as Less, because its day 0
      // lies before the day compared with.
      if (missing && !FCondition.EmptyInclude && FCondition.Condition != TCondition::Empty)
        continue;
      const bool include = FCondition.EmptyInclude && missing;
      if (include || DateMatches(day, false))
        FBallot.VoteCurrent(timon.Index);
      if (include || DateMatches(day, true))
        FBallot.VoteBase(timon.Index);
    }
  }

  TFinance& FFin;
  TFilter& FFilter;
  const TKDXParameter& FCondition;
  TParameter& FColumn;
  const TBallot& FBallot;
  TColumnReader FReader;
  double FCurrentDay = 0;
  double FBaseDay = 0;
};

} // namespace

// Reports a text the first time it comes and drops repeats, so recalculating the filters does not
// flood the user. A handler, when set, takes the place of the log.
void TFinance::Warn(const QString& AText) {
  if (FWarned.contains(AText))
    return;
  FWarned.insert(AText);
  if (FOnWarning)
    FOnWarning(AText);
  else if (TOvLog* log = TOvLog::Instance())
    log->Warn(AText);
}

// Compares names with case and returns the first match, or null when there is none.
std::shared_ptr<TFilter> TFinance::FindUserFilter(const QString& AName) const {
  for (const std::shared_ptr<TFilter>& filter : FUserFilters) {
    if (filter->Name() == AName)
      return filter;
  }
  return nullptr;
}

// Brings the engine's filters in line with the project's elements, matching them by name. A filter
// that is already there keeps its flags unless it asks to be recalculated, so calling this again
// is cheap; the drill-down filter comes last, as it is not among the project's elements.
void TFinance::ReadUserFilters() {
  StateChanged();
  const std::shared_ptr<TKDXKdxFile> kdxFile = KdxFile();
  const std::shared_ptr<TKDXFilters> filters = kdxFile ? kdxFile->Filters() : nullptr;
  if (filters) {
    // The first filter of every project is the filter without conditions.
    const QString& first = GlobalStrings.Filter;
    if (filters->IsEmpty() || filters->Item(0)->Name != first) {
      // An element of that name further down is moved to the front and not replaced, so its
      // settings survive. The shared pointer keeps it alive between Delete and Insert.
      std::shared_ptr<TKDXFilter> element = filters->ElementsByName(first);
      if (element) {
        filters->Delete(filters->IndexOf(element.get()));
      } else {
        element = std::make_shared<TKDXFilter>();
        element->Name = first;
      }
      filters->Insert(0, element);
    }
    for (int i = 0; i < filters->Count(); ++i) {
      const std::shared_ptr<TKDXFilter> element = filters->Item(i);
      element->DeleteEmptyParameters();
      const int index = IndexOfFilter(FUserFilters, element->Name);
      std::shared_ptr<TFilter> filter;
      if (index < 0) {
        filter = std::make_shared<TFilter>(element->Name);
        FUserFilters.push_back(filter);
      } else {
        // Reusing the object keeps the pointers others hold to this filter valid.
        filter = FUserFilters[std::size_t(index)];
        if (!filter->IsRealculateNeeded())
          continue;
      }
      filter->SetKDXFilter(element);
      CalcUserFilter(*filter, *element);
    }
  }
  if (FKDXFilterTemp && (!FFilterTemp || FFilterTemp->IsRealculateNeeded())) {
    // The filter joins the list once, when it is made; later calls just recalculate it.
    if (!FFilterTemp) {
      FFilterTemp = std::make_shared<TFilter>(FKDXFilterTemp->Name);
      FFilterTemp->SetKDXFilter(FKDXFilterTemp);
      FUserFilters.push_back(FFilterTemp);
    }
    FKDXFilterTemp->DeleteEmptyParameters();
    CalcUserFilter(*FFilterTemp, *FKDXFilterTemp);
  }
  // Looks at the whole list, since filters skipped above may depend on dates as well.
  FIsDateFilters = std::any_of(FUserFilters.begin(), FUserFilters.end(),
                               [](const std::shared_ptr<TFilter>& f) { return f->IsTimeUsed(); });
}

// Works out the flags of one filter for both periods. Conditions add votes row by row, a threshold
// turns the sums into flags, and the flags of an inherited filter narrow the result.
void TFinance::CalcUserFilter(TFilter& AFilter, TKDXFilter& AElement) {
  AFilter.SetIsExclude(AElement.Exclude);
  // The object may be reused, and the voting below can set these marks but does not clear them, so
  // they start from false.
  AFilter.SetIsTimeUsed(false);
  AFilter.SetIsTimeUsedAndReloadNeeded(false);
  AFilter.Parameters().clear();
  AFilter.DateParams().clear();

  TVotes current(FTimons.size());
  TVotes base(FTimons.size());
  int32_t andConditions = 0;
  bool hasOr = false;
  int32_t voter = 0;
  for (const TKDXParameter& condition : AElement.Parameters()->All()) {
    // The initial columns take precedence over the engine's other columns of the same name.
    int found = IndexOfParameter(FParametersInitial, condition.Name);
    TParameter* column = found >= 0 ? FParametersInitial[std::size_t(found)].get() : nullptr;
    if (!column) {
      found = IndexOfParameter(FParameters, condition.Name);
      column = found >= 0 ? FParameters[std::size_t(found)] : nullptr;
    }
    if (!column) {
      Warn(QStringLiteral("Warning: field ") + condition.Name + QStringLiteral(" is not found."));
      // An unknown column is left out before it is counted, so it does not raise the threshold and
      // the remaining conditions decide.
      continue;
    }
    AFilter.Parameters().push_back(column);
    if (condition.ORCondition)
      hasOr = true;
    else
      ++andConditions;
    if (column->ParameterType() == TParameterType::ptDate)
      AFilter.SetIsTimeUsed(true);

    // An excluding condition votes for the rows it does not match: its weight goes to every row
    // and is taken back from the rows it matches.
    const int32_t weight = condition.ORCondition ? 1 : VoteWeight;
    // Voters count from 0, since -1 marks a row nobody has voted for. For an excluding AND
    // condition a matched row gets -100 and then 100, ending at 0, while an unmatched one ends at
    // 100.
    const TBallot ballot{current, base, voter++, condition.Exclude ? -weight : weight};
    TConditionVote(*this, AFilter, condition, *column, ballot).Run();
    if (condition.Exclude) {
      current.AddToAll(weight);
      base.AddToAll(weight);
    }
  }

  // The OR conditions together count as one more requirement. Two AND conditions with an OR group
  // give 100 * (2 + 1 - 1) = 200: both AND votes alone make 200 and fail, and one OR vote lifts
  // them to 201. With OR conditions alone the threshold is 0, so a single vote passes.
  const int32_t threshold = VoteWeight * (andConditions + (hasOr ? 1 : 0) - 1);
  current.ToFlags(AFilter.Filter(), AFilter.IsExclude(), threshold);
  base.ToFlags(AFilter.FilterBase(), AFilter.IsExclude(), threshold);

  if (AElement.InheritsFilter.isEmpty())
    return;
  const std::shared_ptr<TFilter> parent = FindUserFilter(AElement.InheritsFilter);
  // A filter that names itself as parent inherits nothing.
  if (!parent || parent.get() == &AFilter)
    return;
  // A row must pass both filters, in each period separately; the parent's own exclusion is already
  // part of its flags.
  for (std::size_t i = 0; i < AFilter.Filter().size(); ++i) {
    AFilter.Filter()[i] = AFilter.Filter()[i] && parent->IsValid(int32_t(i));
    AFilter.FilterBase()[i] = AFilter.FilterBase()[i] && parent->IsValidBase(int32_t(i));
  }
  // The parent's dates move this filter too.
  if (parent->IsTimeUsed())
    AFilter.SetIsTimeUsed(true);
}

void TFinance::AddFilterTemp(TCluster* ACluster, const std::shared_ptr<TRatio>& ARatio,
                             TCluster* ACluster2, bool /*AIsSearch*/) {
  // The old drill-down filter has to go first: ReadUserFilters would otherwise find one in place
  // and could keep its flags instead of calculating the new conditions.
  RemoveFilterTemp();
  FRatioTemp = ARatio;

  const std::shared_ptr<TKDXKdxFile> kdxFile = KdxFile();
  const std::shared_ptr<TKDXFilters> filters = kdxFile ? kdxFile->Filters() : nullptr;
  const std::shared_ptr<TKDXFilter> viewElement = FFilter ? FFilter->KDXFilter() : nullptr;
  const std::shared_ptr<TFilter> own = ARatio ? ARatio->UserFilter() : nullptr;
  std::shared_ptr<TKDXFilter> element;
  if (own) {
    const std::shared_ptr<TKDXFilter> ownElement =
        filters ? filters->ElementsByName(own->Name()) : nullptr;
    // The elements are cloned because conditions and a new name are added below, and the project's
    // filters must not change with them.
    element = ownElement ? KdxClone(*ownElement) : std::make_shared<TKDXFilter>();
    if (viewElement) {
      for (int i = 0; i < viewElement->Parameters()->Count(); ++i) {
        const std::shared_ptr<TKDXParameter> condition = viewElement->Parameters()->Item(i);
        // On a column both filters use, the ratio's own condition wins and the view's is dropped.
        if (!element->Parameters()->GetByName(condition->Name))
          element->Parameters()->Add(KdxClone(*condition));
      }
    }
  } else {
    element = viewElement ? KdxClone(*viewElement) : std::make_shared<TKDXFilter>();
  }
  if (const TParameter* dateColumn = ARatio ? ARatio->UserDateParameter() : nullptr) {
    // A ratio with a date column of its own splits rows by that column, so the drill-down asks for
    // the selected period there.
    std::shared_ptr<TKDXParameter> condition = NewCondition(dateColumn->Name());
    condition->Condition = TCondition::SelectedPeriod;
    element->Parameters()->Add(condition);
  }
  element->Name = GlobalStrings.TemporaryFilter;
  for (const TCluster* cluster : {ACluster, ACluster2}) {
    // The segment of all rows and segments without a column restrict nothing that a condition
    // could name.
    if (!cluster || cluster == FAll.get() || !cluster->Parameter())
      continue;
    std::shared_ptr<TKDXParameter> condition =
        NewSegmentCondition(cluster->Parameter()->Name(), cluster->Name());
    // Makes the vote look the segment up with FindExactCluster rather than FindCluster.
    condition->ExactSegments = true;
    element->Parameters()->Add(std::move(condition));
  }

  // Must be set before ReadUserFilters, which builds the temporary filter from it.
  FKDXFilterTemp = element;
  // The drill-down ratio, and the view filter the dated temporary filter stands in for, are
  // restored however the recalculation ends.
  struct TRestore {
    TFinance& Fin;
    std::shared_ptr<TFilter> View;
    bool Swapped = false;
    ~TRestore() {
      if (Swapped)
        Fin.FFilter = View;
      Fin.FRatioTemp.reset();
    }
  } restore{*this, FFilter};
  ReadUserFilters();
  // A filter that depends on dates has to take the view filter's place while the periods are
  // recalculated. The swap is undone when this method ends, but the temporary filter itself stays
  // until RemoveFilterTemp.
  if (FFilterTemp && FFilterTemp->IsTimeUsed()) {
    FFilter = FFilterTemp;
    restore.Swapped = true;
  }
  RecalculatePeriods(false);
}

void TFinance::RemoveFilterTemp() {
  StateChanged();
  const QString& name = GlobalStrings.TemporaryFilter;
  // Projects saved by older versions may still hold one.
  if (const std::shared_ptr<TKDXKdxFile> kdxFile = KdxFile()) {
    if (const std::shared_ptr<TKDXFilters> filters = kdxFile->Filters()) {
      while (filters->DeleteByName(name)) {
      }
    }
  }
  // Catches the current filter by identity and leftovers by name without regard to case. It has to
  // run before the pointers below are reset, as it compares with one of them.
  std::erase_if(FUserFilters, [&](const std::shared_ptr<TFilter>& filter) {
    return filter == FFilterTemp || filter->Name().compare(name, Qt::CaseInsensitive) == 0;
  });
  FKDXFilterTemp.reset();
  FFilterTemp.reset();
}

// Rebuilds filters and ratios from the project from nothing, where ReadUserFilters alone would
// keep filters that are up to date. The drill-down filter is dropped and not made again.
void TFinance::UpdateCode() {
  StateChanged();
  FFilter.reset();
  FFilterTemp.reset();
  FKDXFilterTemp.reset();
  // The filters are shared, so some may outlive the list; their flags are cleared for whoever
  // still holds them.
  for (const std::shared_ptr<TFilter>& filter : FUserFilters)
    filter->ClearFlags();
  FUserFilters.clear();
  if (FPlan)
    FPlan->Clear();
  ReadUserFilters();
  ReadUserRatios();
  if (const std::shared_ptr<TKDXKdxFile> kdxFile = KdxFile()) {
    // The view's filter can be looked up just now, after the list has been refilled. An unknown
    // name leaves the engine without a view filter.
    const int index = IndexOfFilter(FUserFilters, kdxFile->View()->Filter);
    if (index >= 0)
      FFilter = FUserFilters[std::size_t(index)];
  }
  RecalculatePeriods(true);
}

void TFinance::AddAutoFilter() {
  const std::shared_ptr<TKDXKernel> kernel = KDX();
  const std::shared_ptr<TKDXKdxFile> kdxFile = KdxFile();
  if (!kernel || !kdxFile)
    return;
  TParameter* column = FindParameterFromInitial(kernel->AutoFilter);
  // A column with a single segment, or none, would give filters that separate nothing.
  if (!column || column->ClustersInitialCount() <= 1)
    return;
  const std::shared_ptr<TKDXFilters> filters = kdxFile->Filters();
  TCluster* largest = nullptr;
  int32_t largestCount = 0;
  // Going backwards while inserting at the front keeps the segments' order: for A, B, C the
  // inserts run C, B, A. Among segments of equal size the one nearest the end counts as the
  // largest.
  for (int i = column->ClustersInitialCount() - 1; i >= 0; --i) {
    TCluster& segment = *column->ClusterInitial(i);
    const int32_t count = segment.GetCount();
    if (!largest || count > largestCount) {
      largest = &segment;
      largestCount = count;
    }
    // A name that is taken is left alone, so the user's own filter of that name is not doubled or
    // replaced.
    if (filters && !segment.Name().isEmpty() && !filters->GetByName(segment.Name())) {
      auto element = std::make_shared<TKDXFilter>();
      element->Name = segment.Name();
      element->Parameters()->Add(NewSegmentCondition(column->Name(), segment.Name()));
      filters->Insert(0, element);
    }
  }
  const std::shared_ptr<TKDXViews>& views = kdxFile->Views();
  if (largest && kernel->AutoFilterFirst && views && views->Count() > 1) {
    // The second view starts on the largest segment's filter. Clearing the mark makes this happen
    // once, so a later choice is not overwritten.
    views->Item(1)->Filter = largest->Name();
    kernel->AutoFilterFirst = false;
  }
  // The request is used up; the early returns above leave it in place.
  kernel->AutoFilter.clear();
}

void TFinance::AddFilter(TCluster* AFilter) {
  StateChanged();
  if (!AFilter)
    return;
  FFilters.push_back(AFilter);
  // Each row counts the segments of the stack that hold it. DeleteFiltersFrom takes the same rows
  // back, so a segment's rows must not change while it is on the stack.
  for (int32_t index : AFilter->Timons())
    ++FTimons[std::size_t(index)].Filter;
  RecalculatePeriods(true);
}

void TFinance::DeleteFiltersFrom(int AFilterIndex) {
  StateChanged();
  // All, at the bottom of the stack, always stays.
  const int from = std::max(AFilterIndex, 1);
  // Goes from the top down, so erasing an entry does not shift those still to be visited.
  for (int i = int(FFilters.size()) - 1; i >= from; --i) {
    TCluster* segment = FFilters[std::size_t(i)];
    for (int32_t index : segment->Timons())
      --FTimons[std::size_t(index)].Filter;
    // The search segment is emptied after its rows have been counted back; clearing it earlier
    // would leave their counters too high.
    if (segment == FSearchCluster.get()) {
      FSearchCluster->Clear();
      FSearchCluster->SetParameter(nullptr);
    }
    FFilters.erase(FFilters.begin() + i);
  }
  RecalculatePeriods(true);
}
