/*
 * Tests how TFinanceDataLoader turns a table of texts into an engine's columns, row objects and
 * segments. A test fills InitialData() of a TFinance, title row first, and calls LoadFromArray();
 * the options callback then picks the analysed columns before the rows are read, and bad amounts
 * go to a scripted question. Two numberings run through the checks: table rows, where 0 is the
 * titles, and indexes into Timons(), which follows time order. Some later tests load one table
 * into two engines to compare a column kept in a segment store with one made of segment objects.
 */
#include "FinanceDataLoader.h"

#include "DocCSV.h"
#include "KDXKdxFile.h"
#include "QtPrinters.h"
#include "RecordingDesktop.h"
#include "ShownSegmentsGuard.h"
#include "ovClock.h"
#include "ovConstants.h"
#include "ovDataSourceTypes.h"
#include "ovDateUtils.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace {

// A document that is not a file: a database or CRM source.
class TServerDocument final : public TDocument {
public:
  QString ClassName() const override { return QStringLiteral("TDocSQLite"); }
};

// Answers the data error question from a script and records what it was asked.
class TScriptedQuestion final : public IDataErrorQuestion {
public:
  // Row is the number given to the user, not the table row: it counts from 1 and includes the
  // header.
  struct TAsked {
    int Row;
    QString Column;
    QString Message;
  };

  explicit TScriptedQuestion(std::deque<TDataErrorResult> AAnswers = {})
      : FAnswers(std::move(AAnswers)) {}
  // Answers are used up from the front; once none is left the reply is erIgnore, so a load that
  // asks more often than scripted still ends and the length of Asked shows it.
  TDataErrorResult Ask(int ARow, const QString& AColumn, const QString& AMessage) override {
    Asked.push_back({ARow, AColumn, AMessage});
    if (FAnswers.empty())
      return TDataErrorResult::erIgnore;
    const TDataErrorResult answer = FAnswers.front();
    FAnswers.pop_front();
    return answer;
  }
  void RowsIgnored(int ACount) override { Ignored += ACount; }

  std::vector<TAsked> Asked;
  int Ignored = 0;

private:
  std::deque<TDataErrorResult> FAnswers;
};

class FinanceDataLoaderTest : public ::testing::Test {
protected:
  FinanceDataLoaderTest() {
    // The engine's idea of today is pinned to 15 June 2024, noon, so results that depend on the
    // current day repeat. The clock is shared by the process, which is why the destructor takes it
    // away again.
    SetClock(std::make_shared<TFixedClock>(EncodeDateTime(2024, 6, 15, 12, 0, 0, 0)));
    FormatSettings& format = Fin.FormatSet();
    format.DecimalSeparator = u'.';
    format.DateSeparator = u'.';
    format.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    // The options step analyses every column.
    Fin.SetOnShowSettings([this](TFinance& AKernel) {
      ++OptionsShown;
      // A refused step leaves the columns unchosen, and a confirmed one with AnalyseColumns off
      // leaves Parameters() empty. The first ends a load with FinSettingsCancel, the second with
      // FinNone.
      if (!ConfirmOptions)
        return false;
      if (AnalyseColumns) {
        for (const std::unique_ptr<TParameter>& column : AKernel.ParametersInitial())
          AKernel.Parameters().push_back(column.get());
      }
      return true;
    });
  }
  ~FinanceDataLoaderTest() override { SetClock(nullptr); }

  void Table(std::initializer_list<std::initializer_list<QString>> ARows) {
    for (const auto& row : ARows) {
      std::vector<QStringView> cells(row.begin(), row.end());
      Fin.InitialData().AppendRow(cells);
    }
  }

  // Gives another engine the fixture's formats and an options step that analyses every column.
  void AnalyseEveryColumn(TFinance& AFin) const {
    AFin.FormatSet() = Fin.FormatSet();
    AFin.SetOnShowSettings([](TFinance& AKernel) {
      for (const std::unique_ptr<TParameter>& column : AKernel.ParametersInitial())
        AKernel.Parameters().push_back(column.get());
      return true;
    });
  }

  TFinStatus Load(bool AShowSettings = true) {
    return TFinanceDataLoader::LoadFromArray(Fin, Document.get(), AShowSettings, Question);
  }

  TParameter& Column(const QString& AName) {
    TParameter* column = Fin.FindParameterFromInitial(AName);
    EXPECT_NE(column, nullptr) << AName.toStdString();
    return *column;
  }

  // Sorted: the engine orders the segments by their ratios after the rows are read.
  QStringList SegmentNames(const QString& AName) {
    QStringList names;
    // ClustersInitial() turns a column with a segment store into one of objects, so this helper
    // and Segment() do not suit tests that check HasSegmentStore().
    for (const std::unique_ptr<TCluster>& cluster : Column(AName).ClustersInitial())
      names << cluster->Name();
    names.sort(Qt::CaseInsensitive);
    return names;
  }

  const TCluster* Segment(const QString& AColumn, const QString& AName) {
    for (const std::unique_ptr<TCluster>& cluster : Column(AColumn).ClustersInitial()) {
      // Compared exactly, so a lookup also checks which spelling named the segment: after "south"
      // and "South", Segment("Region", "South") finds nothing.
      if (cluster->Name() == AName)
        return cluster.get();
    }
    return nullptr;
  }

  std::vector<int32_t> KeptRows() const {
    std::vector<int32_t> rows;
    for (const TTimon& timon : Fin.Timons())
      rows.push_back(timon.Row);
    return rows;
  }
  // The row object of a table row; raises when the row was not kept.
  const TTimon& RowObject(int32_t ARow) const {
    for (const TTimon& timon : Fin.Timons())
      if (timon.Row == ARow)
        return timon;
    throw Exception(QStringLiteral("Row %1 was not kept").arg(ARow));
  }
  // A per-row array's entry of a table row.
  template <typename T> T At(const std::vector<T>& AValues, int32_t ARow) const {
    // Per-row arrays are indexed by the row object's place, not by the table row. With the kept
    // rows {4, 1, 3}, table row 3 is at index 2; at() raises if the array is too short.
    return AValues.at(std::size_t(RowObject(ARow).Index));
  }

  // Declared before Fin, so it is in place while the engine is built and until it is destroyed;
  // messages the engine shows are recorded here, as Desktop->Messages.
  TScopedRecordingDesktop Desktop;
  TFinance Fin;
  std::shared_ptr<TDocument> Document = std::make_shared<TDocCSV>();
  TScriptedQuestion Question;
  int OptionsShown = 0;
  bool ConfirmOptions = true;
  bool AnalyseColumns = true;
};

TEST_F(FinanceDataLoaderTest, TitlesBecomeOneLineAndUnique) {
  // Titles are matched ignoring case and the number is the count of equal ones so far, so the
  // fifth column, the fourth "amount" in some spelling, becomes "Amount <4>". The spelling itself
  // stays.
  Table({{"Amount", "amount", "Amount", "Line\nbreak", "Amount"},
         {"1", "2", "3", "x\r\ny", "4"},
         {"5", "6", "7", "z", "8"}});
  EXPECT_EQ(Load(), TFinStatus::FinOk);
  QStringList names;
  for (const std::unique_ptr<TParameter>& column : Fin.ParametersInitial()) {
    if (!column->IsVirtual())
      names << column->Name();
  }
  EXPECT_EQ(names, QStringList({"Amount", "amount <2>", "Amount <3>", "Line break", "Amount <4>"}));
  // The new titles are written back into the title row. In data cells a carriage return and a line
  // feed become a space apiece, hence the two spaces in "x  y".
  EXPECT_EQ(Fin.InitialData().CellText(0, 2), "Amount <3>");
  EXPECT_EQ(Fin.InitialData().CellText(1, 3), "x  y");
}

TEST_F(FinanceDataLoaderTest, ColumnsAreClassifiedFromTheFirstDataRows) {
  struct TCase {
    const char* Name;
    QString Row1;
    QString Row2;
    TParameterType Type;
    bool Summable;
    bool DateCapable;
  };
  // A number is settled by the first data row: "12" then "x" is numeric. A date needs the second
  // row to agree, or to be a merged cell: "05.01.2023" then "soon" is text.
  const std::vector<TCase> cases{
      {"number", "12", "x", TParameterType::ptNumerical, true, false},
      {"decimal comma", "12,50", "3.25", TParameterType::ptNumerical, true, false},
      {"date twice", "05.01.2023", "06.01.2023", TParameterType::ptDate, false, true},
      {"date then mark", "05.01.2023", MergedCellMark, TParameterType::ptDate, false, true},
      {"date then text", "05.01.2023", "soon", TParameterType::ptString, false, false},
      {"ISO timestamps", "2023-01-05T10:00:00Z", "2023-01-06T11:30:00.250+03:00",
       TParameterType::ptDate, false, true},
      {"month and year", "03.2022", "04.2022", TParameterType::ptDate, false, true},
      {"text", "North", "South", TParameterType::ptString, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFinance fin;
    fin.FormatSet() = Fin.FormatSet();
    fin.SetOnShowSettings([](TFinance& AKernel) {
      AKernel.Parameters().push_back(AKernel.ParametersInitial().front().get());
      return true;
    });
    fin.InitialData().AppendRow({u"Value"});
    fin.InitialData().AppendRow({c.Row1});
    fin.InitialData().AppendRow({c.Row2});
    // The status is not checked: the "x" of the first case is a bad amount, which Question, having
    // no script, answers with erIgnore.
    TFinanceDataLoader::LoadFromArray(fin, Document.get(), true, Question);
    const TParameter& column = *fin.ParametersInitial().front();
    EXPECT_EQ(column.ParameterType(), c.Type);
    EXPECT_EQ(fin.ParametersSumPossible().size(), c.Summable ? 1u : 0u);
    EXPECT_EQ(fin.ParametersTimePossible().size(), c.DateCapable ? 1u : 0u);
    // A column that can hold dates is also picked as the time column without being asked for.
    EXPECT_EQ(fin.ParameterTime() == &column, c.DateCapable);
  }
}

TEST_F(FinanceDataLoaderTest, MonthAndYearMakesTheTimeColumnAndReadsAsTheFirstOfTheMonth) {
  Table({{"Month", "Region"}, {"03.2022", "North"}, {"04.2022", "South"}});
  AnalyseColumns = false;
  // Replaces the fixture's options step to look at the column halfway through the load. After the
  // rows are read, such a column is ptDate, as the "month and year" case above shows.
  Fin.SetOnShowSettings([](TFinance& AKernel) {
    // Its type stays text until the rows are read.
    EXPECT_EQ(AKernel.ParametersInitial()[0]->ParameterType(), TParameterType::ptString);
    for (const std::unique_ptr<TParameter>& column : AKernel.ParametersInitial())
      AKernel.Parameters().push_back(column.get());
    return true;
  });
  EXPECT_EQ(Load(), TFinStatus::FinOk);
  ASSERT_EQ(Fin.ParameterTime(), &Column("Month"));
  ASSERT_EQ(Fin.Timons().size(), 2u);
  EXPECT_EQ(Fin.Timons()[0].Time, EncodeDate(2022, 3, 1));
  EXPECT_EQ(Fin.Timons()[1].Time, EncodeDate(2022, 4, 1));
}

TEST_F(FinanceDataLoaderTest, OneDataRowMakesNoDateColumn) {
  // With no second data row to confirm it, the date text does not make a date column, and the load
  // still succeeds without a time column.
  Table({{"Date", "Amount"}, {"05.01.2023", "10"}});
  EXPECT_EQ(Load(), TFinStatus::FinOk);
  EXPECT_TRUE(Fin.ParametersTimePossible().empty());
  EXPECT_EQ(Fin.ParameterTime(), nullptr);
}

TEST_F(FinanceDataLoaderTest, RowsBecomeRowObjectsValuesDatesAndSegments) {
  Table({{"Date", "Region", "Amount"},
         {"05.01.2023", "North", "0.125"},
         {"06.01.23", "south", "20,5"},
         {"2023-01-07T10:00:00Z", "South", "3.25"},
         {"", "North", ""}});
  EXPECT_EQ(Load(), TFinStatus::FinOk);
  EXPECT_EQ(Fin.ParameterTime(), &Column("Date"));
  EXPECT_EQ(Fin.ParameterMoney(), &Column("Amount"));
  // Rows are stored in time order, a row without a date first.
  ASSERT_EQ(KeptRows(), (std::vector<int32_t>{4, 1, 2, 3}));
  for (std::size_t i = 0; i < Fin.Timons().size(); ++i) {
    // Index is the row object's own place in Timons(), which segments and per-row arrays refer to.
    EXPECT_EQ(Fin.Timons()[i].Index, int32_t(i));
    EXPECT_EQ(Fin.Timons()[i].Filter, 1);
  }
  // Two-digit years are this century's; ISO timestamps keep their time of day.
  EXPECT_EQ(RowObject(1).Time, EncodeDate(2023, 1, 5));
  EXPECT_EQ(RowObject(2).Time, EncodeDate(2023, 1, 6));
  EXPECT_DOUBLE_EQ(RowObject(3).Time, EncodeDateTime(2023, 1, 7, 10, 0, 0, 0));
  EXPECT_EQ(RowObject(4).Time, 0);
  // Amounts are rounded to cents, half to even; an empty amount is 0.
  const std::vector<double> money{0.12, 20.5, 3.25, 0};
  // The column's values stay unrounded: 0.125 is 12.5 cents, which makes Money 0.12, while
  // Values() holds 0.125.
  const std::vector<double> values{0.125, 20.5, 3.25, 0};
  for (int32_t row = 1; row <= 4; ++row) {
    EXPECT_DOUBLE_EQ(RowObject(row).Money, money[std::size_t(row - 1)]) << row;
    EXPECT_EQ(At(Column("Amount").Values(), row), values[std::size_t(row - 1)]) << row;
  }
  // The row without a date has time 0 but does not pull the minimum down.
  EXPECT_EQ(Fin.DateTimeMin(), EncodeDate(2023, 1, 5));
  EXPECT_DOUBLE_EQ(Fin.DateTimeMax(), EncodeDateTime(2023, 1, 7, 10, 0, 0, 0));
  // Segment names are compared ignoring case; the first text met names the segment.
  EXPECT_EQ(SegmentNames("Region"), QStringList({"North", "south"}));
  ASSERT_NE(Segment("Region", "south"), nullptr);
  EXPECT_EQ(Segment("Region", "south")->Timons(),
            (TRowList{RowObject(2).Index, RowObject(3).Index}));
  EXPECT_EQ(Fin.All().Timons().size(), 4u);
  EXPECT_EQ(Fin.Rows(), 4);
  // The time column is the first analysed column.
  EXPECT_EQ(Fin.Parameters().front(), &Column("Date"));
  // The separator switched for "20,5" is the engine's own again.
  EXPECT_EQ(Fin.FormatSet().DecimalSeparator, u'.');
}

TEST_F(FinanceDataLoaderTest, RowsAreStoredInTimeOrderAndListedInTheTablesOrder) {
  Table({{"Date", "Region", "Amount"},
         {"07.01.2023", "North", "1"},
         {"05.01.2023", "South", "2"},
         {"06.01.2023", "North", "4"},
         {"05.01.2023", "North", "8"}});
  EXPECT_EQ(Load(), TFinStatus::FinOk);
  // Equal times keep the table's order.
  EXPECT_EQ(KeptRows(), (std::vector<int32_t>{2, 4, 3, 1}));
  // Segments hold indexes in ascending order, not table rows: North's table rows 1, 3 and 4 are
  // stored at 3, 2 and 1.
  EXPECT_EQ(Segment("Region", "North")->Timons(), (TRowList{1, 2, 3}));
  EXPECT_EQ(At(Column("Amount").Values(), 1), 1);
  EXPECT_EQ(At(Column("Amount").Values(), 4), 8);
  Fin.SetCurPeriodFrom(EncodeDate(2023, 1, 1));
  Fin.SetCurPeriodTo(EncodeDate(2023, 1, 31));
  // The filtered list is read after the periods are recalculated; January covers the four dates,
  // so table rows 1 to 4 come back in the table's order, not as 2, 4, 3, 1.
  Fin.RecalculatePeriods(false);
  EXPECT_EQ(Fin.InitialDataFiltered(), (std::vector<int32_t>{1, 2, 3, 4}));
}

// Texts of one lower-cased form, ASCII or not, share a segment named by the first met; forms
// that differ (as "straße" and "strasse") stay apart.
TEST_F(FinanceDataLoaderTest, TextsOfOneLowerCasedFormShareTheSegmentOfTheFirstMet) {
  Table({{"Region", "Amount"},
         {"Москва", "1"},
         {"Berlin", "2"},
         {"МОСКВА", "4"},
         {"Öl", "8"},
         {"BERLIN", "16"},
         {"öL", "32"},
         {"Straße", "64"},
         {"STRASSE", "128"},
         {"москва", "256"},
         {"strasse", "512"}});
  EXPECT_EQ(Load(), TFinStatus::FinOk);
  struct TCase {
    QString Name;
    std::vector<int32_t> Rows;
  };
  // Rows are table rows. "STRASSE" lower-cases to "strasse", so rows 8 and 10 join, while "Straße"
  // keeps its "ß" and stays alone in row 7.
  const TCase cases[] = {{"Москва", {1, 3, 9}},
                         {"Berlin", {2, 5}},
                         {"Öl", {4, 6}},
                         {"Straße", {7}},
                         {"STRASSE", {8, 10}}};
  QStringList names;
  for (const TCase& c : cases)
    names << c.Name;
  names.sort(Qt::CaseInsensitive);
  EXPECT_EQ(SegmentNames("Region"), names);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    const TCluster* segment = Segment("Region", c.Name);
    ASSERT_NE(segment, nullptr);
    // Without a date column the row objects keep the table's order, so indexes gathered by
    // ascending table row are ascending too and compare equal to the segment's list.
    TRowList rows;
    for (const int32_t row : c.Rows)
      rows.push_back(RowObject(row).Index);
    EXPECT_EQ(segment->Timons(), rows);
  }
}

TEST_F(FinanceDataLoaderTest, ManySegmentsAreOrderedByNameIgnoringCaseTiesInTheOrderFirstMet) {
  // Enough texts for the names to be sorted in several slices: ASCII texts of every length
  // around the packed prefix, in mixed case and with the characters between the two cases;
  // non-ASCII texts, some of them equal ignoring case though their lower-cased forms differ.
  // Each form is met twice, the second time upper-cased where that keeps the form, so every
  // segment has the same figures and the order by figures keeps the order by name.
  const QStringList stems = {"Deal #", "deal #", "DEAL_",   "deal[",    "Ab",    "aB",
                             "a",      "",       "Straße ", "STRASSE ", "Öl ",   "öL ",
                             "ς",      "σ",      "µ",       "μ",        "\u212A"};
  const auto isAscii = [](const QString& AText) {
    return std::all_of(AText.begin(), AText.end(), [](QChar c) { return c.unicode() < 0x80; });
  };
  std::vector<QString> expected; // the names first met, one by lower-cased form
  QSet<QString> forms;
  uint32_t random = 12345;
  for (int r = 0; r < 150000; ++r) {
    // A small generator in unsigned arithmetic, which wraps by definition, so the texts are the
    // same on each platform and run. The high bits are used because the low bits of such a
    // generator repeat quickly.
    random = random * 1103515245u + 12345u;
    const QString& stem = stems[qsizetype((random >> 16) % uint32_t(stems.size()))];
    random = random * 1103515245u + 12345u;
    QString text = stem + QString::number((random >> 8) % 60000u);
    if (r % 7 == 0)
      text = text.toUpper();
    // The first spelling met stands for its form, as the loader names a segment; 17 stems and
    // 60000 numbers leave room for over a million texts, so the 150000 draws give many distinct
    // ones.
    if (!forms.contains(text.toLower())) {
      forms.insert(text.toLower());
      expected.push_back(text);
    }
  }
  Fin.InitialData().AppendRow({u"Name", u"Amount"});
  for (const QString& text : expected)
    Fin.InitialData().AppendRow({text, u"1"});
  // The second pass adds the row that gives every segment two rows and an amount of 2. Non-ASCII
  // texts are repeated unchanged, since upper-casing can change the form: "Straße" becomes
  // "STRASSE", which lower-cases to "strasse".
  for (auto text = expected.rbegin(); text != expected.rend(); ++text)
    Fin.InitialData().AppendRow({isAscii(*text) ? text->toUpper() : *text, u"1"});
  ASSERT_EQ(Load(), TFinStatus::FinOk);

  // One stable sort, ASCII texts compared by their lower-cased characters, the others by Qt.
  std::stable_sort(expected.begin(), expected.end(), [&](const QString& a, const QString& b) {
    if (!isAscii(a) || !isAscii(b))
      return a.compare(b, Qt::CaseInsensitive) < 0;
    // The case folded to matters for characters between the two alphabets: "_" sorts before "a" in
    // lower case but after "A" in upper case.
    return a.toLower() < b.toLower();
  });
  TParameter& name = Column("Name");
  ASSERT_EQ(name.ClustersInitialCount(), int(expected.size()));
  int wrong = 0;
  for (int index = 0; index < int(expected.size()) && wrong < 5; ++index) {
    const QString got = name.ClusterInitial(index)->Name();
    if (got != expected[std::size_t(index)] && ++wrong)
      ADD_FAILURE() << "at " << index << ": " << got.toStdString() << " in place of "
                    << expected[std::size_t(index)].toStdString();
  }
}

TEST_F(FinanceDataLoaderTest, MergedCellRowsMakeNoRowObjectsButKeepTheArraysAligned) {
  const QString mark = MergedCellMark;
  // Row 2 is marked in Region, Date and Amount and makes no row object, though its Count is 2.
  // Rows 3 and 4, marked in some cells, are kept; row 4 has no date of its own, so its time is 0
  // and it comes first.
  Table({{"Region", "Date", "Amount", "Count"},
         {"North", "05.01.2023", "10", "1"},
         {mark, mark, mark, "2"},
         {mark, "06.01.2023", "20", mark},
         {"South", mark, "30", "4"}});
  EXPECT_EQ(Load(), TFinStatus::FinOk);
  EXPECT_EQ(KeptRows(), (std::vector<int32_t>{4, 1, 3}));
  // Rows() still counts the four data rows of the table, while the per-row arrays below have an
  // entry for each of the three kept rows.
  EXPECT_EQ(Fin.Rows(), 4);
  ASSERT_EQ(Column("Count").Values().size(), 3u);
  ASSERT_EQ(Column("Date").DateTimes().size(), 3u);
  EXPECT_EQ(At(Column("Count").Values(), 1), 1);
  // A merged cell in a kept row reads as 0 and does not take over the value above it.
  EXPECT_EQ(At(Column("Count").Values(), 3), 0);
  EXPECT_EQ(At(Column("Count").Values(), 4), 4);
  EXPECT_EQ(At(Column("Date").DateTimes(), 1), EncodeDate(2023, 1, 5));
  EXPECT_EQ(At(Column("Date").DateTimes(), 3), EncodeDate(2023, 1, 6));
  EXPECT_EQ(At(Column("Date").DateTimes(), 4), 0);
  EXPECT_EQ(SegmentNames("Region"), QStringList({"North", "South"}));
}

TEST_F(FinanceDataLoaderTest, BadAmountsFollowTheAnswerOfTheQuestion) {
  // Asked is the number of questions expected and Kept the table rows left after the load. A
  // cancel ends the reading at the bad row, so of North, South, East and West only North, row 1,
  // is left.
  struct TCase {
    const char* Name;
    std::deque<TDataErrorResult> Answers;
    bool ShowSettings;
    TFinStatus Status;
    std::size_t Asked;
    std::vector<int32_t> Kept;
  };
  const std::vector<TCase> cases{
      {"ignore each",
       {TDataErrorResult::erIgnore, TDataErrorResult::erIgnore},
       true,
       TFinStatus::FinPartDataErr,
       2,
       {1, 3}},
      {"ignore all", {TDataErrorResult::erIgnoreAll}, true, TFinStatus::FinPartDataErr, 1, {1, 3}},
      {"cancel after the options",
       {TDataErrorResult::erCancel},
       true,
       TFinStatus::FinSettingsRepeat,
       1,
       {1}},
      {"cancel on a reload", {TDataErrorResult::erCancel}, false, TFinStatus::FinDataErr, 1, {1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFinance fin;
    AnalyseEveryColumn(fin);
    fin.InitialData().AppendRow({u"Region", u"Amount"});
    fin.InitialData().AppendRow({u"North", u"10"});
    fin.InitialData().AppendRow({u"South", u"abc"});
    fin.InitialData().AppendRow({u"East", u"20"});
    fin.InitialData().AppendRow({u"West", u"x1"});
    // A reload needs a load before it. That one gets its own question, so the answers and counts
    // of the question under test stay untouched.
    if (!c.ShowSettings) {
      TScriptedQuestion ignoring;
      ASSERT_EQ(TFinanceDataLoader::LoadFromArray(fin, Document.get(), true, ignoring),
                TFinStatus::FinPartDataErr);
    }
    TScriptedQuestion question(c.Answers);
    EXPECT_EQ(TFinanceDataLoader::LoadFromArray(fin, Document.get(), c.ShowSettings, question),
              c.Status);
    ASSERT_EQ(question.Asked.size(), c.Asked);
    // The bad amount is in table row 2; counted from 1 with the title row it is row 3.
    EXPECT_EQ(question.Asked[0].Row, 3);
    EXPECT_EQ(question.Asked[0].Column, "Amount");
    EXPECT_EQ(question.Asked[0].Message, "\"abc\" " + GlobalStrings.IsNotValidNum);
    std::vector<int32_t> kept;
    for (const TTimon& timon : fin.Timons())
      kept.push_back(timon.Row);
    EXPECT_EQ(kept, c.Kept);
    // Ignoring row by row and ignoring all both report two rows, "abc" and "x1", though the second
    // way asks once.
    if (c.Status == TFinStatus::FinPartDataErr) {
      EXPECT_EQ(question.Ignored, 2);
    }
  }
}

TEST_F(FinanceDataLoaderTest, TheSeparatorRuleGoesRowByRowOverManyRows) {
  // Rows enough for several slices of work, merged rows in the first ones; the amount switches the
  // separator to "," and back, a rate switches it once more, a bad amount is asked about.
  const QString mark = MergedCellMark;
  constexpr int Rows = 200000;
  Fin.InitialData().AppendRow({u"Region", u"Amount", u"Rate"});
  for (int r = 1; r <= Rows; ++r) {
    const QString region = QStringLiteral("R%1").arg(r % 5);
    // The tests on r run from the top, so row 150000 gets "2,25" and not the "12" of other
    // multiples of 1000.
    const QString amount = r == 150000     ? QStringLiteral("2,25")
                           : r == 170000   ? QStringLiteral("abc")
                           : r % 1000 == 0 ? QStringLiteral("12")
                                           : QStringLiteral("1.5");
    const QString rate = r == 160000 ? QStringLiteral("4,5") : QStringLiteral("0.5");
    // Marks rows 7, 50007, 100007 and 150007, whose rate is still filled in.
    if (r % 50000 == 7)
      Fin.InitialData().AppendRow({mark, mark, rate});
    else
      Fin.InitialData().AppendRow({region, amount, rate});
  }
  EXPECT_EQ(Load(), TFinStatus::FinPartDataErr);
  ASSERT_EQ(Question.Asked.size(), 1u);
  EXPECT_EQ(Question.Asked[0].Row, 170001);
  // 200000 rows less the 4 merged ones and the bad one at 170000 leave 199995. The question named
  // 170001, since it counts the title row.
  ASSERT_EQ(Fin.Timons().size(), std::size_t(Rows - 4 - 1));
  const std::vector<double>& rates = Column("Rate").Values();
  int32_t expectedRow = 0;
  int wrong = 0;
  for (const TTimon& timon : Fin.Timons()) {
    // Steps to the next table row that should have been kept, passing the merged rows and the bad
    // one; with no date column the row objects follow the table's order.
    do
      ++expectedRow;
    while (expectedRow % 50000 == 7 || expectedRow == 170000);
    const double amount = expectedRow == 150000 ? 2.25 : expectedRow % 1000 == 0 ? 12 : 1.5;
    const double rate = expectedRow == 160000 ? 4.5 : 0.5;
    // The rate is read through Index, so an array that slipped by a dropped row would show up from
    // that row on.
    if (timon.Row != expectedRow || timon.Money != amount ||
        rates.at(std::size_t(timon.Index)) != rate) {
      ADD_FAILURE() << "row " << timon.Row << " (expected " << expectedRow << "): " << timon.Money
                    << ", " << rates.at(std::size_t(timon.Index));
      if (++wrong == 5)
        break;
    }
  }
  EXPECT_EQ(Fin.FormatSet().DecimalSeparator, u'.');
}

TEST_F(FinanceDataLoaderTest, TheRowNumberOfABadAmountCountsTheSheetHeader) {
  Table({{"Region", "Amount"}, {"North", "10"}, {"South", "abc"}});
  THeaderData header;
  // The header ends at sheet row 4, so the data starts at 5 and the bad amount, in the second data
  // row, is at 6.
  header.HeaderTop = 3;
  header.HeaderBottom = 4;
  Fin.SetHeaderData(header);
  EXPECT_EQ(Load(), TFinStatus::FinPartDataErr);
  ASSERT_EQ(Question.Asked.size(), 1u);
  EXPECT_EQ(Question.Asked[0].Row, 6);
}

TEST_F(FinanceDataLoaderTest, ASilentRunIgnoresEveryBadAmountAndCountsThem) {
  Table({{"Region", "Amount"}, {"North", "10"}, {"South", "abc"}, {"East", "?"}});
  TSilentDataErrorQuestion silent;
  EXPECT_EQ(TFinanceDataLoader::LoadFromArray(Fin, Document.get(), true, silent),
            TFinStatus::FinPartDataErr);
  // One question covers both bad amounts, and both are still counted as ignored.
  EXPECT_EQ(silent.Asked(), 1);
  EXPECT_EQ(silent.Ignored(), 2);
  EXPECT_EQ(KeptRows(), (std::vector<int32_t>{1}));
}

TEST_F(FinanceDataLoaderTest, BadAmountsOfServerDocumentsCountAsZero) {
  Document = std::make_shared<TServerDocument>();
  Table({{"Region", "Amount"}, {"North", "10"}, {"South", "abc"}});
  EXPECT_EQ(Load(), TFinStatus::FinOk);
  EXPECT_TRUE(Question.Asked.empty());
  ASSERT_EQ(Fin.Timons().size(), 2u);
  EXPECT_EQ(Fin.Timons()[1].Money, 0);
}

TEST_F(FinanceDataLoaderTest, DocumentKindsDecideTheColumns) {
  Table({{"Id", "Created", "Stage", "Sum", "Phone number"},
         {"17", "05.01.2023", "New", "5", "12345"},
         {"18", "06.01.2023", "Won", "6", "67890"}});
  TOvFieldTypes& kinds = Document->GetColumnTypes();
  // The kinds are matched to the columns by position, so their order has to be that of the titles:
  // Id, Created, Stage, Sum, Phone number. They overrule the look of the texts: "17" and "12345"
  // would otherwise pass for numbers.
  for (TFieldType kind : {TFieldType::ftIndexDeals, TFieldType::ftDatetime, TFieldType::ftStages,
                          TFieldType::ftInteger, TFieldType::ftString})
    kinds.Add(kind);
  EXPECT_EQ(Load(), TFinStatus::FinOk);
  EXPECT_EQ(Column("Id").ParameterType(), TParameterType::ptString);
  EXPECT_EQ(Column("Id").FieldType(), TFieldType::ftIndexDeals);
  EXPECT_EQ(Column("Created").FieldType(), TFieldType::ftDatetime);
  EXPECT_TRUE(Column("Stage").IsStages());
  EXPECT_EQ(Column("Sum").ParameterType(), TParameterType::ptNumerical);
  EXPECT_EQ(Column("Phone number").ParameterType(), TParameterType::ptString);
  EXPECT_EQ(Fin.ParameterTime(), &Column("Created"));
  EXPECT_EQ(Fin.ParameterMoney(), &Column("Sum"));
}

TEST_F(FinanceDataLoaderTest, AFailedOrCancelledFirstPhaseIsNeverALoad) {
  Table({{"Region", "Amount"}, {"North", "10"}});
  // With no analysed column the first phase has nothing to load. The second load is refused in the
  // options step, and the engine at the end has titles but no data row.
  AnalyseColumns = false;
  EXPECT_EQ(Load(), TFinStatus::FinNone);
  EXPECT_TRUE(Fin.Timons().empty());
  ConfirmOptions = false;
  EXPECT_EQ(Load(), TFinStatus::FinSettingsCancel);
  EXPECT_FALSE(Fin.IsLoading());

  TFinance empty;
  empty.InitialData().AppendRow({u"Region"});
  EXPECT_EQ(TFinanceDataLoader::LoadFromArray(empty, Document.get(), true, Question),
            TFinStatus::FinNone);
}

TEST_F(FinanceDataLoaderTest, TheSeparatorIsRestoredAlsoWhenTheSecondPhaseFails) {
  Table({{"Date", "Amount"}, {"05.01.2023", "12,50"}, {"06.01.2023", "1,5"}});
  // A time column that is not analysed fails the second phase.
  AnalyseColumns = false;
  Fin.SetOnShowSettings([this](TFinance& AKernel) {
    // Date is found as the time column but is left out of Parameters(), which is what makes the
    // second phase fail. The amounts use "," against the engine's ".", so there is a switch to
    // undo.
    AKernel.Parameters().push_back(&Column("Amount"));
    return true;
  });
  EXPECT_EQ(Load(), TFinStatus::FinNone);
  ASSERT_FALSE(Desktop->Messages.empty());
  EXPECT_TRUE(Desktop->Messages.back().Text.startsWith(
      "ERROR: [TFinanceDataLoader.LoadFromArray] - finalization"));
  EXPECT_EQ(Fin.FormatSet().DecimalSeparator, u'.');
  EXPECT_FALSE(Fin.IsLoading());
}

TEST_F(FinanceDataLoaderTest, AReloadKeepsTheColumnsAndTheChoices) {
  Table(
      {{"Date", "Region", "Amount"}, {"05.01.2023", "North", "10"}, {"06.01.2023", "South", "20"}});
  ASSERT_EQ(Load(), TFinStatus::FinOk);
  TParameter* time = Fin.ParameterTime();
  const std::size_t ratios = Fin.Ratios().size();
  EXPECT_EQ(Load(false), TFinStatus::FinOk);
  // Still 1 from the first load. The counts below stay at two rows as well, so a reload replaces
  // rows and values and does not append to them.
  EXPECT_EQ(OptionsShown, 1);
  EXPECT_EQ(Fin.ParameterTime(), time);
  EXPECT_EQ(Fin.Ratios().size(), ratios);
  EXPECT_EQ(Fin.Timons().size(), 2u);
  EXPECT_EQ(SegmentNames("Region"), QStringList({"North", "South"}));
  EXPECT_EQ(Column("Amount").Values().size(), 2u);
}

TEST_F(FinanceDataLoaderTest, AProjectFileChoosesTheColumnsWithoutTheOptions) {
  Table(
      {{"Date", "Region", "Amount"}, {"05.01.2023", "North", "10"}, {"06.01.2023", "South", "20"}});
  auto kdxFile = std::make_shared<TKDXKdxFile>();
  kdxFile->IsFromFile = true;
  // Finds the column "Date", so project names are matched ignoring case.
  kdxFile->Kernel()->Time = "date";
  kdxFile->Kernel()->Money = "Amount";
  kdxFile->Kernel()->URL = "https://example.org";
  // "Hidden" is not in the table and is passed over without an error. Date is listed second here
  // but ends up first, as the time column.
  for (const char* name : {"Region", "Date", "Hidden"}) {
    auto element = std::make_shared<TKDXCN>();
    element->Name = name;
    element->Visible = true;
    element->Width = 120;
    kdxFile->ColumnsList()->Add(element);
  }
  Fin.SetKdxFile(kdxFile);
  Fin.SetKDX(kdxFile->Kernel());
  EXPECT_EQ(Load(), TFinStatus::FinOk);
  EXPECT_EQ(OptionsShown, 0);
  EXPECT_EQ(Fin.URL(), "https://example.org");
  EXPECT_EQ(Fin.ParameterTime(), &Column("Date"));
  EXPECT_EQ(Fin.ParameterMoney(), &Column("Amount"));
  // The period column of the whole data comes second.
  EXPECT_EQ(
      Fin.Parameters(),
      (std::vector<TParameter*>{&Column("Date"), &Column(GlobalStrings.Total), &Column("Region")}));
  EXPECT_EQ(Column("Region").ColWidth(), 120);
}

} // namespace

// A column of many distinct texts keeps its segments in a store and makes objects only for what
// is shown or asked for; every figure is the one of segments that are all objects.
TEST_F(FinanceDataLoaderTest, EachRowIsInTheSegmentOfItsTextWhateverTheNumberOfTexts) {
  // Distinct texts on either side of the widths a row's segment is noted in; the dates make the
  // order of the row objects differ from the table's.
  for (const int texts : {253, 254, 255, 65534, 65535}) {
    SCOPED_TRACE(texts);
    TFinance fin;
    AnalyseEveryColumn(fin);
    // At least two rows per text: 65535 texts give 131070 rows, and r * 7919 then reaches about
    // 1.04 billion, within a 32-bit int.
    const int rows = std::max(2 * texts, 1000);
    fin.InitialData().AppendRow({u"Date", u"Code"});
    for (int r = 1; r <= rows; ++r) {
      // 7919 has no common factor with 97 or the numbers of texts, so a run of that many rows
      // meets each value once. Row 1 with 253 texts gets 7919 % 97 = 62 days before 1 June, 31
      // March 2024, and code 7919 % 253 = 76, "C00076".
      const QString date = DateToStr(EncodeDate(2024, 6, 1) - (r * 7919) % 97, fin.FormatSet());
      fin.InitialData().AppendRow(
          {date, QStringLiteral("C%1").arg((r * 7919) % texts, 5, 10, QChar(u'0'))});
    }
    ASSERT_EQ(TFinanceDataLoader::LoadFromArray(fin, Document.get(), true, Question),
              TFinStatus::FinOk);
    TParameter& code = *fin.FindParameterFromInitial("Code");
    ASSERT_EQ(code.ClustersInitialCount(), texts);
    std::vector<int> seen(fin.Timons().size(), 0);
    int wrong = 0;
    for (const std::unique_ptr<TCluster>& segment : code.ClustersInitial()) {
      const TRowList& members = segment->Timons();
      EXPECT_TRUE(std::is_sorted(members.begin(), members.end())) << segment->Name().toStdString();
      for (const int32_t index : members) {
        // Counts how many segments hold each row; below, each count has to be 1, so no row is
        // missing and none is in two segments.
        ++seen.at(std::size_t(index));
        if (fin.InitialData().Cell(fin.Timon(index).Row, 1) != segment->Name() && ++wrong <= 3)
          ADD_FAILURE() << "row " << fin.Timon(index).Row << " in "
                        << segment->Name().toStdString();
      }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), std::ptrdiff_t(seen.size()));
    ASSERT_NE(code.LastCluster(), nullptr);
    // The last segment is the one of the table's last row, not of the latest date.
    EXPECT_EQ(code.LastCluster()->Name(), fin.InitialData().Cell(rows, 1));
  }
}

TEST_F(FinanceDataLoaderTest, OthersOfAStoredColumnFollowTheShownCountAsThoseOfSegmentObjects) {
  // Deals of a few rows each, the rows of a day spread over many deals. A stored column narrows
  // "Others" when it shows more segments; the column of objects gathers them anew each time.
  const auto load = [&](TFinance& AFin) {
    AnalyseEveryColumn(AFin);
    TStringTable& table = AFin.InitialData();
    table.AppendRow({u"Date", u"Deal", u"Region", u"Amount"});
    // 37 and 150 have no common factor, so the 1200 rows make 150 deals of 8 rows. As 150 is
    // divisible by 3 and 37 leaves 1, a deal's number and its row leave the same remainder by 3,
    // so a deal lies in one region.
    for (int row = 1; row <= 1200; ++row)
      table.AppendRow({DateToStr(EncodeDate(2024, 6, 15) - (row * 7) % 61, Fin.FormatSet()),
                       QStringLiteral("Deal %1").arg(row * 37 % 150),
                       QStringList{"North", "South", "West"}[row % 3],
                       QString::number((row * 37) % 101 + row / 7)});
    ASSERT_EQ(TFinanceDataLoader::LoadFromArray(AFin, Document.get(), true, Question),
              TFinStatus::FinOk);
  };
  TFinance stored;
  load(stored);
  TFinance objects;
  load(objects);
  TParameter& deal = *stored.FindParameterFromInitial(QStringLiteral("Deal"));
  TParameter& dealObjects = *objects.FindParameterFromInitial(QStringLiteral("Deal"));
  ASSERT_TRUE(deal.HasSegmentStore());
  // Called for its effect: it makes objects of the segments, so this engine serves as the
  // reference.
  dealObjects.ClustersInitial();
  stored.RecalculatePeriods(true);
  objects.RecalculatePeriods(true);
  const auto expectSame = [&](const char* AStep) {
    SCOPED_TRACE(AStep);
    // Without the store both sides would be objects and the comparison would show nothing;
    // likewise an empty "Others" would match too easily.
    EXPECT_TRUE(deal.HasSegmentStore());
    ASSERT_EQ(deal.Clusters().size(), dealObjects.Clusters().size());
    for (std::size_t s = 0; s < deal.Clusters().size(); ++s)
      EXPECT_EQ(deal.Clusters()[s]->Name(), dealObjects.Clusters()[s]->Name());
    EXPECT_FALSE(deal.Others().Timons().empty());
    EXPECT_EQ(deal.Others().Timons(), dealObjects.Others().Timons());
    EXPECT_EQ(deal.Others().GetCount(), dealObjects.Others().GetCount());
  };
  const auto both = [&](const auto& AStep) {
    AStep(stored, deal);
    AStep(objects, dealObjects);
  };
  expectSame("recalculated");
  // Widens, narrows, widens past the earlier high and repeats a number, so "Others" is checked
  // after a step in each direction and after none.
  for (const int shown : {30, 60, 25, 90, 90}) {
    both([&](TFinance&, TParameter& AColumn) { AColumn.SetClustersNumCurrent(shown); });
    expectSame(QByteArray::number(shown).constData());
  }
  // A guard puts back the rows "Others" held before it widened.
  both([](TFinance&, TParameter& AColumn) {
    // The guard ends with the lambda, which undoes the 120 before expectSame() runs.
    const TShownSegmentsGuard guard(AColumn);
    AColumn.SetClustersNumCurrent(120);
  });
  expectSame("guarded");
  both([](TFinance&, TParameter& AColumn) { AColumn.SetClustersNumCurrent(100); });
  expectSame("after the guard");
  // A filter changes the counts, and so the order the segments are taken in.
  both([](TFinance& AFin, TParameter& AColumn) {
    AFin.AddFilterTemp(AFin.FindParameterFromInitial(QStringLiteral("Region"))
                           ->FindCluster(QStringLiteral("North")),
                       nullptr, nullptr, false);
    // North is the rows divisible by 3, which leaves 50 of the 150 deals, so showing 40 still
    // leaves rows for "Others".
    AColumn.SetClustersNumCurrent(40);
  });
  expectSame("filtered");
}

TEST_F(FinanceDataLoaderTest, ColumnsOfManyDistinctTextsGiveTheFiguresOfSegmentObjects) {
  struct TCase {
    const char* Name;
    bool Money;
    bool ComparePeriods;
    // Only the rows of one region pass, through the temporary filter.
    bool Filtered;
  };
  const TCase cases[] = {{"count", false, false, false},
                         {"money", true, false, false},
                         {"compare", true, true, false},
                         {"filtered count", false, false, true},
                         {"filtered money", true, true, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every deal is unique except two spellings of one (one segment) and two empty cells, every
    // title is unique; the dates cover the two months before the clock's day, the amounts differ.
    const auto fill = [&](TStringTable& ATable) {
      ATable.AppendRow({u"Date", u"Deal", u"Region", u"Amount", u"Title"});
      // Row 17 repeats deal 3 in capitals, and rows 97 and 194 have no deal. The dates run from 15
      // June back 60 days to 16 April, so some rows fall before the base period that starts on 20
      // April.
      for (int row = 1; row <= 240; ++row) {
        const QString date = DateToStr(EncodeDate(2024, 6, 15) - (row * 7) % 61, Fin.FormatSet());
        const QString deal = row == 17       ? QStringLiteral("DEAL 3")
                             : row % 97 == 0 ? QString()
                                             : QStringLiteral("Deal %1").arg(row);
        const QString region = QStringList{"North", "South", "West"}[row % 3];
        const QString amount = c.Money ? QString::number((row * 37) % 101 + row / 7) : QString();
        ATable.AppendRow({date, deal, region, amount, QStringLiteral("Title %1").arg(row)});
      }
    };
    const auto load = [&](TFinance& AFin) {
      AnalyseEveryColumn(AFin);
      fill(AFin.InitialData());
      ASSERT_EQ(TFinanceDataLoader::LoadFromArray(AFin, Document.get(), true, Question),
                TFinStatus::FinOk);
      // The periods are set after the load and take effect with RecalculatePeriods(), which the
      // test calls on both engines once the reference has its objects.
      AFin.SetIsComparePeriods(c.ComparePeriods);
      AFin.SetCurPeriodFrom(EncodeDate(2024, 5, 20));
      AFin.SetCurPeriodTo(EncodeDate(2024, 6, 15));
      AFin.SetBasePeriodFrom(EncodeDate(2024, 4, 20));
      AFin.SetBasePeriodTo(EncodeDate(2024, 5, 19));
      if (c.Filtered)
        AFin.AddFilterTemp(AFin.FindParameterFromInitial(QStringLiteral("Region"))
                               ->FindCluster(QStringLiteral("North")),
                           nullptr, nullptr, false);
    };
    TFinance stored;
    load(stored);
    TFinance objects;
    load(objects);
    TParameter* deal = stored.FindParameterFromInitial(QStringLiteral("Deal"));
    ASSERT_NE(deal, nullptr);
    ASSERT_TRUE(deal->HasSegmentStore());
    ASSERT_TRUE(stored.FindParameterFromInitial(QStringLiteral("Title"))->HasSegmentStore());
    // Makes the reference: each of its analysed columns is turned into segment objects before the
    // figures are worked out.
    for (TParameter* column : objects.Parameters())
      column->ClustersInitial();
    stored.RecalculatePeriods(true);
    objects.RecalculatePeriods(true);

    EXPECT_TRUE(deal->HasSegmentStore());
    // The most segments shown, the rest of the rows in "Others".
    EXPECT_GE(deal->Clusters().size(), 19u);
    EXPECT_LT(int(deal->Clusters().size()), deal->ClustersInitialCount() / 2);
    if (!c.Filtered) {
      EXPECT_FALSE(deal->Others().Timons().empty());
    }
    ASSERT_EQ(stored.Parameters().size(), objects.Parameters().size());
    for (std::size_t i = 0; i < stored.Parameters().size(); ++i) {
      TParameter& left = *stored.Parameters()[i];
      TParameter& right = *objects.Parameters()[i];
      SCOPED_TRACE(left.Name().toStdString());
      EXPECT_EQ(left.ClustersInitialCount(), right.ClustersInitialCount());
      ASSERT_EQ(left.Clusters().size(), right.Clusters().size());
      for (std::size_t s = 0; s < left.Clusters().size(); ++s) {
        TCluster& a = *left.Clusters()[s];
        TCluster& b = *right.Clusters()[s];
        EXPECT_EQ(a.Name(), b.Name());
        EXPECT_EQ(a.Timons(), b.Timons());
        EXPECT_EQ(a.Count(), b.Count());
        EXPECT_EQ(a.Sum(), b.Sum());
        EXPECT_EQ(a.GetCount(), b.GetCount());
      }
      EXPECT_EQ(left.Others().Timons(), right.Others().Timons());
      const std::vector<TParamProperty>* leftProperties = left.GetProperties();
      const std::vector<TParamProperty>* rightProperties = right.GetProperties();
      ASSERT_EQ(leftProperties == nullptr, rightProperties == nullptr);
      if (leftProperties) {
        ASSERT_EQ(leftProperties->size(), rightProperties->size());
        for (std::size_t p = 0; p < leftProperties->size(); ++p)
          EXPECT_EQ((*leftProperties)[p].Value, (*rightProperties)[p].Value)
              << (*leftProperties)[p].Name.toStdString();
      }
      // A hidden segment is found by its name in any case, and by its index.
      for (const QString& name :
           {QStringLiteral("deal 150"), QStringLiteral("TITLE 7"), GlobalStrings.EmptyValue}) {
        const TCluster* a = left.FindCluster(name);
        const TCluster* b = right.FindCluster(name);
        // The names are tried in each column, so "deal 150" finds nothing in Title on either side,
        // and that agreement is checked too.
        ASSERT_EQ(a == nullptr, b == nullptr) << name.toStdString();
        if (a) {
          EXPECT_EQ(a->Timons(), b->Timons());
        }
      }
      for (int index : {0, left.ClustersInitialCount() / 2, left.ClustersInitialCount() - 1})
        EXPECT_EQ(left.ClusterInitial(index)->Name(), right.ClusterInitial(index)->Name());
    }
    // A number of segments chosen as the tables choose them, in the state the recalculation
    // left and after the current period moved without one, reads the figures of stored segments
    // from the store or from their rows: the same segments are shown, the same rows left to
    // "Others".
    for (const bool moved : {false, true}) {
      SCOPED_TRACE(moved ? "period moved" : "as recalculated");
      if (moved) {
        // No recalculation follows, so figures worked out for the period from 20 May no longer fit
        // the one from 1 June and have to be found again.
        stored.SetCurPeriodFrom(EncodeDate(2024, 6, 1));
        objects.SetCurPeriodFrom(EncodeDate(2024, 6, 1));
      }
      for (std::size_t i = 0; i < stored.Parameters().size(); ++i) {
        TParameter& left = *stored.Parameters()[i];
        TParameter& right = *objects.Parameters()[i];
        SCOPED_TRACE(left.Name().toStdString());
        left.SetClustersNumCurrent(25);
        right.SetClustersNumCurrent(25);
        ASSERT_EQ(left.Clusters().size(), right.Clusters().size());
        for (std::size_t s = 0; s < left.Clusters().size(); ++s) {
          EXPECT_EQ(left.Clusters()[s]->Name(), right.Clusters()[s]->Name());
          EXPECT_EQ(left.Clusters()[s]->Timons(), right.Clusters()[s]->Timons());
        }
        EXPECT_EQ(left.Others().Timons(), right.Others().Timons());
      }
    }
    // The period goes back to what the recalculation used before the figures are compared below.
    stored.SetCurPeriodFrom(EncodeDate(2024, 5, 20));
    objects.SetCurPeriodFrom(EncodeDate(2024, 5, 20));
    TParameter* dealObjects = objects.FindParameterFromInitial(QStringLiteral("Deal"));
    // Widened as the tables widen it, the column shows the segments and "Others" of objects.
    deal->SetClustersNumCurrent(50);
    dealObjects->SetClustersNumCurrent(50);
    EXPECT_TRUE(deal->HasSegmentStore());
    ASSERT_EQ(deal->Clusters().size(), dealObjects->Clusters().size());
    for (std::size_t s = 0; s < deal->Clusters().size(); ++s) {
      EXPECT_EQ(deal->Clusters()[s]->Name(), dealObjects->Clusters()[s]->Name());
      EXPECT_EQ(deal->Clusters()[s]->Timons(), dealObjects->Clusters()[s]->Timons());
    }
    EXPECT_EQ(deal->Others().Timons(), dealObjects->Others().Timons());
    // Every stored segment has the figures its object computes.
    for (int index = 0; index < deal->ClustersInitialCount(); ++index) {
      const TCluster& a = *deal->ClusterInitial(index);
      const TCluster& b = *dealObjects->ClusterInitial(index);
      ASSERT_EQ(a.Name(), b.Name());
      // Runs over hidden segments too, which ClusterInitial() gives one at a time while the column
      // keeps its store.
      EXPECT_EQ(a.Count(), b.Count()) << a.Name().toStdString();
      EXPECT_EQ(a.Sum(), b.Sum()) << a.Name().toStdString();
    }
    // A search reads the names of stored segments without making objects of them.
    for (const QString& text : {QStringLiteral("deal 1"), QStringLiteral("EAL 3")}) {
      // The text is found inside a name and in either case: "EAL 3" is part of "Deal 3", "Deal 30"
      // and the like.
      const TCluster* a = stored.SetSearchCluster(text, deal);
      const TCluster* b = objects.SetSearchCluster(text, dealObjects);
      ASSERT_NE(a, nullptr) << text.toStdString();
      ASSERT_NE(b, nullptr) << text.toStdString();
      EXPECT_EQ(a->Timons(), b->Timons()) << text.toStdString();
    }
    EXPECT_TRUE(deal->HasSegmentStore());
    // Two spellings made one segment; the empty cells made the empty segment.
    ASSERT_NE(deal->FindCluster(QStringLiteral("deal 3")), nullptr);
    // Table row 3 has "Deal 3" and row 17 "DEAL 3".
    EXPECT_EQ(deal->FindCluster(QStringLiteral("deal 3"))->Timons().size(), 2u);
    EXPECT_EQ(deal->EmptyCluster(), deal->FindCluster(GlobalStrings.EmptyValue));
    EXPECT_TRUE(deal->HasSegmentStore());
    // Asking for every segment as an object gives the same segments in the same order.
    const int count = deal->ClustersInitialCount();
    // The names are taken before ClustersInitial() is called, because that call ends the store;
    // checks that need the store have to come before it.
    std::vector<QString> names;
    for (int index = 0; index < count; ++index)
      names.push_back(deal->ClusterInitial(index)->Name());
    ASSERT_EQ(int(deal->ClustersInitial().size()), count);
    EXPECT_FALSE(deal->HasSegmentStore());
    for (int index = 0; index < count; ++index)
      EXPECT_EQ(deal->ClustersInitial()[std::size_t(index)]->Name(), names[std::size_t(index)]);
  }
}

// A search visits every stored segment of a column of many distinct texts: after it the column
// still chooses its segments, with the figures it had, and leaves every segment without an
// object where it had none.
TEST_F(FinanceDataLoaderTest, ASearchInAColumnOfManyTextsLeavesItsChoiceAsItWas) {
  Fin.InitialData().AppendRow({u"Date", u"Title", u"Amount"});
  // Each title is unique. The dates go back 0 to 39 days, and the period from 20 May takes in
  // those up to 26 days back, so 209 of the 300 rows are in it and the rest are not.
  for (int row = 1; row <= 300; ++row)
    Fin.InitialData().AppendRow({DateToStr(EncodeDate(2024, 6, 15) - row % 40, Fin.FormatSet()),
                                 QStringLiteral("Title %1").arg(row),
                                 QString::number((row * 37) % 101 + 1)});
  ASSERT_EQ(Load(), TFinStatus::FinOk);
  Fin.SetCurPeriodFrom(EncodeDate(2024, 5, 20));
  Fin.SetCurPeriodTo(EncodeDate(2024, 6, 15));
  Fin.RecalculatePeriods(true);
  TParameter& title = Column(QStringLiteral("Title"));
  ASSERT_TRUE(title.HasSegmentStore());
  const auto shown = [&] {
    std::vector<std::pair<QString, int32_t>> segments;
    for (const TCluster* segment : title.Clusters())
      segments.emplace_back(segment->Name(), segment->Count());
    return segments;
  };
  const auto before = shown();
  ASSERT_GT(before.size(), 1u);

  ASSERT_NE(Fin.SetSearchCluster(QStringLiteral("title 1"), &title), nullptr);
  // Undoes the search step by step: an empty text ends it, the temporary filter goes, and the
  // recalculation brings the figures back to the whole column.
  Fin.SetSearchCluster(QString(), nullptr);
  Fin.RemoveFilterTemp();
  Fin.RecalculatePeriods(true);
  EXPECT_EQ(shown(), before);
  title.SetClustersNumCurrent(25);
  // The list holds one entry more than the number asked for.
  EXPECT_EQ(title.Clusters().size(), 26u);
  EXPECT_TRUE(title.HasSegmentStore());
}
