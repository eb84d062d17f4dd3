/*
 * Checks shared value types and helpers: the document reference with its stored text form, enum
 * sets, display texts and colours, dashboard delays, and the guard that sets a cursor for a scope.
 * Many tests walk a local table of inputs and expected results, with numbers outside an enum among
 * them. Two fixtures put process-wide state back after each test, one the message texts and the
 * other the cursor service. The delay texts also depend on the process-wide translation engine.
 */
#include "CursorService.h"
#include "TestSupport.h"
#include "ovConstants.h"
#include "ovException.h"
#include "ovTranslate.h"
#include "ovTypes.h"

#include <gtest/gtest.h>
#include <vector>

TEST(TalDoc, TypeByExtension) {
  // The extension is compared without regard to case and taken from the file name alone, so the
  // folder u.kdx does not make Sales a Kdx document. FullName keeps the given text even when the
  // type is dtUnknown.
  struct Case {
    const char* name;
    TDocType type;
  } const cases[] = {
      {"/home/u/Sales.kdx", TDocType::Kdx},        {"/home/u/Sales.KDX", TDocType::Kdx},
      {"/home/u/Sales.csv", TDocType::Csv},        {"/home/u/Sales.Csv", TDocType::Csv},
      {"/home/u/Sales.xls", TDocType::Excel},      {"/home/u/Sales.XLSX", TDocType::Excel},
      {"/home/u/Sales.xlsm", TDocType::Excel},     {"/home/u/Sales.xlsb", TDocType::Excel},
      {"/home/u/Sales.html", TDocType::dtUnknown}, {"/home/u/Sales", TDocType::dtUnknown},
      {"/home/u.kdx/Sales", TDocType::dtUnknown},  {"", TDocType::dtUnknown},
  };
  for (const Case& c : cases) {
    const TTalDoc doc(c.name);
    EXPECT_EQ(doc.DocType, c.type) << c.name;
    EXPECT_EQ(doc.FullName, c.name);
  }
}

TEST(TalDoc, DatabaseEntryTakesItsNameFromTheDataSource) {
  // FullName is cut out of the connect string: what stands between "Data Source=" and the next
  // semicolon.
  const TTalDoc ado(TDocType::DB_ADO, "Provider=X;Data Source=/data/shop.mdb;User=a", "select 1");
  EXPECT_EQ(ado.FullName, "/data/shop.mdb");
  EXPECT_EQ(ado.ConnectString, "Provider=X;Data Source=/data/shop.mdb;User=a");
  EXPECT_EQ(ado.SQL, "select 1");

  // The closing semicolon is required. Without it the name stays empty, just as when there is no
  // Data Source at all.
  EXPECT_EQ(TTalDoc(TDocType::DB_ADO, "Data Source=/data/shop.mdb", "").FullName, "");
  EXPECT_EQ(TTalDoc(TDocType::DB_ADO, "Provider=X;", "").FullName, "");

  // A DB_1C entry does not take its name from the connect string, so SetValues leaves the earlier
  // FullName in place. DisplayName instead shows the connect string up to its first semicolon.
  TTalDoc oneC(TDocType::Kdx, "/keep.kdx");
  oneC.SetValues(TDocType::DB_1C, "File=/bases/Trade;Usr=a", "extra");
  EXPECT_EQ(oneC.FullName, "/keep.kdx");
  EXPECT_EQ(oneC.DisplayName(), "File=/bases/Trade");
}

TEST(TalDoc, ToString) {
  // File types are stored as number|name, DB_ADO and DB_1C as number|connect string|SQL. The SQL
  // comes last and is not escaped, so it may contain bars. An unknown type with a path is still
  // written, with number 0, while one with an empty name gives an empty text, and so does
  // DB_MSSQL.
  struct Case {
    TTalDoc doc;
    const char* text;
  } const cases[] = {
      {TTalDoc("/home/u/Sales.kdx"), "1|/home/u/Sales.kdx"},
      {TTalDoc(TDocType::Excel, "/home/u/Book.xlsx"), "2|/home/u/Book.xlsx"},
      {TTalDoc(TDocType::Csv, "/home/u/a.csv"), "3|/home/u/a.csv"},
      {TTalDoc(TDocType::dtUnknown, "/home/u/page.html"), "0|/home/u/page.html"},
      {TTalDoc(TDocType::dtUnknown, ""), ""},
      {TTalDoc(TDocType::DB_MSSQL, "Server=s", "select 1"), ""},
      {TTalDoc(TDocType::DB_ADO, "Data Source=/d.mdb;", "select a || b from t"),
       "4|Data Source=/d.mdb;|select a || b from t"},
      {TTalDoc(TDocType::DB_1C, "File=/bases/Trade;", "Documents"),
       "5|File=/bases/Trade;|Documents"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.doc.ToString(), c.text) << c.text;
}

TEST(TalDoc, FromString) {
  // The first bar ends the type number. For types 4 and 5 the next bar ends the connect string and
  // later bars belong to the SQL; for a file the whole rest is the name, as in
  // "3|/home/u/a|b.csv". With no second bar, "4|Data Source=/d.mdb" puts the rest into FullName
  // and leaves the connect string and SQL empty. A type 5 entry gets its connect string as
  // FullName too.
  struct Case {
    const char* text;
    TDocType type;
    const char* fullName;
    const char* connectString;
    const char* sql;
  } const cases[] = {
      {"1|/home/u/Sales.kdx", TDocType::Kdx, "/home/u/Sales.kdx", "", ""},
      {"3|/home/u/a|b.csv", TDocType::Csv, "/home/u/a|b.csv", "", ""},
      {"4|Provider=X;Data Source=/data/shop.mdb;|select * from t", TDocType::DB_ADO,
       "/data/shop.mdb", "Provider=X;Data Source=/data/shop.mdb;", "select * from t"},
      {"4|Data Source=/d.mdb;|select a || '|' || b from t", TDocType::DB_ADO, "/d.mdb",
       "Data Source=/d.mdb;", "select a || '|' || b from t"},
      {"4|Data Source=/d.mdb", TDocType::DB_ADO, "Data Source=/d.mdb", "", ""},
      {"5|File=/bases/Trade;|Documents", TDocType::DB_1C, "File=/bases/Trade;",
       "File=/bases/Trade;", "Documents"},
      {"6|Server=s", TDocType::DB_MSSQL, "Server=s", "", ""},
  };
  for (const Case& c : cases) {
    // A new document for each case, so that no field carries over from the one before.
    TTalDoc doc;
    doc.FromString(c.text);
    EXPECT_EQ(doc.DocType, c.type) << c.text;
    EXPECT_EQ(doc.FullName, c.fullName) << c.text;
    EXPECT_EQ(doc.ConnectString, c.connectString) << c.text;
    EXPECT_EQ(doc.SQL, c.sql) << c.text;
  }
}

TEST(TalDoc, StoredFormReadsBack) {
  // The documents are picked for what could upset the splitting: a bar in a path, bars in the SQL,
  // and an empty SQL. The stored form must come out the same after being read and written again.
  for (const TTalDoc& doc : {TTalDoc("/home/u/Sales.kdx"), TTalDoc("/home/u/a|b.csv"),
                             TTalDoc(TDocType::DB_ADO, "Data Source=/d.mdb;", "select a||b||c"),
                             TTalDoc(TDocType::DB_1C, "Srvr=x;Ref=y;", "")}) {
    TTalDoc read;
    read.FromString(doc.ToString());
    EXPECT_EQ(read.ToString(), doc.ToString());
    EXPECT_EQ(read.DocType, doc.DocType) << doc.ToString().toStdString();
    EXPECT_EQ(read.DisplayName(), doc.DisplayName()) << doc.ToString().toStdString();
    EXPECT_EQ(read.SQL, doc.SQL) << doc.ToString().toStdString();
  }
}

TEST(TalDoc, TextWithoutBarChangesNothing) {
  TTalDoc doc(TDocType::Csv, "/home/u/a.csv");
  // A text with no bar is ignored without raising, so a plain path is not taken as a new name.
  doc.FromString("");
  doc.FromString("/home/u/other.csv");
  EXPECT_EQ(doc.DocType, TDocType::Csv);
  EXPECT_EQ(doc.FullName, "/home/u/a.csv");
}

TEST(TalDoc, BadTypeRaisesAndChangesNothing) {
  TTalDoc doc(TDocType::Csv, "/home/u/a.csv");
  // Type 6 is the highest number accepted above; 7, a negative number, a letter and an empty
  // number raise. One document goes through all four texts, so a field set before the type was
  // checked would show up here.
  for (const char* text : {"x|/a.kdx", "7|/a.kdx", "-1|/a.kdx", "|/a.kdx"}) {
    EXPECT_THROW(doc.FromString(text), Exception) << text;
    EXPECT_EQ(doc.DocType, TDocType::Csv);
    EXPECT_EQ(doc.FullName, "/home/u/a.csv");
  }
}

TEST(TalDoc, DisplayNameAndFilePath) {
  // FilePath keeps its trailing slash, and is empty, not a dot, for a name with no folder.
  const TTalDoc file("/home/u/Sales.kdx");
  EXPECT_EQ(file.DisplayName(), "Sales.kdx");
  EXPECT_EQ(file.FilePath(), "/home/u/");
  const TTalDoc bare("Sales.kdx");
  EXPECT_EQ(bare.DisplayName(), "Sales.kdx");
  EXPECT_EQ(bare.FilePath(), "");
}

TEST(PeriodRange, EqualOnlyWhenBothEndsAre) {
  EXPECT_EQ(TPeriodRange(45000, 45031), TPeriodRange(45000, 45031));
  // Each of the two unequal pairs changes one end only, so a comparison that skipped either end
  // would fail.
  EXPECT_NE(TPeriodRange(45000, 45031), TPeriodRange(45000, 45030));
  EXPECT_NE(TPeriodRange(45000, 45031), TPeriodRange(45001, 45031));
}

TEST(HintData, NotBoldByDefault) {
  const THintData line("Sum", "1 200");
  EXPECT_EQ(line.Name, "Sum");
  EXPECT_EQ(line.Value, "1 200");
  EXPECT_FALSE(line.Bold);
}

TEST(FieldTypes, Groups) {
  EXPECT_TRUE(DateFieldTypes.Contains(TFieldType::ftDate));
  EXPECT_FALSE(DateFieldTypes.Contains(TFieldType::ftDuration));
  EXPECT_TRUE(DurationFieldTypes.Contains(TFieldType::ftDurationHms));
  // Counting over the whole enum catches a type added to or dropped from the group even where no
  // check names it. Whoever changes the group has to change the 12 as well.
  int identifiers = 0;
  for (int i = 0; i < EnumCount<TFieldType>(); ++i)
    identifiers += IndexFieldTypes.Contains(TFieldType(i));
  EXPECT_EQ(identifiers, 12);
  EXPECT_TRUE(IndexFieldTypes.Contains(TFieldType::ftIndex));
  EXPECT_TRUE(IndexFieldTypes.Contains(TFieldType::ftIndexProducts));
  EXPECT_FALSE(IndexFieldTypes.Contains(TFieldType::ftisMultiple));
  // The caller needs no range check of its own: 200 is simply not in the set.
  EXPECT_FALSE(IndexFieldTypes.Contains(TFieldType(200)));
}

TEST(EnumSet, SetOperations) {
  TRatioControls controls{TRatioControl::rcInfo};
  EXPECT_FALSE(controls.IsEmpty());
  controls.Include(TRatioControl::rcCrossTable);
  EXPECT_TRUE(controls.Contains(TRatioControl::rcCrossTable));
  EXPECT_FALSE(controls.Contains(TRatioControl::rcFastPivot));
  const TRatioControls pivots{TRatioControl::rcFullPivot, TRatioControl::rcInfo};
  // Here controls holds rcInfo and rcCrossTable, and pivots holds rcFullPivot and rcInfo. The
  // intersection is the shared rcInfo, the difference leaves rcCrossTable, and the union less
  // controls leaves rcFullPivot.
  EXPECT_EQ(controls & pivots, TRatioControls{TRatioControl::rcInfo});
  EXPECT_EQ(controls - pivots, TRatioControls{TRatioControl::rcCrossTable});
  EXPECT_EQ((controls | pivots) - controls, TRatioControls{TRatioControl::rcFullPivot});
  // The operators above return new sets, so both members are still in controls and both have to be
  // removed before it is empty.
  controls.Exclude(TRatioControl::rcInfo);
  controls.Exclude(TRatioControl::rcCrossTable);
  EXPECT_TRUE(controls.IsEmpty());
}

TEST(Evaluation, Colours) {
  // None and a number outside the grades both give 0xFFFFFFFF, so a caller can pass a value
  // without checking it first.
  struct Case {
    TEvaluation value;
    TAlphaColor colour;
  } const cases[] = {
      {TEvaluation::Awful, 0xFFFF8C80},       {TEvaluation::Bad, 0xFFFFBAB3},
      {TEvaluation::WorseUsual, 0xFFFFE8E6},  {TEvaluation::Usual, 0xFFFEF2CD},
      {TEvaluation::BetterUsual, 0xFFECF8F8}, {TEvaluation::Good, 0xFFDAF1F0},
      {TEvaluation::Excellent, 0xFFB5E3E2},   {TEvaluation::None, 0xFFFFFFFF},
      {TEvaluation(99), 0xFFFFFFFF},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EvaluationColor(c.value), c.colour) << EnumName(c.value).toStdString();
}

TEST(DisplayTexts, EnglishTextsOfProjectFileEnumerations) {
  // The texts are fetched while this table is built, so they show the message texts in force when
  // the test runs. An unknown condition gives an empty text. EvaluationName and EvaluationToText
  // differ at None: the first says "None", the second gives nothing.
  struct Case {
    QString text;
    const char* expected;
  } const cases[] = {
      {ConditionToText(TCondition::None), "None"},
      {ConditionToText(TCondition::SelectedPeriod), "Selected period"},
      {ConditionToText(TCondition::Empty), "Empty"},
      {ConditionToText(TCondition::NotEmpty), "Filled"},
      {ConditionToText(TCondition::Equals), "Equals"},
      {ConditionToText(TCondition::More), "More"},
      {ConditionToText(TCondition::MoreOrEqual), "More or equal"},
      {ConditionToText(TCondition::Less), "Less"},
      {ConditionToText(TCondition::LessOrEqual), "Less or equal"},
      {ConditionToText(TCondition::NotEqual), "Not equal"},
      {ConditionToText(TCondition::Contains), "Contains"},
      {ConditionToText(TCondition(11)), ""},
      {DateRangeToText(TDateRange::None), "None"},
      {DateRangeToText(TDateRange::ThisYear), "This year"},
      {DateRangeToText(TDateRange::ThisMonth), "This month"},
      {DateRangeToText(TDateRange::ThisWeek), "This week"},
      {DateRangeToText(TDateRange::Yesterday), "Yesterday"},
      {DateRangeToText(TDateRange::Today), "Today"},
      {DateRangeToText(TDateRange::LastMonth), "Last month"},
      {DateRangeToText(TDateRange::NextMonth), "Next month"},
      {ValueDateToText(TValueDate::None), "None"},
      {ValueDateToText(TValueDate::BeginTime), "Begin date"},
      {ValueDateToText(TValueDate::EndTime), "End date"},
      {ValueDateToText(TValueDate::Now), "Now"},
      {EvaluationName(TEvaluation::None), "None"},
      {EvaluationName(TEvaluation::Awful), "Awful"},
      {EvaluationName(TEvaluation::Bad), "Bad"},
      {EvaluationName(TEvaluation::WorseUsual), "Worse than usual"},
      {EvaluationName(TEvaluation::Usual), "As usual"},
      {EvaluationName(TEvaluation::BetterUsual), "Better than usual"},
      {EvaluationName(TEvaluation::Good), "Good"},
      {EvaluationName(TEvaluation::Excellent), "Excellent"},
      {EvaluationToText(TEvaluation::None), ""},
      {EvaluationToText(TEvaluation::Awful), "Awful"},
      {EvaluationToText(TEvaluation::Bad), "Bad"},
      {EvaluationToText(TEvaluation::WorseUsual), "Worse than usual"},
      {EvaluationToText(TEvaluation::Usual), "As usual"},
      {EvaluationToText(TEvaluation::BetterUsual), "Better than usual"},
      {EvaluationToText(TEvaluation::Good), "Good"},
      {EvaluationToText(TEvaluation::Excellent), "Excellent"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.text, c.expected);
}

namespace {

// Message texts replaced for one test.
class TranslatedTextsTest : public ::testing::Test {
protected:
  // Runs after a failed check too, so replaced texts do not leak into later tests.
  void TearDown() override { GlobalStrings = FSaved; }
  // Has to be a copy and not a reference: it is filled when the fixture is built, before the test
  // body overwrites the global.
  const TGlobalStrings FSaved = GlobalStrings;
};

} // namespace

TEST_F(TranslatedTextsTest, EvaluationNamesAreTranslatedReportTextsOnlyForUsualGrades) {
  GlobalStrings.Awful = QStringLiteral("Ужасно");
  GlobalStrings.AsUsual = QStringLiteral("Как обычно");
  GlobalStrings.Contains = QStringLiteral("Содержит");
  EXPECT_EQ(EvaluationName(TEvaluation::Awful), "Ужасно");
  // The two functions part here. EvaluationName follows the replaced text for both grades, whereas
  // EvaluationToText keeps its English "Awful" and follows only the usual grade.
  EXPECT_EQ(EvaluationToText(TEvaluation::Awful), "Awful");
  EXPECT_EQ(EvaluationName(TEvaluation::Usual), "Как обычно");
  EXPECT_EQ(EvaluationToText(TEvaluation::Usual), "Как обычно");
  EXPECT_EQ(ConditionToText(TCondition::Contains), "Содержит");
}

TEST(DelayDashBoard, Milliseconds) {
  // H4 is 4 * 3600 * 1000 = 14400000, and the longest delay, D1, at 86400000 still fits an
  // int32_t. A number past the last delay gives -1, which callers must not use as an interval.
  struct Case {
    TDelayDashBoard value;
    int32_t ms;
  } const cases[] = {
      {TDelayDashBoard::S5, 5000},     {TDelayDashBoard::S10, 10000},
      {TDelayDashBoard::S15, 15000},   {TDelayDashBoard::S30, 30000},
      {TDelayDashBoard::M1, 60000},    {TDelayDashBoard::M10, 600000},
      {TDelayDashBoard::M30, 1800000}, {TDelayDashBoard::H1, 3600000},
      {TDelayDashBoard::H4, 14400000}, {TDelayDashBoard::D1, 86400000},
      {TDelayDashBoard(10), -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TDelayDashBoardHelper::Milliseconds(c.value), c.ms)
        << EnumName(c.value).toStdString();
}

TEST(DelayDashBoard, EnglishTexts) {
  // The text is the count, a space and the unit, with the singular for a count of one. An unknown
  // value gives an empty text, not a lone number or space.
  struct Case {
    TDelayDashBoard value;
    const char* unit;
    const char* text;
  } const cases[] = {
      {TDelayDashBoard::S5, "seconds", "5 seconds"},
      {TDelayDashBoard::S10, "seconds", "10 seconds"},
      {TDelayDashBoard::S15, "seconds", "15 seconds"},
      {TDelayDashBoard::S30, "seconds", "30 seconds"},
      {TDelayDashBoard::M1, "minute", "1 minute"},
      {TDelayDashBoard::M10, "minutes", "10 minutes"},
      {TDelayDashBoard::M30, "minutes", "30 minutes"},
      {TDelayDashBoard::H1, "hour", "1 hour"},
      {TDelayDashBoard::H4, "hours", "4 hours"},
      {TDelayDashBoard::D1, "day", "1 day"},
      {TDelayDashBoard(10), "", ""},
  };
  // The expected units are English, which is certain only while no engine can translate them.
  // ASSERT stops the test here, before a row of misleading failures.
  ASSERT_EQ(TranslateInstance(), nullptr);
  for (const Case& c : cases) {
    EXPECT_EQ(TDelayDashBoardHelper::UnitText(c.value), c.unit);
    EXPECT_EQ(TDelayDashBoardHelper::ToText(c.value), c.text);
  }
}

TEST(DelayDashBoard, UnitTranslated) {
  // A named object, so that it lives until the end of the test; an unnamed one would be destroyed
  // before the first check. The dictionary has only "minutes", so M30 gets the Russian unit after
  // its number, while "hour" finds no entry and stays English.
  const TScopedTranslation russian(QStringLiteral("Русский"), QStringLiteral("minutes=минут\n"));
  EXPECT_EQ(TDelayDashBoardHelper::ToText(TDelayDashBoard::M30), "30 минут");
  EXPECT_EQ(TDelayDashBoardHelper::ToText(TDelayDashBoard::H1), "1 hour");
}

namespace {

// Records cursor changes; refuses them while Available is false.
class TRecordingCursorService : public ICursorService {
public:
  bool Available = true;
  // Cursors set and not yet restored, the newest last.
  std::vector<Qt::CursorShape> Stack;

  // The result tells the caller whether there is anything to restore: a refused cursor is not
  // pushed.
  bool SetCursor(Qt::CursorShape ACursor) override {
    if (Available)
      Stack.push_back(ACursor);
    return Available;
  }
  // Valid only after a SetCursor that returned true and has not been undone, because pop_back on
  // an empty vector is undefined.
  void RestoreCursor() override { Stack.pop_back(); }
};

class CursorSaverTest : public ::testing::Test {
protected:
  void SetUp() override { SetCursorService(FService); }
  // Null means that there is no service, so savers made by later tests do not reach this recorder.
  void TearDown() override { SetCursorService(nullptr); }
  // The fixture keeps its own share, so the stack can still be read after
  // SetCursorService(nullptr).
  std::shared_ptr<TRecordingCursorService> FService = std::make_shared<TRecordingCursorService>();
};

} // namespace

TEST_F(CursorSaverTest, SetsTheCursorForItsLifetime) {
  {
    const TCursorSaver wait;
    EXPECT_EQ(FService->Stack, std::vector{Qt::WaitCursor});
    {
      // Savers nest: the end of the inner block takes off the busy cursor alone, and the wait
      // cursor below it is in force again.
      const TCursorSaver busy(Qt::BusyCursor);
      EXPECT_EQ(FService->Stack, (std::vector{Qt::WaitCursor, Qt::BusyCursor}));
    }
    EXPECT_EQ(FService->Stack, std::vector{Qt::WaitCursor});
  }
  EXPECT_TRUE(FService->Stack.empty());
}

TEST_F(CursorSaverTest, RestoresThroughTheServiceThatSetIt) {
  // Held by pointer so that the saver can be ended by hand after the service has been taken away.
  auto saver = std::make_unique<TCursorSaver>();
  SetCursorService(nullptr);
  // The saver must go back to the service it used, not ask for the current one, which is now null;
  // otherwise the wait cursor would stay on the stack.
  saver.reset();
  EXPECT_TRUE(FService->Stack.empty());
}

TEST_F(CursorSaverTest, DoesNothingWhereNoCursorCanBeSet) {
  // After a refusal the saver must not restore anything, as that would pop an empty stack.
  FService->Available = false;
  { const TCursorSaver wait; }
  EXPECT_TRUE(FService->Stack.empty());
  // Without a service there is nothing to call, so both the start and the end of a saver must cope
  // with null.
  SetCursorService(nullptr);
  EXPECT_NO_THROW({ const TCursorSaver wait; });
}

TEST(CheckHelper, NoAutomationServersOnThisPlatform) {
  TCheckHelper checks;
  // Runs before the questions below, so that their answers reflect a finished check and not just
  // the state of a new helper.
  checks.CheckAll();
  EXPECT_FALSE(checks.IsExcelInstalled());
  EXPECT_FALSE(checks.Is1CInstalled());
}
