// Ratings of the rows: scoring by the probability and sum factors of filters, quality points,
// ABC classes, and the "Class" column of the scoring marks.

#include "CrmScoringDocument.h"
#include "KDXFilter.h"
#include "KDXKdxFile.h"
#include "KDXKernel.h"
#include "KDXRatio.h"
#include "KernelFin.h"
#include "ValueTexts.h"
#include "ovConstants.h"
#include "ovNoValue.h"

#include <algorithm>
#include <cmath>

namespace {

// Lines of a rating's details are separated by a backslash and an "r".
const QString Separator = QStringLiteral("\\r");

// Quality lists at most this many next steps.
constexpr int MaxNextSteps = 7;
// Probabilities are percents, of which scoring gives at most this.
constexpr double MaxProbability = 90;
// Without a base probability the rows start from this one.
constexpr double DefaultBaseProbability = 10;

// Upper bounds of the automatic duration ranges, in seconds: 16, 40, 80 and 160 hours, 20 and
// 60 days, and beyond.
const std::vector<double> DurationBounds{-100000000, 57600,   144000,  288000,
                                         576000,     1728000, 5184000, 1728000000};

QString WholeText(double AValue) {
  return QString::number(std::nearbyint(AValue), 'f', 0);
}

double RoundToCents(double AValue) {
  return std::nearbyint(AValue * 100) / 100;
}

// A filter of the project with its element, as the ratings visit them.
struct TRatingFilter {
  TFilter* Filter;
  std::shared_ptr<TKDXFilter> Element;
};

// The project's filters, in order: the temporary filter of a drill-down is no project filter.
std::vector<TRatingFilter> RatingFilters(TFinance& AFin) {
  std::vector<TRatingFilter> filters;
  for (const std::shared_ptr<TFilter>& filter : AFin.UserFilters()) {
    std::shared_ptr<TKDXFilter> element = filter->KDXFilter();
    if (element && filter != AFin.FilterTemp())
      filters.push_back({filter.get(), std::move(element)});
  }
  return filters;
}

// Writes a cell of a row of the loaded table that the table holds.
void SetRowCell(TStringTable& ATable, qsizetype ARow, int AColumn, QStringView AText) {
  if (AColumn >= 0 && AColumn < ATable.ColumnCount() && ARow > 0 && ARow < ATable.RowCount())
    ATable.SetCell(ARow, AColumn, AText);
}

// The rating column ("Corvex Rating"), where ABC and QUALITY put each row's rating: in its cell
// of the loaded table and in its number.
class TRatingColumn {
public:
  explicit TRatingColumn(TFinance& AFin) : FFin(AFin) {
    if (!AFin.ParameterQuality())
      AFin.SetParameterQuality(AFin.FindParameterFromInitial(GlobalStrings.CorvexRating));
    FColumn = AFin.ParameterQuality();
  }

  void Write(const TTimon& ATimon, const QString& AText, double AValue) {
    if (!FColumn)
      return;
    SetRowCell(FFin.InitialData(), ATimon.Row, FColumn->IndexInDataSet(), AText);
    std::vector<double>& values = FColumn->Values();
    if (std::size_t(ATimon.Index) < values.size())
      values[std::size_t(ATimon.Index)] = AValue;
  }

private:
  TFinance& FFin;
  TParameter* FColumn = nullptr;
};

// A row's scoring begins anew; its record id stays.
TScoring& FreshScoring(TFinance& AFin, const TTimon& ATimon) {
  TScoring& scoring = AFin.EditRowScoring(ATimon.Index);
  const int32_t id = scoring.ID;
  scoring = TScoring();
  scoring.ID = id;
  scoring.Rows = 3;
  return scoring;
}

void RateByAbc(TFinance& AFin) {
  TRatingColumn rating(AFin);
  const std::vector<TRatingFilter> filters = RatingFilters(AFin);
  for (int32_t index : AFin.All().Timons()) {
    const TTimon& timon = AFin.Timon(index);
    TScoring& scoring = FreshScoring(AFin, timon);
    // The last filter passed decides.
    const auto decides = std::find_if(filters.rbegin(), filters.rend(), [&](const auto& AItem) {
      return AItem.Filter->IsValid(index);
    });
    if (decides == filters.rend())
      continue;
    TFilter& filter = *decides->Filter;
    const QString& name = filter.Name();
    scoring.Mark = name;
    for (const TParameter* column : filter.Parameters()) {
      if (!scoring.Details.isEmpty())
        scoring.Details += Separator;
      scoring.Details +=
          column->Name() + QStringLiteral(": ") + AFin.CellText(timon, *column).toString();
    }
    // The cells are read before the rating overwrites one; its number sorts the column by the
    // class letter.
    rating.Write(timon, name, name.isEmpty() ? 0 : double(name.front().unicode()));
  }
}

// The details' section of a list of entries, each led by a separator.
void AddSection(TScoring& AScoring, const QString& ATitle, const QString& AEntries) {
  if (!AScoring.Details.isEmpty())
    AScoring.Details += Separator + Separator;
  AScoring.Details += ATitle + u':' + AEntries;
}

void RateByQuality(TFinance& AFin) {
  TRatingColumn rating(AFin);
  const std::vector<TRatingFilter> filters = RatingFilters(AFin);
  for (int32_t index : AFin.All().Timons()) {
    const TTimon& timon = AFin.Timon(index);
    TScoring& scoring = FreshScoring(AFin, timon);
    QString critical, done, next;
    int nextSteps = 0;
    QString lastColumn;
    QString column;
    for (const TRatingFilter& item : filters) {
      const int32_t points = item.Element->Scoring()->Points;
      if (points == 0 || points == int32_t(NoValueFloat))
        continue;
      const bool hasConditions = !item.Element->Parameters()->IsEmpty();
      if (hasConditions)
        column = item.Element->Parameters()->Item(0)->Name;
      const QString entry = Separator + item.Filter->Name() + u' ' + QString::number(points);
      if (item.Filter->IsValid(index)) {
        // A step of this column is done: it is no longer a next step.
        if (!lastColumn.isEmpty() && lastColumn == column && !next.isEmpty()) {
          next.truncate(next.lastIndexOf(Separator));
          --nextSteps;
          lastColumn.clear();
        }
        scoring.Quality += points;
        ++scoring.Rows;
        (points < 1 ? critical : done) += entry;
        if (hasConditions)
          lastColumn = column;
      } else if (nextSteps < MaxNextSteps && lastColumn != column && points >= 0) {
        const std::shared_ptr<TFilter> parent = AFin.FindUserFilter(item.Element->InheritsFilter);
        if (!parent || parent->IsValid(index)) {
          lastColumn = column;
          next += entry;
          ++nextSteps;
        }
      }
    }
    if (!critical.isEmpty()) {
      AddSection(scoring, GlobalStrings.CriticalProblems, critical);
      scoring.Rows += 2;
    }
    if (!next.isEmpty()) {
      AddSection(scoring, GlobalStrings.NextSteps, next);
      scoring.Rows += nextSteps + 2;
    }
    if (!done.isEmpty()) {
      AddSection(scoring, GlobalStrings.Done, done);
      scoring.Rows += 2;
    }
    rating.Write(timon, QString::number(scoring.Quality), scoring.Quality);
  }
}

// An automatic scoring filter: one segment of a column, with its probability and weight.
void AddAutomaticFilter(TKDXFilters& AFilters, const TParameter& AColumn, const TCluster& ASegment,
                        double AProbability, double AWeight) {
  auto element = std::make_shared<TKDXFilter>();
  element->Name = ASegment.Name();
  element->AutoAdded = true;
  element->Parameters()->Add(NewSegmentCondition(AColumn.Name(), ASegment.Name()));
  element->Scoring()->Probability = RoundToCents(AProbability);
  element->Scoring()->ProbabilityWeight = AWeight;
  AFilters.Add(element);
}

// The filters of the first scoring run: the base figures from the won deals, then a filter per
// range of the duration column and per open stage that holds rows.
void AddAutomaticScoringFilters(TFinance& AFin, TKDXKernel& AKernel) {
  const std::shared_ptr<TKDXKdxFile> file = AFin.KdxFile();
  if (!file)
    return;
  if (const std::shared_ptr<TRatio> won = AFin.FindRatio(GlobalStrings.WonShareCount))
    AKernel.ScoringBaseProbability = RoundToCents(AFin.All().CalculateRatioAsDouble(*won));
  if (const std::shared_ptr<TRatio> average = AFin.FindRatio(GlobalStrings.WonAverage))
    AKernel.ScoringBaseSum = std::nearbyint(AFin.All().CalculateRatioAsDouble(*average));
  if (AKernel.ScoringBaseProbability == NoValueFloat)
    AKernel.ScoringBaseProbability = DefaultBaseProbability;
  const double base = AKernel.ScoringBaseProbability;

  // Those of an earlier first run give way.
  TKDXFilters& filters = *file->Filters();
  for (int i = filters.Count() - 1; i >= 0; --i) {
    if (filters.Item(i)->AutoAdded)
      filters.Delete(i);
  }
  if (TParameter* duration = AFin.FindParameterFromInitial(GlobalStrings.Duration)) {
    duration->ManualVertex() = DurationBounds;
    duration->SetIsDontSort(true);
    duration->Normalize();
    duration->CalcClusters(-1);
    const std::vector<TCluster*>& ranges = duration->Clusters();
    for (std::size_t k = 1; k < ranges.size(); ++k)
      AddAutomaticFilter(filters, *duration, *ranges[k], (1 - 0.1 * double(k)) * base, 100);
  }
  const auto& columns = AFin.ParametersInitial();
  const auto stages = std::find_if(columns.begin(), columns.end(),
                                   [](const auto& AColumn) { return AColumn->IsStages(); });
  if (stages != columns.end() && AFin.CrmDocument()) {
    const std::map<QString, TStatusInfo>& funnel = AFin.CrmDocument()->StatusesFunnel();
    for (int i = 0; i < (*stages)->ClustersInitialCount(); ++i) {
      TCluster& segment = *(*stages)->ClusterInitial(i);
      const auto status = funnel.find(segment.Name());
      if (status != funnel.end() && status->second.Phase == TCrmStatusPhase::Opened &&
          status->second.Sort != 10 && segment.GetCount() > 0)
        AddAutomaticFilter(filters, **stages, segment, 1.3 * base, 70);
    }
  }
  AFin.UpdateCode();
  AKernel.ScoringFirst = false;
}

// The class of an evaluation against c, the evaluation of the base figures: "A" above five
// times c, then "B", "C", "D" down to a quarter of c, else "E"; none without a number.
QString ClassOf(double AEvaluation, double c) {
  if (std::isnan(AEvaluation))
    return {};
  if (AEvaluation > 5 * c)
    return QStringLiteral("A");
  if (AEvaluation > c)
    return QStringLiteral("B");
  if (AEvaluation > c / 2)
    return QStringLiteral("C");
  if (AEvaluation > c / 4)
    return QStringLiteral("D");
  return QStringLiteral("E");
}

// Scores rows by the factors of the filters they pass.
class TFilterScoring {
public:
  TFilterScoring(TFinance& AFin, double ABaseProbability, double ABaseSum)
      : FFin(AFin), FFilters(RatingFilters(AFin)), FP0(ABaseProbability), FS0(ABaseSum),
        FSingleRow(AFin) {
    FSingleRow.SetIsScoring(true);
    for (const std::shared_ptr<TRatio>& ratio : AFin.Ratios()) {
      const std::shared_ptr<TKDXRatio> element = ratio->KDX();
      if (element && element->Scoring == TRatioScoringChange::Sum)
        FSumRatios.push_back(ratio.get());
    }
  }

  void Score(const TTimon& ATimon) {
    TScoring& scoring = FreshScoring(FFin, ATimon);
    scoring.Probability = FP0;
    scoring.Details = GlobalStrings.BaseProbability + u' ' + WholeText(FP0) + u'%';
    const TAim aim = ApplyProbabilityFactors(ATimon.Index, scoring);
    if (FS0 > 0)
      Evaluate(ATimon.Index, scoring);
    if (aim != TAim::None) {
      scoring.Probability = 0;
      scoring.Evaluation = aim == TAim::Aim ? -1 : -2;
      scoring.Details = aim == TAim::Aim ? GlobalStrings.Successful : GlobalStrings.Lost;
      scoring.Mark = scoring.Details;
    } else if (FS0 > 0) {
      scoring.Mark = ClassOf(scoring.Evaluation, FS0 * FP0 / 100);
    }
  }

private:
  // A weight must be positive; a factor made with it too, or it would turn the figure over.
  bool IsUsable(const TRatingFilter& AItem, double AWeight, double AFactor) {
    if (AWeight > 0 && AFactor > 0)
      return true;
    FFin.Warn(QStringLiteral("Warning: the scoring weight of filter '") + AItem.Filter->Name() +
              QStringLiteral("' is not positive: the filter is not used for scoring."));
    return false;
  }

  // The probability factors of the filters the row passes, up to the first with an aim, which
  // is returned.
  TAim ApplyProbabilityFactors(int32_t AIndex, TScoring& AScoring) {
    for (const TRatingFilter& item : FFilters) {
      const TKDXScoring& element = *item.Element->Scoring();
      if (!item.Filter->IsValid(AIndex) || !(element.Probability > 0))
        continue;
      if (element.Aim != TAim::None)
        return element.Aim;
      double f = element.Probability / FP0;
      if (f != 1) {
        f = (f - 1) * element.ProbabilityWeight / 100 + 1;
        if (!IsUsable(item, element.ProbabilityWeight, f))
          continue;
      }
      double& p = AScoring.Probability;
      p = p <= 50 ? p * f : 100 - (100 - p) / f;
      p = std::clamp(p, 0.0, MaxProbability);
      AScoring.Details += Separator + item.Filter->Name() + u' ' +
                          (f > 1 ? QStringLiteral("+") : QString()) +
                          WholeText(element.Probability - FP0) + QStringLiteral("% /") +
                          WholeText(element.ProbabilityWeight) + u'/';
      ++AScoring.Rows;
    }
    return TAim::None;
  }

  // Forecast and evaluation from the base sum, the sum factors and the sum ratios of the row.
  void Evaluate(int32_t AIndex, TScoring& AScoring) {
    const FormatSettings& format = FFin.FormatSet();
    AScoring.ValueForecast = AScoring.ValueAverage = FS0;
    AScoring.Details += Separator + GlobalStrings.BaseSum + u' ' + WholeText(FS0);
    AScoring.Rows += 2;
    for (const TRatingFilter& item : FFilters) {
      const TKDXScoring& element = *item.Element->Scoring();
      if (!item.Filter->IsValid(AIndex) || !(element.Sum > 0))
        continue;
      const double g = (element.Sum - FS0) / FS0 * element.SumWeight / 100 + 1;
      if (!IsUsable(item, element.SumWeight, g))
        continue;
      AScoring.ValueForecast *= g;
      AScoring.Details += Separator + item.Filter->Name() + u' ' +
                          (g > 1 ? QStringLiteral("+") : QString()) +
                          NumberText(element.Sum, format) + QStringLiteral(" /") +
                          WholeText(element.SumWeight) + u'/';
      ++AScoring.Rows;
    }
    double evaluation = std::nearbyint(AScoring.ValueForecast * AScoring.Probability / 100);
    FSingleRow.AssignTimons(std::span<const int32_t>(&AIndex, 1));
    for (const TRatio* ratio : FSumRatios) {
      const double value = FSingleRow.CalculateRatioAsDouble(*ratio);
      if (value == 0)
        continue;
      evaluation += value;
      AScoring.Details +=
          Separator + u' ' + ratio->Name() + QStringLiteral(": ") + NumberText(value, format);
      ++AScoring.Rows;
    }
    AScoring.Evaluation = evaluation;
    AScoring.Details += Separator + u' ' + GlobalStrings.Evaluation + QStringLiteral(": ") +
                        NumberText(evaluation, format);
    ++AScoring.Rows;
  }

  TFinance& FFin;
  std::vector<TRatingFilter> FFilters;
  std::vector<const TRatio*> FSumRatios;
  double FP0;
  double FS0;
  TCluster FSingleRow;
};

void ScoreByFilters(TFinance& AFin, TKDXKernel& AKernel) {
  if (AKernel.ScoringFirst)
    AddAutomaticScoringFilters(AFin, AKernel);
  if (AKernel.ScoringBaseProbability == NoValueFloat)
    AKernel.ScoringBaseProbability = DefaultBaseProbability;
  // A base probability that is no chance at all scores nothing.
  if (!(AKernel.ScoringBaseProbability > 0))
    return;
  TFilterScoring scoring(AFin, AKernel.ScoringBaseProbability, AKernel.ScoringBaseSum);
  for (int32_t index : AFin.All().Timons())
    scoring.Score(AFin.Timon(index));
  AFin.FillScoringData();
}

} // namespace

void TFinance::CalcScoring(TRatio* /*ARatio*/) {
  const std::shared_ptr<TKDXKernel> kernel = KDX();
  if (!kernel)
    return;
  StateChanged();
  if (FCrmDocument && FInitialData.ColumnCount() > 0) {
    for (int32_t index : FAll->Timons()) {
      const TTimon& timon = Timon(index);
      bool isNumber = false;
      const int32_t id = FInitialData.Cell(timon.Row, 0).toInt(&isNumber);
      if (isNumber)
        EditRowScoring(index).ID = id;
    }
  }
  switch (kernel->Rating()->RatingType) {
  case TRatingType::ABC:
    RateByAbc(*this);
    break;
  case TRatingType::QUALITY:
    RateByQuality(*this);
    break;
  default:
    ScoreByFilters(*this, *kernel);
    break;
  }
}

void TFinance::FillScoringData() {
  StateChanged();
  TParameter* column = FindParameterFromInitial(GlobalStrings.ClassString);
  if (column) {
    ClearParameterSegments(*column);
  } else {
    auto created = std::make_unique<TParameter>(*this);
    created->SetName(GlobalStrings.ClassString);
    created->SetIsVirtual(true);
    created->SetIsDontSort(true);
    const int source = FInitialData.ColumnCount();
    created->SetIndexInDataSet(source);
    column = AddParameterInitial(std::move(created));
    InsertAnalysedColumn(*column);
    FInitialData.SetColumnCount(source + 1);
    FInitialData.SetCell(0, source, GlobalStrings.ClassString);
    FCols = FInitialData.ColumnCount();
  }
  std::vector<TCluster*> classes;
  for (const QString& name : {GlobalStrings.EmptyValue, QStringLiteral("A"), QStringLiteral("B"),
                              QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"),
                              QStringLiteral("F"), GlobalStrings.Successful, GlobalStrings.Lost}) {
    auto segment = std::make_unique<TCluster>(*this);
    segment->SetName(name);
    classes.push_back(column->AddClusterInitial(std::move(segment)));
    column->EditClusters().push_back(classes.back());
  }
  const int source = column->IndexInDataSet();
  for (int32_t index : FAll->Timons()) {
    const TTimon& timon = Timon(index);
    const QString& mark = RowScoring(index).Mark;
    SetRowCell(FInitialData, timon.Row, source, mark);
    const auto named = std::find_if(classes.begin(), classes.end(),
                                    [&](const TCluster* c) { return c->Name() == mark; });
    (named == classes.end() ? classes.front() : *named)->AddTimon(index);
  }
}
