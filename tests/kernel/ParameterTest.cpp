/*
 * Checks how a column's rows are split into segments, which of these are shown, and how both
 * survive a project file. The tests load made-up rows into a TFixtureEngine, take a TParameter or
 * TCluster from its TFinance and compare names, figures and row lists, where a row number is the
 * position in the loaded list. CalcClusters applies a choice that was set or read before it, so
 * the order of those calls matters. The larger row sets come from modular arithmetic, which makes
 * them irregular yet the same on every run.
 */
#include "EngineFixture.h"
#include "KDXKdxFile.h"
#include "KernelFin.h"
#include "PeriodTimes.h"
#include "RecordingDesktop.h"
#include "ovDateUtils.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

// Rows of one day, one per amount, each with its own manager.
std::vector<TFixtureRow> AmountRows(const std::vector<QString>& AAmounts) {
  // The manager's number is padded to three digits, so row 7 gets M007 and, up to row 999, name
  // order agrees with row order.
  std::vector<TFixtureRow> rows;
  for (std::size_t i = 0; i < AAmounts.size(); ++i)
    rows.push_back(
        {"2023-03-01", QStringLiteral("M%1").arg(i, 3, 10, QChar(u'0')), "New", AAmounts[i], ""});
  return rows;
}

// Both ends are included: Range(1, 8) gives eight texts, and in a fixture made from Range(1, n)
// the amount a stands in row a - 1.
std::vector<QString> Range(int AFrom, int ATo) {
  std::vector<QString> values;
  for (int i = AFrom; i <= ATo; ++i)
    values.push_back(QString::number(i));
  return values;
}

QStringList Names(const std::vector<TCluster*>& AClusters) {
  QStringList names;
  for (const TCluster* cluster : AClusters)
    names.push_back(cluster->Name());
  return names;
}

QStringList InitialNames(const TParameter& AParameter) {
  QStringList names;
  for (const auto& cluster : AParameter.ClustersInitial())
    names.push_back(cluster->Name());
  return names;
}

// Sums by manager are Boris 300, Anna 150, Вера 20, Dan 10 and 5 for the row without a name, 485
// in all. Anna alone has two rows. Tests below rely on these figures and on the row numbers 0 to
// 5.
std::vector<TFixtureRow> TeamRows() {
  return {{"2023-03-01", "Anna", "New", "100", ""}, {"2023-03-02", "Boris", "Won", "300", ""},
          {"2023-03-03", "Anna", "Won", "50", ""},  {"2023-03-04", "Вера", "New", "20", ""},
          {"2023-03-05", "Dan", "Lost", "10", ""},  {"2023-03-06", "", "New", "5", ""}};
}

} // namespace

// Eight rows hold seven different amounts, the largest number for which each value still has its
// own segment. The repeated 7 puts rows 3 and 7 into one segment, and the segments come in numeric
// order although the rows do not.
TEST(ParameterNormalize, SevenDistinctValuesKeepOneSegmentEach) {
  TFixtureEngine engine;
  LoadFixture(*engine.Fin, AmountRows({"3", "1", "2", "7", "5", "4", "6", "7"}));
  TParameter& amount = *engine.Fin->ParameterMoney();
  EXPECT_FALSE(amount.IsNormalized());
  EXPECT_TRUE(amount.IsDontSort());
  EXPECT_EQ(InitialNames(amount), QStringList({"1", "2", "3", "4", "5", "6", "7"}));
  EXPECT_EQ(amount.ClusterInitial(6)->Timons(), (TRowList{3, 7}));
}

// One value more than in the test above switches the column to ranges. The eight boundaries make
// seven ranges, since the last one, from 7, also takes the largest value 8.
TEST(ParameterNormalize, EightDistinctValuesMakeRanges) {
  TFixtureEngine engine;
  LoadFixture(*engine.Fin, AmountRows(Range(1, 8)));
  TParameter& amount = *engine.Fin->ParameterMoney();
  EXPECT_TRUE(amount.IsNormalized());
  EXPECT_EQ(amount.ValuesVertexes(), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(InitialNames(amount), QStringList({"Less 2 ", "2  - 3 ", "3  - 4 ", "4  - 5 ",
                                               "5  - 6 ", "6  - 7 ", "More 7 "}));
}

// The boundaries lie 14 values apart, from 1 to 99. The largest value, 100, is not reached by that
// step and is added, which gives nine boundaries and so eight ranges instead of seven.
TEST(ParameterNormalize, OneToHundredGivesEightRanges) {
  TFixtureEngine engine;
  LoadFixture(*engine.Fin, AmountRows(Range(1, 100)));
  TParameter& amount = *engine.Fin->ParameterMoney();
  EXPECT_EQ(amount.ValuesVertexes(), (std::vector<double>{1, 15, 29, 43, 57, 71, 85, 99, 100}));
  ASSERT_EQ(amount.ClustersInitialCount(), 8);
  EXPECT_EQ(amount.ClusterInitial(0)->Name(), "Less 15 ");
  EXPECT_EQ(amount.ClusterInitial(1)->Name(), "15  - 29 ");
  TCluster* last = amount.ClusterInitial(7);
  EXPECT_EQ(last->Name(), "More 99 ");
  EXPECT_EQ(last->Timons(), (TRowList{98, 99})); // 99 and 100
  // The first range holds 1 to 14; the boundary 15 itself belongs to the second.
  EXPECT_EQ(amount.ClusterInitial(0)->Timons().size(), 14u);
  std::size_t placed = 0;
  for (const auto& cluster : amount.ClustersInitial())
    placed += cluster->Timons().size();
  EXPECT_EQ(placed, 100u);
}

// The boundaries of values in any order are those read off a sorted copy: every step-th value
// in order, and the largest; a value of each range lands in it.
TEST(ParameterNormalize, RangesOfValuesInAnyOrderAreThoseOfTheSortedValues) {
  struct TCase {
    const char* Name;
    std::vector<QString> Amounts;
  };
  std::vector<QString> shuffled;
  // 997 is prime, so i * 389 % 997 takes each number from 0 to 996 once, in scattered order. The
  // second remainder folds them onto -40 to 170, where each value occurs four or five times.
  for (int i = 0; i < 997; ++i)
    shuffled.push_back(QString::number((i * 389) % 997 % 211 - 40));
  std::vector<QString> zeros = shuffled;
  // Every third amount becomes a zero, by turns written as 0 (i = 0, 6) and as -0 (i = 3, 9).
  for (std::size_t i = 0; i < zeros.size(); i += 3)
    zeros[i] = i % 2 ? "-0" : "0";
  std::vector<QString> descending = Range(1, 50);
  std::reverse(descending.begin(), descending.end());
  // More values than one slice of work holds, of many magnitudes and signs, most repeated.
  std::vector<QString> many;
  // 7919 and 200003 share no factor, so the first remainder is again a permutation. The largest
  // product, 200002 * 7919, is about 1.58e9 and still fits a 32-bit int; a larger count or factor
  // could overflow. Every seventh value is scaled by 1e6, the others by 0.5.
  for (int i = 0; i < 200003; ++i)
    many.push_back(QString::number((i * 7919 % 200003 % 5000 - 2000) * (i % 7 ? 0.5 : 1e6)));
  std::vector<QString> aroundZero;
  // Of each twenty values thirteen are zero, and the rest are -2, -1 and 1 to 5. Zeros fill so
  // much of the sorted list that several steps land on them.
  for (int i = 0; i < 999; ++i)
    aroundZero.push_back(QString::number(i % 20 < 12 ? 0 : i % 20 - 14));
  const TCase cases[] = {{"shuffled with repeats", shuffled},
                         {"zero a boundary", aroundZero},
                         {"zeros of both signs among them", zeros},
                         {"descending", descending},
                         {"many values", many}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<QString>& amounts = c.Amounts;
    TFixtureEngine engine;
    LoadFixture(*engine.Fin, AmountRows(amounts));
    TParameter& amount = *engine.Fin->ParameterMoney();
    // A copy is sorted because Values() must stay in row order: it is indexed by row number
    // further down.
    std::vector<double> sorted = amount.Values();
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> expected;
    // The step must not be zero, or the loop below would never end, so each case needs more values
    // than NormalizeCount. The shortest has 50.
    const std::size_t step = (sorted.size() - 1) / TParameter::NormalizeCount;
    // Equal neighbours are kept once. For the 999 values around zero, with a NormalizeCount of 7,
    // the step is 998 / 7 = 142; the positions 0, 142, 284 up to 994 read -2, then 0 five times, 3
    // and 5, which leaves the boundaries -2, 0, 3, 5.
    for (std::size_t i = 0; i < sorted.size(); i += step)
      if (expected.empty() || expected.back() != sorted[i])
        expected.push_back(sorted[i]);
    // The last step may stop short of the largest value, which must still be a boundary. With 50
    // values and a step of 7 it lands on it exactly, and nothing is added.
    if (expected.back() != sorted.back())
      expected.push_back(sorted.back());
    ASSERT_TRUE(amount.IsNormalized());
    EXPECT_EQ(amount.ValuesVertexes(), expected);
    // The comparison above cannot tell -0 from 0, as the two are equal, so the sign bit is looked
    // at separately.
    for (const double bound : amount.ValuesVertexes())
      EXPECT_FALSE(bound == 0 && std::signbit(bound)) << "a boundary of -0";
    // Range j holds the values from boundary j up to boundary j + 1, the last one included.
    const std::vector<double>& bounds = amount.ValuesVertexes();
    ASSERT_EQ(amount.ClustersInitial().size(), bounds.size() - 1);
    std::size_t placed = 0;
    for (std::size_t j = 0; j + 1 < bounds.size(); ++j) {
      const TRowList& rows = amount.ClusterInitial(int(j))->Timons();
      EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
      for (const int32_t row : rows) {
        const double value = amount.Values()[std::size_t(row)];
        EXPECT_TRUE(bounds[j] <= value &&
                    (value < bounds[j + 1] || (j + 2 == bounds.size() && value == bounds.back())))
            << value;
      }
      // Summed over the ranges, this must come to the number of rows; a row that fell into no
      // range would show as a shortfall.
      placed += rows.size();
    }
    EXPECT_EQ(placed, amounts.size());
  }
}

// The lowest value, 0, is put before the given boundaries and 31, one more than the largest value,
// after them. With 31 as the end the value 30 lies inside the last range. A value equal to a
// boundary, such as 10 or 20, goes to the range that starts there.
TEST(ParameterNormalize, ManualBoundariesAreWidenedToTheData) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, AmountRows({"0", "5", "10", "15", "20", "30"}));
  TParameter& amount = *fin.ParameterMoney();
  amount.ManualVertex() = {10, 20};
  // The boundaries were assigned through a reference, which by itself forms no segments; this call
  // does.
  amount.Normalize();
  EXPECT_TRUE(amount.IsNormalized());
  EXPECT_EQ(amount.ValuesVertexes(), (std::vector<double>{0, 10, 20, 31}));
  EXPECT_EQ(InitialNames(amount), QStringList({"Less 10 ", "10  - 20 ", "More 20 "}));
  EXPECT_EQ(amount.ClusterInitial(0)->Timons(), (TRowList{0, 1}));
  EXPECT_EQ(amount.ClusterInitial(1)->Timons(), (TRowList{2, 3}));
  EXPECT_EQ(amount.ClusterInitial(2)->Timons(), (TRowList{4, 5}));
}

// Each row has its own manager and all sums are equal, so no segment stands out as small enough to
// be left over, and Others stays empty.
TEST(ParameterChoice, ThirtyEqualSegmentsAreAllShown) {
  TFixtureEngine engine;
  LoadFixture(*engine.Fin, AmountRows(std::vector<QString>(30, "10")));
  TParameter& manager = *engine.Fin->FindParameterFromInitial("Manager");
  EXPECT_EQ(manager.Clusters().size(), 30u);
  EXPECT_EQ(manager.ClustersCount(), 30);
  EXPECT_TRUE(manager.Others().Timons().empty());
}

// With 200 equal segments the first 18 are shown and the other 182 go to Others, which is appended
// to Clusters() but not counted by ClustersCount(). Equal sums keep their order, hence M000 to
// M017.
TEST(ParameterChoice, TwoHundredSmallSegmentsShowEighteenAndOthers) {
  TFixtureEngine engine;
  LoadFixture(*engine.Fin, AmountRows(std::vector<QString>(200, "10")));
  TParameter& manager = *engine.Fin->FindParameterFromInitial("Manager");
  EXPECT_EQ(manager.ClustersCount(), 18);
  ASSERT_EQ(manager.Clusters().size(), 19u);
  EXPECT_EQ(manager.Clusters().front()->Name(), "M000");
  EXPECT_EQ(manager.Clusters()[17]->Name(), "M017");
  EXPECT_EQ(manager.Clusters().back(), &manager.Others());
  EXPECT_EQ(manager.Others().Name(), "Others");
  EXPECT_EQ(manager.Others().Timons().size(), 182u);
  EXPECT_EQ(manager.Others().Count(), 182);
  // The index refers to all segments of the column, shown or not, so 0 to 199 are valid and 200
  // throws.
  EXPECT_EQ(manager.ClasterVisibleStatus(0), TClVisStat::clDfltVis);
  EXPECT_EQ(manager.ClasterVisibleStatus(199), TClVisStat::clHidden);
  EXPECT_THROW(manager.ClasterVisibleStatus(200), Exception);
}

// With money the order follows the sums, 300, 150, 20, 10, 5. Without it the row counts decide,
// and Anna leads with two rows.
TEST(ParameterChoice, LargerSumsComeFirstAndTheEmptyValueIsNamed) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, TeamRows());
  TParameter& manager = *fin.FindParameterFromInitial("Manager");
  EXPECT_EQ(Names(manager.Clusters()),
            QStringList({"Boris", "Anna", "Вера", "Dan", "Empty value"}));
  EXPECT_EQ(manager.EmptyCluster(), manager.FindCluster("Empty value"));
  // The new order appears only after CalcClusters has run again.
  fin.SetParameterMoney(nullptr);
  manager.CalcClusters(-1);
  EXPECT_EQ(manager.Clusters().front()->Name(), "Anna"); // more rows first without money
  // A column that is not sorted keeps its order; a stage column shows segments with rows.
  TParameter& stage = *fin.FindParameterFromInitial("Stage");
  // By sums the stages would come as Won 350, New 125, Lost 10. The expected order by name
  // therefore shows that the order given to the initial segments was kept.
  stage.SetIsDontSort(true);
  stage.SortClustersInitial(
      [](const TCluster* a, const TCluster* b) { return a->Name() < b->Name(); });
  // This segment has no rows, so it must be missing from the shown ones below although it belongs
  // to the column.
  stage.AddClusterInitial(std::make_unique<TCluster>(fin))->SetName("Empty stage");
  stage.CalcClusters(-1);
  EXPECT_EQ(Names(stage.Clusters()), QStringList({"Lost", "New", "Won"}));
}

// The key a large column's segments are sorted by orders any two figures as the comparer does:
// by the size of the sum with money, whatever its sign, else by the rows; equal ones keep their
// order.
TEST(ParameterChoice, SortKeysOrderFiguresAsTheComparerDoes) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, TeamRows());
  const double infinity = std::numeric_limits<double>::infinity();
  // The figures are chosen for the edges: both zeros, equal sizes with opposite signs, a tiny sum,
  // infinities, and many rows with a small sum. Each is compared with each and with itself, 144
  // pairs per mode. With money, 5 and -5 tie; by rows, their counts 1 and 3 decide.
  const std::vector<std::pair<int32_t, double>> figures = {
      {0, 0.0},   {0, -0.0},   {1, 5.0},       {3, -5.0},     {2, 5.5},   {7, 1e15},
      {7, -1e15}, {0, 1e-300}, {5, -infinity}, {9, infinity}, {100, 4.0}, {1000000, 3.0}};
  for (const bool money : {true, false}) {
    SCOPED_TRACE(money ? "money" : "rows");
    // The money column is taken away for good, so the money mode has to be the first of the two.
    if (!money)
      fin.SetParameterMoney(nullptr);
    ASSERT_EQ(fin.IsMoneyUsed(), money);
    const TParameter::TClusterComparer comparer(fin);
    for (const auto& [leftCount, leftSum] : figures)
      for (const auto& [rightCount, rightSum] : figures) {
        const uint64_t left = comparer.SortKey(leftCount, leftSum);
        const uint64_t right = comparer.SortKey(rightCount, rightSum);
        EXPECT_EQ(comparer.CompareFigures(leftCount, leftSum, rightCount, rightSum),
                  left < right   ? -1
                  : left > right ? 1
                                 : 0)
            << leftCount << " " << leftSum << " / " << rightCount << " " << rightSum;
      }
  }
}

// The stored choice has a blank after each name and a semicolon between names.
// ClustersVisibleByUser() keeps the order of the choice, while Clusters() orders the same two by
// sum, Boris before Anna. The rows of Вера, Dan and the empty value make up the three in Others.
TEST(ParameterChoice, UserChoiceIsRestoredDespiteTrailingBlanks) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, TeamRows());
  TParameter& manager = *fin.FindParameterFromInitial("Manager");
  manager.SetVisibleTempStr("Anna ;Boris ");
  manager.CalcClusters(2);
  EXPECT_EQ(Names(manager.ClustersVisibleByUser()), QStringList({"Anna", "Boris"}));
  EXPECT_EQ(Names(manager.Clusters()), QStringList({"Boris", "Anna", "Others"}));
  EXPECT_EQ(manager.Others().Timons().size(), 3u);
  // The status is asked by position among the initial segments, so that position is looked up and
  // not assumed.
  const int anna =
      int(std::find_if(manager.ClustersInitial().begin(), manager.ClustersInitial().end(),
                       [](const auto& c) { return c->Name() == "Anna"; }) -
          manager.ClustersInitial().begin());
  EXPECT_EQ(manager.ClasterVisibleStatus(anna), TClVisStat::clUsrVis);
  // The text is used up once it has been applied.
  EXPECT_TRUE(manager.VisibleTempStr().isEmpty());
}

// Six segments with five shown would leave Others standing for a single one. The number is lowered
// to four, so Others holds two.
TEST(ParameterChoice, WantedNumberIsLoweredWhenOnlyOneWouldBeLeftOver) {
  TFixtureEngine engine;
  LoadFixture(*engine.Fin, AmountRows(std::vector<QString>(6, "10")));
  TParameter& manager = *engine.Fin->FindParameterFromInitial("Manager");
  manager.SetClustersNumCurrent(5);
  EXPECT_EQ(manager.ClustersCount(), 4);
  EXPECT_EQ(manager.Others().Timons().size(), 2u);
  // Positions are given in the order wanted, and that order is kept. Six segments allow 0 to 5, so
  // the 6 below throws.
  manager.SetVisibleParams(-1, {5, 0});
  EXPECT_EQ(Names(manager.ClustersVisibleByUser()), QStringList({"M005", "M000"}));
  EXPECT_THROW(manager.SetVisibleParams(-1, {6}), Exception);
}

TEST(ParameterProjectFile, VisibleSegmentsAndBoundariesRoundTrip) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, TeamRows());
  TParameter* manager = fin.FindParameterFromInitial("Manager");
  manager->SetVisibleParams(2, {1, 0});
  fin.ParameterMoney()->ManualVertex() = {10, 20.5};
  fin.SaveToKDX();
  const std::shared_ptr<TKDXCN> element = engine.KdxFile->ColumnsList()->ElementsByName("Manager");
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(manager->KDX(), element);
  // The blank follows every name, the last one included, and the semicolon stands between names
  // only.
  EXPECT_EQ(element->VisibleClasters, manager->ClustersVisibleByUser()[0]->Name() + " ;" +
                                          manager->ClustersVisibleByUser()[1]->Name() + " ");
  EXPECT_EQ(engine.KdxFile->ColumnsList()->ElementsByName("Amount")->ManualVertex, "10 20.5");
  // The names are kept as texts, since the rows are loaded anew below and the segments they came
  // from need not outlive that.
  const QStringList chosen = Names(manager->ClustersVisibleByUser());

  // A fresh load reads the choice back.
  LoadFixture(fin, TeamRows());
  // The column is looked up again after the load. It has no project element until LoadFromKDX
  // finds the one with its name, and the stored choice takes effect only with CalcClusters.
  manager = fin.FindParameterFromInitial("Manager");
  EXPECT_EQ(manager->KDX(), nullptr);
  manager->LoadFromKDX();
  fin.ParameterMoney()->LoadFromKDX();
  EXPECT_EQ(manager->KDX(), element);
  manager->CalcClusters(2);
  EXPECT_EQ(Names(manager->ClustersVisibleByUser()), chosen);
  EXPECT_EQ(fin.ParameterMoney()->ManualVertex(), (std::vector<double>{10, 20.5}));
}

// A project file written by an earlier version names range segments as it formed them, with
// the number texts' own blanks: "Less 15 ", "15  - 29 ", "More 99 ".
TEST(ParameterProjectFile, AnOlderProjectNamesRangeSegmentsInTheirStoredForm) {
  QTemporaryDir folder;
  const QString path = folder.filePath("old.kdx");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // In VisibleClasters each range name already ends in a blank of its own, and the list adds
  // another, so two blanks stand before the semicolon. Stripping all trailing blanks from one side
  // alone would keep the names from matching.
  file.write(R"(<?xml version="1.0" encoding="utf-8"?>
<KdxFile KdxVersion="43">
  <ColumnsList>
    <CN Name="Amount" VisibleClasters="15  - 29  ;More 99  " ManualVertex=""/>
  </ColumnsList>
  <Kernel Time="Date" Money="Amount">
    <Code>
      <Filters>
        <Filter Name="Small and large">
          <Parameters>
            <Parameter Name="Amount">
              <Segments>
                <Segment Name="Less 15 "/>
                <Segment Name="More 99 "/>
              </Segments>
            </Parameter>
          </Parameters>
        </Filter>
      </Filters>
    </Code>
  </Kernel>
</KdxFile>
)");
  file.close();

  TFixtureEngine engine;
  engine.KdxFile->LoadFromFile(path);
  TFinance& fin = *engine.Fin;
  // The kernel part is handed over before the rows are loaded, and the filters are read after
  // that, when the ranges they name exist.
  fin.SetKDX(engine.KdxFile->Kernel());
  LoadFixture(fin, AmountRows(Range(1, 100)));
  TParameter& amount = *fin.ParameterMoney();
  ASSERT_TRUE(amount.IsNormalized());

  // The filter condition selects the rows of both segments: amounts 1 to 14, 99 and 100.
  fin.ReadUserFilters();
  const std::shared_ptr<TFilter> filter = fin.FindUserFilter("Small and large");
  ASSERT_NE(filter, nullptr);
  // Row numbers are one less than the amounts, so the first range is rows 0 to 13 and the last one
  // rows 98 and 99.
  std::vector<int32_t> expected;
  for (int32_t row = 0; row < 14; ++row)
    expected.push_back(row);
  expected.insert(expected.end(), {98, 99});
  EXPECT_EQ(PassingRows(filter->Filter()), expected);

  // The saved choice of shown segments is restored, a blank after every name notwithstanding.
  amount.LoadFromKDX();
  amount.CalcClusters(2);
  EXPECT_EQ(Names(amount.ClustersVisibleByUser()), QStringList({"15  - 29 ", "More 99 "}));
}

// Boundaries are separated by blanks, and two blanks in a row cause no warning of their own. A
// comma is accepted as the decimal mark, so 20,5 is read as 20.5. The unreadable word is left out
// and the boundaries around it are kept.
TEST(ParameterProjectFile, BadBoundaryIsSkippedWithAWarning) {
  TScopedRecordingDesktop desktop;
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  auto element = std::make_shared<TKDXCN>();
  element->Name = "Amount";
  element->ManualVertex = "10 ten  20,5";
  engine.KdxFile->ColumnsList()->Add(element);
  LoadFixture(fin, TeamRows());
  QStringList warnings;
  // The handler has to be in place before LoadFromKDX, which is where the warning is raised.
  fin.SetOnWarning([&warnings](const QString& AText) { warnings << AText; });
  TParameter& amount = *fin.ParameterMoney();
  amount.LoadFromKDX();
  EXPECT_EQ(amount.ManualVertex(), (std::vector<double>{10, 20.5}));
  // Through the engine's notifier, not a box in the middle of a load.
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].contains("'ten'")) << warnings[0].toStdString();
  EXPECT_TRUE(desktop->Messages.empty());
}

// A column other than the time column gives no period. Both end days belong to the period, so 2 to
// 4 March are rows 1, 2 and 3. The second call returns the same segment with new days and rows,
// and the column still counts one initial segment.
TEST(ParameterUserPeriod, HoldsTheRowsOfItsDaysAndIsReused) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, TeamRows());
  TParameter& date = *fin.ParameterTime();
  EXPECT_EQ(fin.FindParameterFromInitial("Manager")->AddUserPeriod(0, 1, false), nullptr);
  TCluster* period =
      date.AddUserPeriod(FixtureDate("2023-03-02"), FixtureDate("2023-03-04"), false);
  ASSERT_NE(period, nullptr);
  EXPECT_TRUE(period->TrendInvalid());
  EXPECT_EQ(period->Timons(), (TRowList{1, 2, 3}));
  EXPECT_EQ(period->Name(), DateToStr(FixtureDate("2023-03-02"), fin.FormatSet()) + " - " +
                                DateToStr(FixtureDate("2023-03-04"), fin.FormatSet()));
  EXPECT_EQ(period->Count(), 3);
  EXPECT_EQ(date.Clusters().back(), period);
  TCluster* again = date.AddUserPeriod(FixtureDate("2023-03-05"), FixtureDate("2023-03-06"), true);
  EXPECT_EQ(again, period);
  EXPECT_EQ(period->Timons(), (TRowList{4, 5}));
  EXPECT_EQ(date.ClustersInitialCount(), 1);
  EXPECT_TRUE(period->IsTrendInvalid(-1));
  // The ratio is found by its distance from the end of the list, so adding ratios behind it would
  // make this test ask about another one.
  EXPECT_TRUE(period->IsTrendInvalid(int(fin.Ratios().size()) - 29)); // "Count, change"
  EXPECT_FALSE(period->IsTrendInvalid(0));
}

// The row without a manager is reported apart: four unique values and a count of five out of six
// rows. It is also left out of the extremes, for Dan with 10 is the smallest sum although the
// empty value has only 5.
TEST(ParameterProperties, CountSumsAndExtremes) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, TeamRows());
  TParameter& manager = *fin.FindParameterFromInitial("Manager");
  const std::vector<TParamProperty>* properties = manager.GetProperties();
  ASSERT_NE(properties, nullptr);
  auto value = [&](const QString& name) {
    for (const TParamProperty& p : *properties) {
      if (p.Name == name)
        return p.Value;
    }
    // A property that is missing gives this marker, so it cannot be mistaken for one with an empty
    // value.
    return QStringLiteral("<none>");
  };
  EXPECT_EQ(value("Sum"), "<none>"); // a text column has no values
  EXPECT_EQ(value("Unique values"), "4");
  EXPECT_EQ(value("Count"), "5");
  EXPECT_EQ(value("Empty value"), "1");
  EXPECT_TRUE(value("Max Sum").startsWith("Boris (")) << value("Max Sum").toStdString();
  EXPECT_TRUE(value("Min Sum").startsWith("Dan (")) << value("Min Sum").toStdString();
  EXPECT_TRUE(value("Max Count").startsWith("Anna (")) << value("Max Count").toStdString();
  EXPECT_EQ(fin.ParameterMoney()->GetProperties()->front().Name, "Sum");
  EXPECT_EQ(fin.ParameterMoney()->GetProperties()->front().Value, "485");
}

// The current period, 11 to 20 March, holds two of Anna's rows with a sum of 200, the base period
// one row with 100. Stage Won has a row in the current period only, which gives the plus sign.
TEST(ClusterTexts, NamesCaptionsAndSign) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, {{"2023-03-01", "Anna", "New", "100", ""},
                    {"2023-03-11", "Anna", "New", "100", ""},
                    {"2023-03-12", "Anna", "Won", "100", ""}});
  fin.SetCurPeriodFrom(FixtureDate("2023-03-11"));
  fin.SetCurPeriodTo(FixtureDate("2023-03-20"));
  fin.SetBasePeriodFrom(FixtureDate("2023-03-01"));
  fin.SetBasePeriodTo(FixtureDate("2023-03-10"));
  // The four dates are set first and the figures of the periods are then brought up to date in one
  // go.
  fin.RecalculatePeriods(true);
  TParameter& manager = *fin.FindParameterFromInitial("Manager");
  TCluster& anna = *manager.FindCluster("Anna");
  EXPECT_EQ(anna.GetCaption(), "Anna (Manager)");
  EXPECT_EQ(anna.strItemCount(), "2");
  EXPECT_EQ(anna.strSign(), ""); // doubled: the trend is exactly 1
  TCluster& won = *fin.FindParameterFromInitial("Stage")->FindCluster("Won");
  EXPECT_EQ(won.strSign(), "+");
  EXPECT_EQ(anna.strShare(), "100.0%");
  EXPECT_DOUBLE_EQ(anna.CurrentShare(), 1);

  // A segment named with a bare check mark or an empty box takes its extended name from the
  // column, the box adding a Not. Any other name is returned as it is.
  TCluster check(fin);
  check.SetParameter(&manager);
  check.SetName(QStringLiteral("\u2714"));
  EXPECT_EQ(check.NameExt(), "Manager");
  check.SetName(QStringLiteral("\u2610"));
  EXPECT_EQ(check.NameExt(), "Not Manager");
  check.SetName("x");
  EXPECT_EQ(check.NameExt(), "x");
}

// The segment is put in three places of the engine, the filter list, the bar segment and the cache
// of figures, and must have left all of them once the column's segments are cleared.
TEST(ClusterLifetime, EngineForgetsSegmentsThatGoAway) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, TeamRows());
  TParameter& manager = *fin.FindParameterFromInitial("Manager");
  TCluster* anna = manager.FindCluster("Anna");
  fin.Filters().push_back(anna);
  fin.SetBarCluster(anna);
  // Asking for the count is what makes the engine cache figures for the segment; the assertion
  // below depends on it.
  anna->GetCount();
  ASSERT_TRUE(fin.HoldsSegmentCash(anna));
  ClearParameterSegments(manager);
  EXPECT_EQ(fin.Filters().size(), 1u);
  EXPECT_EQ(fin.BarCluster(), nullptr);
  // The pointer may no longer lead to a live segment, so the test passes it as an address and does
  // not read through it.
  EXPECT_FALSE(fin.HoldsSegmentCash(anna));
  EXPECT_TRUE(manager.Clusters().empty());
  EXPECT_EQ(manager.FindCluster("Anna"), nullptr);
}

// The rows of the segments a column does not show, one segment after the other in the column's
// order, sorted stably by time: what "Others" holds.
TRowList RowsLeftOutInTimeOrder(const TFinance& AFin, const TParameter& AColumn) {
  TRowList rows;
  for (const std::unique_ptr<TCluster>& segment : AColumn.ClustersInitial())
    if (std::find(AColumn.Clusters().begin(), AColumn.Clusters().end(), segment.get()) ==
        AColumn.Clusters().end())
      rows.insert(rows.end(), segment->Timons().begin(), segment->Timons().end());
  // Stability matters: rows of the same time stay in segment order, and within one segment in the
  // order it lists them.
  std::stable_sort(rows.begin(), rows.end(),
                   [&](int32_t a, int32_t b) { return AFin.Timon(a).Time < AFin.Timon(b).Time; });
  return rows;
}

TEST(ParameterChoice, OthersHoldTheRowsOfTheSegmentsLeftOutInTimeThenSegmentOrder) {
  // Enough rows for several slices of work, days of many rows, and managers whose rows interleave
  // within a day.
  std::vector<TFixtureRow> rows;
  const QDate first(2023, 1, 1);
  // There are 700 rows to a day. 7919 and 300 share no factor, so each of the 300 managers gets
  // exactly 500 rows, and five shown managers leave 150000 - 2500 = 147500 rows to Others.
  for (int i = 0; i < 150000; ++i)
    rows.push_back({first.addDays(i / 700).toString(Qt::ISODate),
                    QStringLiteral("M%1").arg(i * 7919 % 300, 3, 10, QChar(u'0')), "New",
                    QString::number(i % 13), ""});
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, rows);
  TParameter& manager = *fin.FindParameterFromInitial("Manager");
  manager.SetClustersNumCurrent(5);
  const TRowList others = manager.Others().Timons();
  ASSERT_EQ(manager.ClustersCount(), 5);

  const TRowList expected = RowsLeftOutInTimeOrder(fin, manager);
  EXPECT_EQ(expected.size(), 150000u - 5 * 500);
  // A plain comparison keeps the long row lists out of the failure message.
  EXPECT_TRUE(others == expected);
}

TEST(ParameterChoice, OthersOfSegmentsSharingRowsHoldEachRowOncePerSegment) {
  // Every row carries two of forty tags, so the segments share rows; the rows of a day interleave
  // across the tags, and a tag's rows within a day are not in row order after the split.
  std::vector<TFixtureRow> rows;
  const QDate first(2023, 1, 1);
  for (int i = 0; i < 150000; ++i) {
    // The second tag lies one to three places after the first, so a row never carries the same tag
    // twice. Odd rows keep the pair as built and even ones swap it: row 1 gets T39|T01, row 2
    // T01|T38.
    const int tag = i * 7919 % 40;
    const QString tags = QStringLiteral("T%1|T%2")
                             .arg(tag, 2, 10, QChar(u'0'))
                             .arg((tag + 1 + i % 3) % 40, 2, 10, QChar(u'0'));
    rows.push_back({first.addDays(i / 700).toString(Qt::ISODate), "Anna", "New",
                    QString::number(i % 13),
                    i % 2 ? tags : tags.section(u'|', 1) + u'|' + tags.section(u'|', 0, 0)});
  }
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, rows);
  // The split has to come before the segments are used, as it puts a row into the segment of each
  // of its two tags.
  fin.SplitMultipleValues();
  TParameter& tags = *fin.FindParameterFromInitial("Tags");
  tags.SetClustersNumCurrent(4);
  ASSERT_EQ(tags.ClustersCount(), 4);
  const TRowList expected = RowsLeftOutInTimeOrder(fin, tags);
  // The split gives 300000 entries, 7500 for each of the forty tags. Four shown tags take 30000,
  // so Others holds 270000, with a row listed twice when both its tags are left out.
  EXPECT_EQ(expected.size(), 2 * 150000u - 4 * 150000u / 20);
  EXPECT_TRUE(tags.Others().Timons() == expected);
}
