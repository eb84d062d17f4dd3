/*
 * Tests how the date, the sum and the analysed columns of a table are chosen while a project
 * loads. A test writes a small CSV, and the load calls the process-wide options object, normally a
 * script that inspects or alters a TTimeMoneyChoice before applying it. What the engine then
 * holds, and the names stored in the project file's model, are compared with the expectation. The
 * script must be set before the load, since it runs inside it. Two tests install the real dialog
 * instead, one silent and one driven by a timer.
 */
#include "TimeMoneyChoice.h"

#include "Parameter.h"
#include "Project.h"
#include "RecordingDesktop.h"
#include "TimeMoneyOptions.h"
#include "fTimeMoney.h"
#include "ovDataSourceReg.h"
#include "ovException.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The limit used by the default selection. The 3 filled cells of Note lie below it and the 30
// unique clients above it, so changing this number or the row count can flip the expected ticks.
constexpr int ClustersNumber = 17;

// Thirty deals: a date, a repeating manager, a unique client, an amount, a repeating "Id", a
// note that only three rows have.
QByteArray DealsCsv() {
  // Row 0 is "2023-02-01;Bob;Client 0;0;0;call back". The day is i % 28 + 1, which stays within
  // February, so row 28 is 2023-02-01 again. Bob gets every third row, 10 in all, and Ann the
  // other 20.
  QByteArray text = "Date;Manager;Client;Amount;Id;Note\n";
  for (int i = 0; i < 30; ++i)
    text += QStringLiteral("2023-02-%1;%2;Client %3;%4;%5;%6\n")
                .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                .arg(i % 3 ? QStringLiteral("Ann") : QStringLiteral("Bob"))
                .arg(i)
                .arg(i * 10)
                .arg(i % 2)
                .arg(i < 3 ? QStringLiteral("call back") : QString())
                .toUtf8();
  return text;
}

// The options step of the load runs AStep on the choice made for the engine, then applies it.
class TScriptedChoice final : public ITimeMoneyOptions {
public:
  // Step runs before Apply, so a test can read the default ticks or change them while nothing is
  // applied yet. The result goes back to the load and is also kept in Applied for a check
  // afterwards.
  bool ExecuteCommon(TFinance& AKernel, bool, const std::shared_ptr<IDocument>&) override {
    TTimeMoneyChoice choice(AKernel, ClustersNumber);
    if (Step)
      Step(choice, AKernel);
    bool reload = false;
    Applied = choice.Apply(reload);
    return Applied;
  }

  // May stay empty; the defaults are then applied as they are.
  std::function<void(TTimeMoneyChoice&, TFinance&)> Step;
  bool Applied = false;
};

class TimeMoneyChoiceTest : public testing::Test {
protected:
  void SetUp() override {
    TDataManager::UnInitialize();
    RegisterDataSources();
    // SetTimeMoneyOptions hands back the object it replaces. TearDown reinstalls that one, so a
    // test's script does not stay in place for the next test.
    FPrevious = SetTimeMoneyOptions(FOptions);
  }
  void TearDown() override {
    SetTimeMoneyOptions(FPrevious);
    TDataManager::UnInitialize();
  }

  // Runs the whole load on AText. Failures throw because gtest's ASSERT macros need a function
  // that returns void. The status of UpdateFinance is dropped, so a refused choice still gives a
  // project to look at.
  std::unique_ptr<TProject> Load(const QByteArray& AText) {
    const QString path = FDir.filePath(QStringLiteral("deals.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(AText) != AText.size())
      throw Exception(QStringLiteral("Cannot write ") + path);
    // Closed before the project opens the path, so that the buffered bytes are in the file.
    file.close();
    std::unique_ptr<TProject> project;
    if (!TProject::CreateFromFileName(path, project))
      throw Exception(QStringLiteral("The CSV file did not open"));
    // Must precede the update: in silent mode the real dialog confirms without showing, while
    // otherwise it would wait for a click.
    project->SetIsSilentMode(true);
    project->UpdateFinance(true);
    return project;
  }

  // The table's columns among AColumns (the engine adds period columns of its own).
  static QStringList Names(const std::vector<TParameter*>& AColumns) {
    QStringList names;
    for (const TParameter* column : AColumns)
      if (!column->IsVirtual())
        names.append(column->Name());
    return names;
  }
  static QStringList Checked(const TTimeMoneyChoice& AChoice) {
    QStringList names;
    for (const TTimeMoneyColumn& column : AChoice.Columns())
      if (column.Checked)
        names.append(column.Parameter->Name());
    return names;
  }

  std::shared_ptr<TScriptedChoice> FOptions = std::make_shared<TScriptedChoice>();
  std::shared_ptr<ITimeMoneyOptions> FPrevious;
  QTemporaryDir FDir;
  TScopedRecordingDesktop FDesktop;
};

TEST_F(TimeMoneyChoiceTest, AFirstLoadAnalysesTheDateTheSumAndTheRepeatingColumns) {
  QStringList shown;
  FOptions->Step = [&](TTimeMoneyChoice& AChoice, TFinance&) { shown = Checked(AChoice); };
  const std::unique_ptr<TProject> project = Load(DealsCsv());
  // The unique client, the identifier and the empty rating column stay out; the note has fewer
  // cells than the limit.
  EXPECT_EQ(shown, (QStringList{"Date", "Manager", "Amount", "Note"}));
  const TFinance& fin = project->Fin();
  EXPECT_EQ(Names(fin.Parameters()), (QStringList{"Date", "Manager", "Amount", "Note"}));
  ASSERT_NE(fin.ParameterTime(), nullptr);
  EXPECT_EQ(fin.ParameterTime()->Name(), "Date");
  EXPECT_EQ(fin.ParameterTime()->ParameterType(), TParameterType::ptDate);
  ASSERT_NE(fin.ParameterMoney(), nullptr);
  EXPECT_EQ(fin.ParameterMoney()->Name(), "Amount");
  // The two roles are also kept by column name in the project file's model.
  EXPECT_EQ(project->KdxFile()->Kernel()->Time, "Date");
  EXPECT_EQ(project->KdxFile()->Kernel()->Money, "Amount");
}

TEST_F(TimeMoneyChoiceTest, DefaultSelectionFollowsKindTitleAndRepetition) {
  // Kind is forced on the column for one check, so the same column can be judged twice: Manager is
  // ticked as ftUnknown but not as ftIndexDeals, Client as ftDuration but not as ftUnknown.
  struct TCase {
    const char* Column;
    TFieldType Kind;
    bool Selected;
  };
  const TCase cases[] = {
      {"Manager", TFieldType::ftUnknown, true},  // repeats
      {"Client", TFieldType::ftUnknown, false},  // every value once
      {"Id", TFieldType::ftUnknown, false},      // the identifier's title, in any case
      {"Note", TFieldType::ftUnknown, true},     // fewer cells than the limit
      {"Manager", TFieldType::ftIndexDeals, false},
      {"Client", TFieldType::ftDuration, true},
      {"Corvex Rating", TFieldType::ftUnknown, false}, // no value at all
  };
  const std::unique_ptr<TProject> project = Load(DealsCsv());
  TFinance& fin = project->Fin();
  for (const TCase& c : cases) {
    // Searched among the initial columns, because Client, Id and Corvex Rating are not in
    // Parameters() after a default load.
    TParameter* column = fin.FindParameterFromInitial(QString::fromUtf8(c.Column));
    ASSERT_NE(column, nullptr) << c.Column;
    // Manager and Client come up twice on the same loaded project, so the column's own kind is put
    // back after each check. EXPECT rather than ASSERT lets that happen after a failure too.
    const TFieldType kind = column->FieldType();
    column->SetFieldType(c.Kind);
    EXPECT_EQ(IsColumnSelectedByDefault(fin, *column, ClustersNumber), c.Selected)
        << c.Column << " as " << int(c.Kind);
    column->SetFieldType(kind);
  }
}

TEST_F(TimeMoneyChoiceTest, TheDateAndSumColumnsCannotBeUntickedAndTheDateComesFirst) {
  FOptions->Step = [](TTimeMoneyChoice& AChoice, TFinance&) {
    AChoice.UncheckAll();
    EXPECT_EQ(Checked(AChoice), (QStringList{"Date", "Amount"}));
    // Asks to untick every column but Client. The date and the sum ignore this while they hold
    // their roles, so three names remain.
    for (std::size_t i = 0; i < AChoice.Columns().size(); ++i)
      AChoice.SetChecked(i, AChoice.Columns()[i].Parameter->Name() == "Client");
    EXPECT_EQ(Checked(AChoice), (QStringList{"Date", "Client", "Amount"}));
  };
  const std::unique_ptr<TProject> project = Load(DealsCsv());
  EXPECT_EQ(Names(project->Fin().Parameters()), (QStringList{"Date", "Client", "Amount"}));
}

TEST_F(TimeMoneyChoiceTest, ADateChosenLaterInTheListBecomesTheFirstColumn) {
  FOptions->Step = [](TTimeMoneyChoice& AChoice, TFinance& AKernel) {
    // The second date-capable column, if the table has one, else the first again.
    AChoice.SetTimeIndex(int(AKernel.ParametersTimePossible().size()));
  };
  // Closed stands second in the file, after Manager; finding it at the front shows that applying
  // the choice moved it.
  const std::unique_ptr<TProject> project = Load("Manager;Closed;Amount\n"
                                                 "Ann;2023-02-01;5\nBob;2023-02-03;6\n"
                                                 "Ann;2023-02-04;7\n");
  ASSERT_NE(project->Fin().ParameterTime(), nullptr);
  EXPECT_EQ(project->Fin().Parameters().front()->Name(), "Closed");
}

TEST_F(TimeMoneyChoiceTest, DoNotUseClearsTheDateAndSumColumns) {
  FOptions->Step = [](TTimeMoneyChoice& AChoice, TFinance&) {
    AChoice.SetTimeIndex(TTimeMoneyChoice::DoNotUse);
    AChoice.SetMoneyIndex(TTimeMoneyChoice::DoNotUse);
  };
  const std::unique_ptr<TProject> project = Load(DealsCsv());
  const TFinance& fin = project->Fin();
  EXPECT_EQ(fin.ParameterTime(), nullptr);
  EXPECT_EQ(fin.ParameterMoney(), nullptr);
  EXPECT_EQ(fin.MoneyIndex(), -1);
  ASSERT_FALSE(fin.Parameters().empty());
  // Without a date the whole-table cluster hangs on the first analysed column.
  EXPECT_EQ(fin.All().Parameter(), fin.Parameters().front());
  // The column itself still exists among the initial ones, but as ptString, where a default load
  // makes it ptDate.
  EXPECT_EQ(fin.FindParameterFromInitial(QStringLiteral("Date"))->ParameterType(),
            TParameterType::ptString);
  EXPECT_TRUE(project->KdxFile()->Kernel()->Time.isEmpty());
  EXPECT_TRUE(project->KdxFile()->Kernel()->Money.isEmpty());
}

TEST_F(TimeMoneyChoiceTest, WithoutDateAndSumEveryColumnWithValuesIsTicked) {
  QStringList shown;
  FOptions->Step = [&](TTimeMoneyChoice& AChoice, TFinance&) { shown = Checked(AChoice); };
  // The project is dropped at once, as only what Step saw matters. Client is ticked although its
  // three values are unique: three cells are fewer than the limit of 17.
  Load("Manager;Client\nAnn;A\nBob;B\nAnn;C\n");
  EXPECT_EQ(shown, (QStringList{"Manager", "Client"}));
}

TEST_F(TimeMoneyChoiceTest, NoTickedColumnRefusesTheChoiceAndLeavesNoColumns) {
  FOptions->Step = [](TTimeMoneyChoice& AChoice, TFinance&) {
    AChoice.SetTimeIndex(TTimeMoneyChoice::DoNotUse);
    AChoice.SetMoneyIndex(TTimeMoneyChoice::DoNotUse);
    // Has to follow the two DoNotUse calls, because UncheckAll leaves a column ticked while it
    // serves as the date or the sum.
    AChoice.UncheckAll();
  };
  const std::unique_ptr<TProject> project = Load(DealsCsv());
  EXPECT_FALSE(FOptions->Applied);
  EXPECT_TRUE(Names(project->Fin().Parameters()).isEmpty());
}

TEST_F(TimeMoneyChoiceTest, TheSilentDialogConfirmsTheChoiceAtOnce) {
  const auto dialog = std::make_shared<TfmTimeMoney>();
  SetTimeMoneyOptions(dialog);
  const std::unique_ptr<TProject> project = Load(DealsCsv());
  EXPECT_EQ(Names(project->Fin().Parameters()), (QStringList{"Date", "Manager", "Amount", "Note"}));
  EXPECT_FALSE(dialog->isVisible());
  SetTimeMoneyOptions(FOptions);
}

// Runs AStep on the options dialog once it shows, then presses AButton.
void WhenTheDialogShows(std::function<void(QWidget&)> AStep, QDialogButtonBox::StandardButton AButton) {
  // The zero timer fires once an event loop runs, here the dialog's own modal loop. The helper
  // must therefore be called before the code that opens the dialog, which then waits for this
  // click.
  QTimer::singleShot(0, [AStep = std::move(AStep), AButton] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    AStep(*dialog);
    dialog->findChild<QDialogButtonBox*>()->button(AButton)->click();
  });
}

TEST_F(TimeMoneyChoiceTest, TheDialogAppliesWhatTheUserChoseOnOkOnly) {
  const auto dialog = std::make_shared<TfmTimeMoney>();
  SetTimeMoneyOptions(dialog);
  QStringList listed;
  WhenTheDialogShows(
      [&](QWidget& AForm) {
        auto* money = AForm.findChild<QCheckBox*>(QStringLiteral("chbMoneyDoNotUse"));
        EXPECT_FALSE(money->isChecked());
        money->setChecked(true);
        EXPECT_EQ(AForm.findChild<QComboBox*>(QStringLiteral("cbMoney"))->currentIndex(), 0);
        auto* columns = AForm.findChild<QListWidget*>(QStringLiteral("lbParameters"));
        // Unlike Checked, this collects all the listed columns, ticked or not.
        for (int i = 0; i < columns->count(); ++i)
          listed.append(columns->item(i)->text());
        // The date column cannot be unticked; the client can be ticked.
        columns->findItems(QStringLiteral("Date"), Qt::MatchExactly).front()->setCheckState(
            Qt::Unchecked);
        columns->findItems(QStringLiteral("Client"), Qt::MatchExactly).front()->setCheckState(
            Qt::Checked);
        EXPECT_EQ(columns->findItems(QStringLiteral("Date"), Qt::MatchExactly).front()->checkState(),
                  Qt::Checked);
      },
      QDialogButtonBox::Ok);
  QByteArray csv = DealsCsv();
  std::unique_ptr<TProject> project;
  {
    const QString path = FDir.filePath(QStringLiteral("interactive.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(csv);
    file.close();
    // Load is not used here, since it switches the project to silent mode and the dialog would
    // never show.
    ASSERT_TRUE(TProject::CreateFromFileName(path, project));
  }
  ASSERT_EQ(project->UpdateFinance(true), TFinStatus::FinOk);
  EXPECT_EQ(listed, (QStringList{"Date", "Manager", "Client", "Amount", "Id", "Note", "Corvex Rating"}));
  // Without a sum the amount stays an ordinary ticked column.
  EXPECT_EQ(project->Fin().ParameterMoney(), nullptr);
  EXPECT_EQ(Names(project->Fin().Parameters()),
            (QStringList{"Date", "Manager", "Client", "Amount", "Note"}));

  WhenTheDialogShows([](QWidget&) {}, QDialogButtonBox::Cancel);
  // Called directly on the loaded kernel. Cancel gives false, the same answer as a choice that
  // cannot be applied.
  EXPECT_FALSE(dialog->ExecuteCommon(project->Fin(), false, nullptr));
  SetTimeMoneyOptions(FOptions);
}

} // namespace
