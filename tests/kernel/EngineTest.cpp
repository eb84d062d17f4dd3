/*
 * Checks an engine from creation to destruction: its defaults, date bounds, lookups, clearing and
 * reloading, links to other engines, bars, the database summary and the filter. Many tests load
 * the same five sales rows into a fixture engine, which comes with a project file and a view,
 * while a bare TFinance shows what happens without them. Engines stand in a global list,
 * Finances(), and point to each other through sub-project links, so some tests look at what
 * remains after one of them is destroyed.
 */
#include "EngineFixture.h"
#include "KDXKdxFile.h"
#include "KernelFin.h"
#include "ovClock.h"
#include "ovDateUtils.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Five rows with a sum of 1000. Anna and anna differ only in case and make two segments, tags hold
// several values or none, and one name is Cyrillic; expected numbers below rest on these details.
std::vector<TFixtureRow> SalesRows() {
  return {
      {"2023-03-01", "Anna", "New", "100", "a|b"}, {"2023-03-05", "Boris", "Won", "250", "b"},
      {"2023-03-10", "anna", "New", "50", "a"},    {"2023-03-20", "Anna", "Lost", "400", ""},
      {"2023-03-31", "Вера", "Won", "200", "c|a"},
  };
}

} // namespace

TEST(EngineCreate, StartsEmptyWithItsDefaults) {
  TFinance fin;
  // -1 stands for no position yet, as 0 would be a valid one.
  EXPECT_EQ(fin.MoneyIndex(), -1);
  EXPECT_EQ(fin.HeaderData().HeaderTop, -1);
  EXPECT_EQ(fin.DataBottomAuto(), -1);
  // The filter list does not start empty: its one entry is the whole data.
  ASSERT_EQ(fin.Filters().size(), 1u);
  EXPECT_EQ(fin.Filters()[0], &fin.All());
  EXPECT_EQ(fin.All().Name(), "Total");
  EXPECT_TRUE(fin.IsBarsShare());
  EXPECT_EQ(fin.BarsRatio(), TBarsRatio::brCount);
  EXPECT_EQ(fin.Cols(), 0);
  EXPECT_EQ(fin.Rows(), 0);
  EXPECT_FALSE(fin.IsTimeUsed());
  EXPECT_FALSE(fin.IsMoneyUsed());
  EXPECT_FALSE(fin.IsComparePeriods());
  EXPECT_FALSE(fin.Connection().IsOpen());
  EXPECT_EQ(fin.DateTimeMin(), 0);
  EXPECT_EQ(fin.DateTimeMax(), 0);
  EXPECT_EQ(fin.RatioDefault(), nullptr);
  EXPECT_EQ(fin.MarkTypes, TMarkTypes({TMarkType::mtGood, TMarkType::mtBad}));
  EXPECT_EQ(fin.ReliabilityTypes, TReliabilityTypes({TReliabilityType::rlHigh}));
  EXPECT_EQ(fin.PriorityTypes,
            TPriorityTypes({TPriorityType::ptUrgent, TPriorityType::ptRecommended}));
  EXPECT_EQ(fin.PeriodCurrent().Name(), "Current period");
  EXPECT_EQ(fin.PeriodBase().Name(), "Base period");
  // Construction alone puts the engine on the global list.
  EXPECT_NE(std::find(Finances().begin(), Finances().end(), &fin), Finances().end());
}

TEST(EngineCreate, ComparisonOfPeriodsLivesInTheProjectFile) {
  TFixtureEngine engine;
  TFinance bare;
  // Without a project file the setter has nowhere to keep the choice, so it reads back as false
  // and raises nothing.
  bare.SetIsComparePeriods(true);
  EXPECT_FALSE(bare.IsComparePeriods());
  engine.Fin->SetIsComparePeriods(true);
  EXPECT_TRUE(engine.Fin->IsComparePeriods());
  EXPECT_TRUE(engine.KdxFile->Project()->IsCompare);
}

TEST(EngineDateBounds, AreKeptWithinTheAcceptedYears) {
  // The upper bound moves with the clock, so the clock is fixed in June 2026: the last accepted
  // maximum is then the end of the next year, 31 December 2027.
  TClockGuard clock(EncodeDateTime(2026, 6, 1, 12, 0, 0, 0));
  // Each setter limits one side only: a minimum in 2030 and a maximum in 1900 are both kept. A
  // refused value leaves the old one in place.
  struct TCase {
    bool Max;
    TDateTime Value;
    bool Stored;
  } cases[] = {
      {false, EncodeDate(1974, 12, 31), false}, {false, EncodeDate(1975, 1, 1), true},
      {false, EncodeDate(2030, 5, 5), true},    {true, EncodeDate(2027, 12, 31), true},
      {true, EncodeDate(2028, 1, 1), false},    {true, EncodeDate(1900, 1, 1), true},
  };
  for (const TCase& c : cases) {
    TFinance fin;
    const TDateTime old = EncodeDate(2000, 1, 1);
    if (c.Max) {
      fin.SetDateTimeMax(old);
      fin.SetDateTimeMax(c.Value);
      EXPECT_EQ(fin.DateTimeMax(), c.Stored ? c.Value : old) << c.Value;
    } else {
      fin.SetDateTimeMin(old);
      fin.SetDateTimeMin(c.Value);
      EXPECT_EQ(fin.DateTimeMin(), c.Stored ? c.Value : old) << c.Value;
    }
  }
}

TEST(EngineRatioDefault, FollowsTheChoiceTheMoneyColumnAndTheCount) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, SalesRows());
  EXPECT_EQ(fin.RatioDefault(), fin.RatioSum());
  // Without a money column there is nothing to sum, so the default falls back to the count.
  fin.SetParameterMoney(nullptr);
  EXPECT_EQ(fin.RatioDefault(), fin.RatioCount());

  auto chosen = std::make_shared<TRatio>(&fin);
  chosen->SetIsUserRatio(true);
  fin.Ratios().insert(fin.Ratios().begin(), chosen);
  fin.SetRatioDefault(chosen);
  EXPECT_EQ(fin.RatioDefault(), chosen.get());
  // The test lets go of its own reference first, so Clear really frees the ratio and the default
  // must not keep pointing to it. The money column is still unset, hence the count and not the
  // sum.
  chosen.reset();
  fin.Clear(false); // frees the user ratio
  EXPECT_EQ(fin.RatioDefault(), fin.RatioCount());
}

TEST(EngineLookups, NamesAreExactButIndexesIgnoreCase) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, SalesRows());
  TParameter* manager = fin.FindParameterFromInitial("Manager");
  ASSERT_NE(manager, nullptr);
  struct TCase {
    QString Name;
    bool Exact;
    int Index;
  } cases[] = {
      {"Manager", true, 1}, {"manager", false, 1},  {"MANAGER", false, 1},
      {"Amount", true, 3},  {"Unknown", false, -1}, {"", false, -1},
  };
  // Manager is the second column, index 1 in whatever case, while the exact lookups refuse
  // manager. An empty or unknown name gives null or -1.
  for (const TCase& c : cases) {
    EXPECT_EQ(fin.FindParameterFromInitial(c.Name) != nullptr, c.Exact) << c.Name.toStdString();
    EXPECT_EQ(fin.FindParameterFromAll(c.Name) != nullptr, c.Exact) << c.Name.toStdString();
    EXPECT_EQ(IndexOfParameter(fin.Parameters(), c.Name), c.Index) << c.Name.toStdString();
    EXPECT_EQ(IndexOfParameter(fin.ParametersInitial(), c.Name), c.Index);
  }

  // Segment names: ignoring case (Cyrillic too), a leading arrow and its blank skipped.
  EXPECT_EQ(manager->FindCluster("ANNA")->Name(), "Anna");
  // Both Anna and anna are segments here, and the search gives the capitalised one.
  EXPECT_EQ(manager->FindCluster("▲ anna")->Name(), "Anna");
  EXPECT_EQ(manager->FindCluster("ВЕРА")->Name(), "Вера");
  EXPECT_EQ(manager->FindCluster("Nobody"), nullptr);
  EXPECT_EQ(manager->FindCluster(""), nullptr);

  auto filter = std::make_shared<TFilter>(QStringLiteral("Фильтр"));
  fin.UserFilters().push_back(filter);
  EXPECT_EQ(IndexOfFilter(fin.UserFilters(), "фильтр"), 0);
  EXPECT_EQ(IndexOfFilter(fin.UserFilters(), "other"), -1);
}

TEST(EngineLookups, RenamedSegmentIsFoundByItsNewName) {
  TFixtureEngine engine;
  LoadFixture(*engine.Fin, SalesRows());
  TParameter* stage = engine.Fin->FindParameterFromInitial("Stage");
  // The lookup has to follow a rename at once: the old name finds nothing and the new one gives
  // the same object.
  TCluster* won = stage->FindCluster("won");
  won->SetName("Closed");
  EXPECT_EQ(stage->FindCluster("won"), nullptr);
  EXPECT_EQ(stage->FindCluster("closed"), won);
}

TEST(EngineClear, KeepsColumnsAndStandardRatiosOrDropsEverything) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, SalesRows());
  auto user = std::make_shared<TRatio>(&fin);
  user->SetIsUserRatio(true);
  fin.Ratios().insert(fin.Ratios().begin(), user);
  fin.UserFilters().push_back(std::make_shared<TFilter>(QStringLiteral("f")));
  fin.Filters().push_back(fin.FindParameterFromInitial("Manager")->ClusterInitial(0));
  // A weak pointer shows whether the ratio was freed without keeping it alive; the strong one is
  // dropped before Clear for the same reason.
  std::weak_ptr<TRatio> watched = user;
  user.reset();

  fin.Clear(false);
  EXPECT_TRUE(watched.expired());
  // The user ratio goes and the 30 standard ones stay. The five columns stay too, but without
  // their segments, dates and amounts.
  EXPECT_EQ(fin.Ratios().size(), 30u);
  EXPECT_TRUE(fin.UserFilters().empty());
  EXPECT_EQ(fin.Filters().size(), 1u);
  EXPECT_TRUE(fin.Timons().empty());
  EXPECT_TRUE(fin.All().Timons().empty());
  EXPECT_EQ(fin.ParametersInitial().size(), 5u);
  TParameter* manager = fin.FindParameterFromInitial("Manager");
  EXPECT_EQ(manager->ClustersInitialCount(), 0);
  EXPECT_TRUE(manager->Clusters().empty());
  EXPECT_TRUE(fin.FindParameterFromInitial("Date")->DateTimes().empty());
  EXPECT_TRUE(fin.FindParameterFromInitial("Amount")->Values().empty());
  // The heading plus five data rows: Clear(false) keeps the source table although the rows read
  // from it are gone.
  EXPECT_EQ(fin.InitialData().RowCount(), 6);

  fin.Clear(true);
  EXPECT_TRUE(fin.ParametersInitial().empty());
  EXPECT_TRUE(fin.Parameters().empty());
  EXPECT_EQ(fin.ParameterTime(), nullptr);
  EXPECT_EQ(fin.ParameterMoney(), nullptr);
  EXPECT_EQ(fin.InitialData().RowCount(), 0);
  EXPECT_EQ(fin.Cols(), 0);
  EXPECT_EQ(fin.Rows(), 0);
  EXPECT_EQ(fin.Ratios().size(), 30u);
}

TEST(EngineClear, ReloadsIntoTheSameEngine) {
  TFixtureEngine engine;
  LoadFixture(*engine.Fin, SalesRows());
  // A second load must replace, not add: 5 rows and 30 hidden ratios, where adding would give 10
  // and 60.
  LoadFixture(*engine.Fin, SalesRows());
  EXPECT_EQ(engine.Fin->Timons().size(), 5u);
  EXPECT_EQ(engine.Fin->RatiosHidden().size(), 30u);
  EXPECT_EQ(engine.Fin->All().GetCount(), 5);
}

TEST(EngineSubProjects, DestroyingAnEngineEmptiesTheLinksOfItsUsers) {
  TFixtureEngine user;
  LoadFixture(*user.Fin, SalesRows());
  auto sub = std::make_unique<TFinance>();
  sub->SetProjectName("Sub");
  sub->CreateStandardRatios();

  auto linked = std::make_shared<TRatio>(user.Fin.get());
  linked->SetIsUserRatio(true);
  // The standard ratios have to be created first, or there would be no Count to link to.
  linked->SetSubFinRatio(sub->FindRatio("Count"));
  user.Fin->Ratios().insert(user.Fin->Ratios().begin(), linked);
  user.Fin->LinkSubFin(*sub);
  // Linking the same engine again changes nothing: each side keeps a single entry.
  user.Fin->LinkSubFin(*sub);
  ASSERT_EQ(user.Fin->SubFins().size(), 1u);
  ASSERT_EQ(sub->UsedInFins().size(), 1u);
  ASSERT_NE(linked->SubFinRatio(), nullptr);

  // Kept only as an address to look for in the global list; it is not dereferenced after the
  // reset.
  const TFinance* gone = sub.get();
  sub.reset();
  EXPECT_EQ(linked->SubFinRatio(), nullptr);
  EXPECT_TRUE(user.Fin->SubFins().empty());
  EXPECT_EQ(std::find(Finances().begin(), Finances().end(), gone), Finances().end());
  TCluster* anna = user.Fin->FindParameterFromInitial("Manager")->FindCluster("Anna");
  EXPECT_EQ(anna->GetSubCluster(*linked), nullptr);
}

TEST(EngineSubProjects, DestroyingAUserUnlinksItFromItsSources) {
  TFinance sub;
  sub.CreateStandardRatios();
  {
    // The inner block ends the user while its source lives on, so the source has to forget it.
    TFinance user;
    user.LinkSubFin(sub);
    EXPECT_EQ(sub.UsedInFins().size(), 1u);
  }
  EXPECT_TRUE(sub.UsedInFins().empty());
}

TEST(EngineSubProjects, SegmentOfTheSubProjectIsFoundByColumnAndName) {
  TFixtureEngine user;
  TFixtureEngine sub;
  LoadFixture(*user.Fin, SalesRows());
  LoadFixture(*sub.Fin, SalesRows());
  auto linked = std::make_shared<TRatio>(user.Fin.get());
  // The ratio tells which engine to look in; the counterpart is then found by the column Manager
  // and the name Anna.
  linked->SetSubFinRatio(sub.Fin->FindRatio("Sum"));
  TCluster* anna = user.Fin->FindParameterFromInitial("Manager")->FindCluster("Anna");
  TCluster* found = anna->GetSubCluster(*linked);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(&found->Fin(), sub.Fin.get());
  EXPECT_EQ(found->Name(), "Anna");
  // The whole matches the whole; a ratio of the engine itself has no counterpart.
  EXPECT_EQ(user.Fin->All().GetSubCluster(*linked), &sub.Fin->All());
  linked->SetSubFinRatio(user.Fin->FindRatio("Sum"));
  EXPECT_EQ(user.Fin->All().GetSubCluster(*linked), nullptr);
  EXPECT_EQ(anna->GetSubCluster(*linked), nullptr);
}

TEST(EngineBars, OnlyTheBarSegmentsRowsAreFlagged) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, SalesRows());
  TCluster* anna = fin.FindParameterFromInitial("Manager")->FindCluster("Anna");
  TCluster* won = fin.FindParameterFromInitial("Stage")->FindCluster("Won");
  fin.SetBarCluster(anna);
  // Anna has rows 1 and 4 of the five; the lower-case anna in row 3 is another segment and stays
  // unflagged.
  int flagged = 0;
  for (const TTimon& timon : fin.Timons())
    flagged += timon.Bar;
  EXPECT_EQ(flagged, 2);
  QString text;
  double percent = 0;
  // CalcBar answers through text and percent and leaves the rows common to both segments in
  // ClusterTemp. Won holds Boris and Вера, so there are none.
  won->CalcBar(anna, text, fin.RatioCount(), percent);
  EXPECT_EQ(fin.BarCluster(), anna);
  EXPECT_EQ(fin.ClusterTemp().Timons().size(), 0u); // Anna has no won deal
  EXPECT_DOUBLE_EQ(percent, 0);
  TCluster* newStage = fin.FindParameterFromInitial("Stage")->FindCluster("New");
  newStage->CalcBar(anna, text, fin.RatioCount(), percent);
  EXPECT_EQ(text, "1  pc");
  EXPECT_DOUBLE_EQ(percent, 50); // one of New's two rows
}

TEST(EngineDatabase, SummaryQueryQuotesTheColumnAndBindsValues) {
  // Declared before the engine and so destroyed after it: the engine is gone by the time the
  // directory is removed.
  QTemporaryDir dir;
  TFinance fin;
  fin.SetDbConnectionString(dir.filePath("work.sdb"));
  ASSERT_TRUE(fin.Connection().IsOpen());
  // A double quote ends a quoted name unless it is doubled; the query has to take this whole text
  // as one column name.
  const QString title = QStringLiteral("Manager\"); DROP TABLE selling; --");
  fin.Connection().Exec(QStringLiteral("CREATE TABLE selling (%1 TEXT, amount REAL)")
                            .arg(QuoteSQLiteIdentifier(title)));
  fin.Connection().Exec("INSERT INTO selling VALUES ('a', 10), ('a', 30), ('b', 60)");

  TParameter column(fin);
  // The query over selling is prepared when the name is set, so the table must exist by now; the
  // same call raises at the end, in a file without it.
  column.SetName(title);
  ASSERT_NE(column.View(), nullptr);
  TSQLiteStatement& view = *column.View();
  EXPECT_EQ(view.ColumnName(0), "group_name");
  ASSERT_TRUE(view.Step());
  EXPECT_EQ(view.ColumnText(0), "a");
  // Group a has 10 + 30 = 40 in 2 rows: an average of 20, 40 percent of the sum of 100 and two
  // thirds of the 3 rows.
  EXPECT_DOUBLE_EQ(view.ColumnDouble(1), 40);
  EXPECT_EQ(view.ColumnInt64(2), 2);
  EXPECT_DOUBLE_EQ(view.ColumnDouble(3), 20);
  EXPECT_DOUBLE_EQ(view.ColumnDouble(4), 40);
  EXPECT_NEAR(view.ColumnDouble(5), 200.0 / 3, 1e-9);
  ASSERT_TRUE(view.Step());
  EXPECT_FALSE(view.Step());

  // Reopening another file closes the first one.
  fin.SetDbConnectionString(dir.filePath("other.sdb"));
  TParameter second(fin);
  EXPECT_THROW(second.SetName("Manager"), ESQLiteError); // no working table there
}

TEST(EngineDatabase, ColumnsWithoutDatabaseHaveNoSummary) {
  TFinance fin;
  TParameter column(fin);
  // Naming a column raises nothing when no database is open; it just has no summary, so callers
  // have to check View() for null.
  column.SetName("Manager");
  EXPECT_EQ(column.View(), nullptr);
}

TEST(EngineFilter, ChosenFilterIsNamedInTheViewAndLimitsTheFilteredRows) {
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, SalesRows());
  EXPECT_EQ(fin.InitialDataFiltered(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  auto filter = std::make_shared<TFilter>(QStringLiteral("Won deals"));
  // One mark per data row, counted from 0, while the filtered list counts from 1 because row 0 is
  // the heading. Marks 1 and 4 therefore give rows 2 and 5.
  filter->Filter() = {0, 1, 0, 0, 1};
  fin.UserFilters().push_back(filter);
  fin.SetFilter(filter);
  EXPECT_EQ(engine.KdxFile->View()->Filter, "Won deals");
  EXPECT_EQ(fin.InitialDataFiltered(), (std::vector<int32_t>{2, 5}));
  EXPECT_EQ(fin.All().GetCount(), 2);
  // Null takes the filter off: its name goes from the view and all five rows count again.
  fin.SetFilter(nullptr);
  EXPECT_EQ(engine.KdxFile->View()->Filter, "");
  EXPECT_EQ(fin.All().GetCount(), 5);
}

TEST(EngineFilter, HeaderGeometryIsCopied) {
  TFinance fin;
  THeaderData header;
  header.HeaderTop = 2;
  header.HeaderBottom = 3;
  header.DataBottom = 90;
  // The engine has no rows here and the numbers still come back as given, so they are not checked
  // against the data.
  fin.SetHeaderData(header);
  EXPECT_EQ(fin.HeaderData().HeaderBottom, 3);
  EXPECT_EQ(fin.HeaderData().DataBottom, 90);
}
