/*
 * Builds an engine in memory from a few literal rows, so that tests can work with periods and
 * filters on known data. LoadFixture writes the table, adds columns, row objects and segments,
 * then sets the periods and recalculates; UseMarchPeriods and AddFixtureFilter refine what is
 * already there. Two numberings run side by side: a row object's index starts at 0, while its
 * table row starts at 1 because the titles take row 0. A time of 0 stands for a missing date.
 */
#include "EngineFixture.h"

#include "KDXKdxFile.h"
#include "ovDateUtils.h"

#include <QDate>
#include <QDateTime>
#include <map>

TDateTime FixtureDate(const QString& AIsoDate) {
  if (AIsoDate.isEmpty())
    return 0;
  // A plain date has exactly 10 characters, so "2023-03-01T09:30" with its 16 is parsed as date
  // and time.
  if (AIsoDate.size() > 10)
    return QDateTimeToDateTime(QDateTime::fromString(AIsoDate, Qt::ISODate));
  return QDateToDateTime(QDate::fromString(AIsoDate, Qt::ISODate));
}

// The engine is given the kernel element of this file model; KdxFile is declared before Fin, so it
// is created first and destroyed last.
TFixtureEngine::TFixtureEngine()
    : KdxFile(std::make_shared<TKDXKdxFile>()), Fin(std::make_unique<TFinance>()) {
  Fin->SetKdxFile(KdxFile);
  Fin->SetKDX(KdxFile->Kernel());
}

void LoadFixture(TFinance& AFin, const std::vector<TFixtureRow>& ARows) {
  AFin.Clear(true);
  AFin.CreateStandardRatios();
  TStringTable& table = AFin.InitialData();
  const std::vector<QStringView> titles(FixtureTitles.begin(), FixtureTitles.end());
  table.AppendRow(titles);
  for (const TFixtureRow& row : ARows)
    table.AppendRow({row.Date, row.Manager, row.Stage, row.Amount, row.Tags});
  AFin.SetCols(table.ColumnCount());

  std::vector<TParameter*> columns;
  for (int c = 0; c < FixtureTitles.size(); ++c) {
    auto parameter = std::make_unique<TParameter>(AFin);
    parameter->SetName(FixtureTitles[c]);
    parameter->SetIndexInDataSet(c);
    // The engine takes ownership here; the raw pointers kept in columns follow the title order,
    // which the fixed indexes below rely on.
    columns.push_back(AFin.AddParameterInitial(std::move(parameter)));
  }
  TParameter& date = *columns[0];
  TParameter& amount = *columns[3];
  date.SetParameterType(TParameterType::ptDate);
  date.SetFieldType(TFieldType::ftDatetime);
  date.NewDateTimes();
  columns[2]->SetIsStages(true);
  amount.SetParameterType(TParameterType::ptNumerical);
  columns[4]->SetFieldType(TFieldType::ftisMultiple);
  AFin.ParametersTimePossible().push_back(&date);
  AFin.ParametersSumPossible().push_back(&amount);
  AFin.SetParameterTime(&date);
  AFin.SetParameterMoney(&amount);

  // The map orders segments by text, not by first appearance: Boris loaded before Anna still
  // leaves Anna as the first segment.
  std::vector<std::map<QString, std::unique_ptr<TCluster>>> segments(columns.size());
  for (std::size_t r = 0; r < ARows.size(); ++r) {
    TTimon& timon = AFin.AddTimon();
    timon.Row = int32_t(r + 1);
    timon.Filter = 1;
    timon.Time = FixtureDate(ARows[r].Date);
    timon.Money = ARows[r].Amount.toDouble();
    AFin.All().AddTimon(timon.Index);
    date.DateTimes().push_back(timon.Time);
    amount.Values().push_back(timon.Money);
    if (timon.Time != 0) {
      if (AFin.DateTimeMin() == 0 || AFin.DateTimeMin() > timon.Time)
        AFin.SetDateTimeMin(timon.Time);
      if (AFin.DateTimeMax() == 0 || AFin.DateTimeMax() < timon.Time)
        AFin.SetDateTimeMax(timon.Time);
    }
    for (std::size_t c : {std::size_t(1), std::size_t(2), std::size_t(4)}) {
      const QString text = table.CellText(timon.Row, int(c));
      // A text not met before yields a null pointer, filled just below. An empty cell gets a
      // segment with an empty name, and "a|b" in Tags stays one segment.
      std::unique_ptr<TCluster>& cluster = segments[c][text];
      if (!cluster) {
        cluster = std::make_unique<TCluster>(AFin);
        cluster->SetName(text);
      }
      cluster->AddTimon(timon.Index);
    }
    AFin.SetRows(int32_t(r + 1));
  }
  for (std::size_t c = 0; c < columns.size(); ++c) {
    for (auto& [name, cluster] : segments[c])
      columns[c]->AddClusterInitial(std::move(cluster));
  }
  amount.Normalize();
  for (TParameter* column : columns)
    AFin.Parameters().push_back(column);

  AFin.All().SortByTime();
  for (TParameter* column : columns) {
    for (const std::unique_ptr<TCluster>& cluster : column->ClustersInitial())
      cluster->SortByTime();
  }
  TDateTime first = 0;
  // Undated rows sort to the front with time 0 and are passed over; first stays 0 when no row has
  // a date.
  for (int32_t index : AFin.All().Timons()) {
    if (AFin.Timon(index).Time != 0) {
      first = AFin.Timon(index).Time;
      break;
    }
  }
  const TDateTime last =
      AFin.All().Timons().empty() ? 0 : AFin.Timon(AFin.All().Timons().back()).Time;
  AFin.SetCurPeriodFrom(first);
  AFin.SetCurPeriodTo(last);
  AFin.SetBasePeriodTo(first - 1);
  // From 2 to 25 March the difference is 23 days, so the base period takes 24 days, 6 February to
  // 1 March.
  AFin.SetBasePeriodFrom(first - double(DaysBetween(last, first) + 1));
  AFin.RecalculatePeriods(true);
}

// Under UseMarchPeriods the base period sums to 100 + 300 = 400 and the current one to 50 + 150 +
// 20 = 220; the 999 of 25 March lies outside both.
const std::vector<TFixtureRow> MarchDeals{
    {"2023-03-02", "Anna", "New", "100", ""},  {"2023-03-05", "Boris", "Won", "300", ""},
    {"2023-03-12", "Anna", "Won", "50", ""},   {"2023-03-15", "Anna", "New", "150", ""},
    {"2023-03-18", "Boris", "Lost", "20", ""}, {"2023-03-25", "Boris", "New", "999", ""}};

// Call it after LoadFixture, which would overwrite these periods with its own.
void UseMarchPeriods(TFinance& AFin) {
  AFin.SetCurPeriodFrom(FixtureDate("2023-03-11"));
  AFin.SetCurPeriodTo(FixtureDate("2023-03-20"));
  AFin.SetBasePeriodFrom(FixtureDate("2023-03-01"));
  AFin.SetBasePeriodTo(FixtureDate("2023-03-10"));
  AFin.SetIsComparePeriods(true);
  AFin.SetCurrencyString("$");
  AFin.RecalculatePeriods(true);
}

std::shared_ptr<TKDXFilter> AddFixtureFilter(TKDXKdxFile& AKdxFile, const QString& AName,
                                             const std::vector<TFixtureCondition>& AConditions) {
  auto filter = std::make_shared<TKDXFilter>();
  filter->Name = AName;
  for (const TFixtureCondition& condition : AConditions) {
    auto element = std::make_shared<TKDXParameter>();
    element->Name = condition.Column;
    for (const QString& name : condition.Segments) {
      auto segment = std::make_shared<TKDXSegment>();
      segment->Name = name;
      element->Segments()->Add(segment);
    }
    element->Condition = condition.Condition;
    element->Value = condition.Value;
    element->ValueStr = condition.ValueStr;
    element->ValueDate = condition.ValueDate;
    element->DateRange = condition.DateRange;
    element->ORCondition = condition.ORCondition;
    element->Exclude = condition.Exclude;
    element->EmptyInclude = condition.EmptyInclude;
    filter->Parameters()->Add(element);
  }
  // The project's list and the caller share one filter object.
  AKdxFile.Filters()->Add(filter);
  return filter;
}

std::vector<int32_t> PassingRows(const TPassFlags& AFlags) {
  std::vector<int32_t> rows;
  // Flags 0, 1, 1 give the indexes 1 and 2, which are the table rows 2 and 3.
  for (std::size_t i = 0; i < AFlags.size(); ++i) {
    if (AFlags[i])
      rows.push_back(int32_t(i));
  }
  return rows;
}
