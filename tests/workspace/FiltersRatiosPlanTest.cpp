/*
 * Drives the editor of filters, ratios, plans and views through its widgets and compares the
 * grids, the form's session and the project in FFile. Open() fills the form from the project and
 * the engine; edits then land in the session, and "bOK" carries them into the project while
 * "bCancel" drops them. Messages and name prompts go to a recording desktop, so an answer is
 * queued before the click that asks for it. Windows opened from the editor are served by a
 * WhenShown callback, which has to be registered before the step that opens them.
 */
#include "fmFiltersRatiosPlan.h"

#include "EditorDelegate.h"
#include "EditorTestSupport.h"
#include "EditorViews.h"
#include "EngineFixture.h"
#include "KDXKdxFile.h"
#include "KDXKernel.h"
#include "KDXView.h"
#include "RecordingDesktop.h"
#include "TestSupport.h"
#include "WorkspaceTestSupport.h"
#include "frmEditAsText.h"
#include "frmIF.h"
#include "ovConstants.h"
#include "ovNoValue.h"
#include "ovTranslate.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Finds a descendant by type and object name. It throws when there is none, because the ASSERT
// macros work only in functions returning void and this one returns a reference.
template <typename T> T& Child(QWidget& AOwner, const char* AName) {
  T* child = AOwner.findChild<T*>(QString::fromLatin1(AName));
  if (!child)
    throw std::runtime_error(std::string("no child ") + AName);
  return *child;
}

// Opens the drop-down of a cell through the grid's delegate and chooses an entry by its text.
void ChooseInCell(QTableWidget& AGrid, int ARow, int AColumn, const QString& AEntry) {
  const QModelIndex index = AGrid.model()->index(ARow, AColumn);
  AGrid.setCurrentIndex(index);
  AGrid.edit(index);
  auto* combo = AGrid.viewport()->findChild<QComboBox*>(QStringLiteral("cbCellEntries"));
  ASSERT_NE(combo, nullptr) << "no drop-down in column " << AColumn;
  // An editable drop-down takes text that need not be among its entries, so the text is set
  // directly. A fixed one must hold the entry: findText gives -1 otherwise, and the assertion
  // stops the helper.
  if (combo->isEditable()) {
    combo->setEditText(AEntry);
  } else {
    const int entry = combo->findText(AEntry);
    ASSERT_GE(entry, 0) << AEntry.toStdString();
    combo->setCurrentIndex(entry);
  }
  // Qt emits activated for a choice by the user, not for an index set from code, so the signal is
  // sent by hand to make the delegate take the entry.
  emit combo->activated(combo->currentIndex());
  // The closed editor goes at once, so the next edit finds its own.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Types a cell as the grid's line editor does.
void TypeInCell(QTableWidget& AGrid, int ARow, int AColumn, const QString& AText) {
  // Writing through the model with the default edit role raises the grid's change signals without
  // opening an editor widget.
  AGrid.model()->setData(AGrid.model()->index(ARow, AColumn), AText);
}

// Sends one key press per character straight to the box, so it needs no focus. The key code is 0
// and the character travels as the event's text, so a box can judge these presses by their text
// but not by their key.
void TypeKeys(QWidget& ABox, const QString& AText) {
  for (const QChar c : AText) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&ABox, &press);
  }
}

// A QTableWidget cell that was never filled has no item, so it reads as an empty string, the same
// as a cell holding empty text.
QString Cell(QTableWidget& AGrid, int ARow, int AColumn) {
  const QTableWidgetItem* item = AGrid.item(ARow, AColumn);
  return item ? item->text() : QString();
}

// Gives the first row whose text matches exactly, case included, or -1 when no row does.
int RowOf(QTableWidget& AGrid, int AColumn, const QString& AText) {
  for (int row = 0; row < AGrid.rowCount(); ++row)
    if (Cell(AGrid, row, AColumn) == AText)
      return row;
  return -1;
}

// The editor over a small project model (filters "All", "Won", "Lost"; ratios "Revenue" and
// "Share" over it; views "Automatic" and "Weekly") and an engine of six March deals.
class FiltersRatiosPlanTest : public testing::Test {
protected:
  // The form is sized but neither filled nor shown here, so a test can still change or replace the
  // project before it calls Open().
  FiltersRatiosPlanTest() {
    LoadFixture(*FEngine.Fin, MarchDeals);
    FForm.resize(1200, 600);
  }

  void Open() {
    FForm.FillFromKDX(*FFile, *FEngine.Fin);
    FForm.show();
  }

  // The project model as the project file stores it.
  QByteArray FileBytes() {
    const QString path = FFolder.filePath(QStringLiteral("project.kdx"));
    FFile->SaveToFile(path);
    // The scope operator picks the free helper; without it the name would find this member
    // function, which takes no argument.
    return ::FileBytes(path);
  }

  TKDXCode& Code() { return *FFile->Kernel()->Code(); }
  QTableWidget& Grid(const char* AName) { return Child<QTableWidget>(FForm, AName); }
  void Press(const char* AName) { Child<QPushButton>(FForm, AName).click(); }

  // Members are built from top to bottom and destroyed in reverse. The form therefore goes first,
  // while the project and the engine it was filled from still exist, and the recording desktop
  // outlasts them both.
  TScopedRecordingDesktop FDesktop;
  TFixtureEngine FEngine;
  std::unique_ptr<TKDXKdxFile> FFile = MakeProject();
  QTemporaryDir FFolder;
  TfmFiltersRatiosPlan FForm;
};

TEST_F(FiltersRatiosPlanTest, OpensOnTheFilterTheWorkingViewNamesWithEveryTabFilled) {
  Open();
  auto& filters = Child<QListWidget>(FForm, "lbFilters");
  ASSERT_EQ(filters.count(), 3);
  // Row 1 is "Won", since the list starts with "All".
  EXPECT_EQ(filters.currentRow(), 1);
  EXPECT_EQ(FForm.ShownFilter(), 1);

  QTableWidget& conditions = Grid("sgFilterParameters");
  // The conditions grid has one row per column title of the fixture, so rows are looked up by
  // title and not by a fixed number.
  ASSERT_EQ(conditions.rowCount(), FixtureTitles.size());
  const int stage = RowOf(conditions, 0, QStringLiteral("Stage"));
  ASSERT_GE(stage, 0);
  EXPECT_EQ(Cell(conditions, stage, 1), QStringLiteral("Won"));

  EXPECT_EQ(Grid("sgRatios").rowCount(), 2);
  // Row 1 is "Share", and this cell shows the ratio it refers to.
  EXPECT_EQ(Cell(Grid("sgRatios"), 1, 9), QStringLiteral("Revenue"));
  EXPECT_EQ(Grid("sgViews").rowCount(), 2);
  // A project without plans gets the plan of its first column, with the two fixed rows.
  QTableWidget& plans = Grid("sgPlans");
  ASSERT_GE(plans.rowCount(), 2);
  EXPECT_EQ(Cell(plans, 0, 0), GlobalStrings.Total);
  EXPECT_EQ(plans.horizontalHeaderItem(1)->text(), GlobalStrings.Sum);
  // Opening changes nothing in the project until "OK".
  EXPECT_EQ(Code().Plans()->Count(), 0);
}

TEST_F(FiltersRatiosPlanTest, EditsReachTheProjectOnlyWithOk) {
  Open();
  QTableWidget& ratios = Grid("sgRatios");
  TypeInCell(ratios, 0, int(TRatioColumn::Name), QStringLiteral("Income"));
  ChooseInCell(ratios, 0, int(TRatioColumn::Type), QStringLiteral("Average"));
  ChooseInCell(ratios, 0, int(TRatioColumn::Filter), QStringLiteral("Lost"));
  ChooseInCell(ratios, 0, int(TRatioColumn::Color), QStringLiteral("#80FF0000"));
  ChooseInCell(ratios, 1, int(TRatioColumn::Color), QStringLiteral("Red"));
  // The comma is a decimal separator here: the text "12,5" is stored as 12.5, as the check after
  // OK shows.
  TypeInCell(ratios, 1, int(TRatioColumn::Value1), QStringLiteral("12,5"));

  // The rename reaches the other ratio's reference; the grid shows the session.
  EXPECT_EQ(Cell(ratios, 0, int(TRatioColumn::Name)), QStringLiteral("Income"));
  EXPECT_EQ(Cell(ratios, 1, int(TRatioColumn::Ratio1)), QStringLiteral("Income"));
  EXPECT_EQ(Cell(ratios, 0, int(TRatioColumn::Type)), QStringLiteral("Average"));
  // The cell already reads "Income" while the project still holds "Revenue", which shows that the
  // edit stopped at the session.
  EXPECT_EQ(Code().CustomRatios()->Elements(0)->Name, QStringLiteral("Revenue"));

  QTableWidget& conditions = Grid("sgFilterParameters");
  const int manager = RowOf(conditions, 0, QStringLiteral("Manager"));
  // Column 3 takes the condition and column 4 its value; they arrive in the project as Condition
  // and ValueStr.
  ChooseInCell(conditions, manager, 3, QStringLiteral("Contains"));
  TypeInCell(conditions, manager, 4, QStringLiteral("Ann"));

  Press("bOK");
  EXPECT_EQ(FForm.result(), QDialog::Accepted);
  EXPECT_TRUE(FForm.TakeReplaced().has_value());
  const TKDXRatio& income = *Code().CustomRatios()->Elements(0);
  EXPECT_EQ(income.Name, QStringLiteral("Income"));
  EXPECT_EQ(income.RatioType, TRatioType::Average);
  EXPECT_EQ(income.Filter, QStringLiteral("Lost"));
  EXPECT_EQ(income.Color, QStringLiteral("#80FF0000"));
  const TKDXRatio& share = *Code().CustomRatios()->Elements(1);
  EXPECT_EQ(share.Ratio1, QStringLiteral("Income"));
  EXPECT_EQ(share.Color, QStringLiteral("Red"));
  EXPECT_DOUBLE_EQ(share.Value1, 12.5);
  // Filter 1 is "Won", the one shown on opening, so the conditions typed into the grid belong to
  // it.
  const TKDXParameter* contains = Code().Filters()->Elements(1)->Parameters()->GetByName(
      QStringLiteral("Manager"));
  ASSERT_NE(contains, nullptr);
  EXPECT_EQ(contains->Condition, TCondition::Contains);
  EXPECT_EQ(contains->ValueStr, QStringLiteral("Ann"));
}

TEST_F(FiltersRatiosPlanTest, CancelAndTheCloseBoxLeaveTheProjectByteIdentical) {
  // Taken once before the first round, so both ways of leaving are measured against the same
  // untouched project.
  const QByteArray before = FileBytes();
  for (const bool closeBox : {false, true}) {
    Open();
    // The prompt appears during the click on the next line, so its answer has to be waiting
    // already.
    FDesktop->AnswerInput(QStringLiteral("Open deals"));
    Press("bAddFilter");
    // Three filters and the new one. The second round must also count 4: a session kept from the
    // first round would give 5.
    ASSERT_EQ(Child<QListWidget>(FForm, "lbFilters").count(), 4);
    Press("bRatioAdd");
    TypeInCell(Grid("sgViews"), 1, int(TViewColumn::Name), QStringLiteral("Monthly"));
    TypeInCell(Grid("sgPlans"), 0, 1, QStringLiteral("1000"));
    // close() takes the path of the window's close box and not of the button. Both have to end in
    // Rejected, with the session gone.
    if (closeBox)
      FForm.close();
    else
      Press("bCancel");
    EXPECT_EQ(FForm.result(), QDialog::Rejected);
    EXPECT_FALSE(FForm.TakeReplaced().has_value());
    EXPECT_EQ(FForm.Session(), nullptr);
    EXPECT_EQ(FileBytes(), before) << "close box: " << closeBox;
  }
}

TEST_F(FiltersRatiosPlanTest, RefusalsAreShownThroughTheMessageService) {
  Open();
  // "Won" is counted in by the ratio "Share"; "Revenue" is its first ratio.
  Child<QListWidget>(FForm, "lbFilters").setCurrentRow(1);
  Press("bDeleteFilter");
  Grid("sgRatios").setCurrentCell(0, 0);
  Press("bRatioDelete");
  // The messages stand in the order of the presses, the filter's refusal first.
  ASSERT_EQ(FDesktop->Messages.size(), 2u);
  EXPECT_EQ(FDesktop->Messages[0].Text, GlobalStrings.CantDelFilter);
  EXPECT_EQ(FDesktop->Messages[1].Text, GlobalStrings.CantDelRatio);
  EXPECT_EQ(FForm.Session()->Filters().Count(), 3);
  EXPECT_EQ(FForm.Session()->Ratios().Count(), 2);
}

TEST_F(FiltersRatiosPlanTest, NumberBoxesRefuseOtherKeysAndReadBothDecimalSeparators) {
  // Set before Open(), so the form is filled from a project whose rating is already scoring.
  FFile->Kernel()->Rating()->RatingType = TRatingType::SCORING;
  Open();
  auto& probability = Child<QLineEdit>(FForm, "edProbability");
  auto& points = Child<QLineEdit>(FForm, "edPoints");
  // The "x" is refused with a message and the rest is kept, leaving "12,5". In the points box the
  // minus sign stays as the start of a negative number and the "a" is refused.
  TypeKeys(probability, QStringLiteral("12x,5"));
  TypeKeys(points, QStringLiteral("-a"));
  EXPECT_EQ(probability.text(), QStringLiteral("12,5"));
  EXPECT_EQ(points.text(), QStringLiteral("-"));
  ASSERT_EQ(FDesktop->Messages.size(), 2u);
  EXPECT_EQ(FDesktop->Messages[0].Text, QStringLiteral("Invalid Key:x"));
  EXPECT_EQ(FDesktop->Messages[1].Text, QStringLiteral("Invalid Key:a"));
  // The session holds the number straight after the keys, without Enter or a change of focus.
  EXPECT_DOUBLE_EQ(FForm.Session()->Filters().Elements(1)->Scoring()->Probability, 12.5);
}

TEST_F(FiltersRatiosPlanTest, LinkingARatioOfAnUnsavedProjectWarnsAndLinks) {
  TFixtureEngine other;
  LoadFixture(*other.Fin, MarchDeals);
  // The project name and the ratio are in place before the form opens, because the entry chosen
  // below joins them as "Deals.csv: Margin".
  other.Fin->SetProjectName(QStringLiteral("Deals.csv"));
  auto margin = MakeRatio(QStringLiteral("Margin"));
  other.Fin->AddCustomRatio(margin);
  Open();
  ChooseInCell(Grid("sgRatios"), 0, int(TRatioColumn::FromAnotherFile),
               QStringLiteral("Deals.csv: Margin"));
  // The message warns but does not stop the link. The chosen entry is stored in two parts, the
  // project's name and the ratio's name.
  ASSERT_EQ(FDesktop->Messages.size(), 1u);
  EXPECT_EQ(FDesktop->Messages[0].Text, GlobalStrings.SaveSub);
  EXPECT_EQ(FForm.Session()->Ratios().Elements(0)->SubProject, QStringLiteral("Deals.csv"));
  EXPECT_EQ(FForm.Session()->Ratios().Elements(0)->SubProjectRatio, QStringLiteral("Margin"));
}

TEST_F(FiltersRatiosPlanTest, TheIFTableOpensFromItsCellAndOnlyOkStoresIt) {
  Open();
  QTableWidget& ratios = Grid("sgRatios");
  // Cancel comes first: it must leave the session without ranges, so that the OK round starts from
  // the default table again and finds the same 100 in its first row.
  for (const bool ok : {false, true}) {
    // The checks after cellClicked rely on the window being closed by then, so the callback that
    // fills it in and closes it has to be registered before the signal.
    WhenShown<TfrmIF>([ok](TfrmIF& AWindow) {
      // The default table of a ratio without ranges; the second row's evaluation is chosen.
      EXPECT_EQ(Cell(AWindow.Grid(), 0, TfrmIF::colFrom), QStringLiteral("100"));
      ChooseInCell(AWindow.Grid(), 1, TfrmIF::colEvaluation, EvaluationName(TEvaluation::Awful));
      TypeInCell(AWindow.Grid(), 1, TfrmIF::colValue, QStringLiteral("3"));
      Child<QPushButton>(AWindow, ok ? "bOK" : "bCancel").click();
    });
    emit ratios.cellClicked(0, int(TRatioColumn::IF));
    const TKDXCaseIF& cases = *FForm.Session()->Ratios().Elements(0)->CaseIF();
    if (!ok) {
      EXPECT_TRUE(cases.IsEmpty());
      EXPECT_EQ(Cell(ratios, 0, int(TRatioColumn::IF)), QString());
      continue;
    }
    // The first row keeps its defaults, 100 and Good. The second has no bound of its own, which is
    // stored as NoValueFloat, together with the typed 3 and the chosen Awful.
    ASSERT_EQ(cases.Count(), 2);
    EXPECT_DOUBLE_EQ(cases.Elements(0)->ifValue, 100);
    EXPECT_EQ(cases.Elements(0)->Evaluation, TEvaluation::Good);
    EXPECT_DOUBLE_EQ(cases.Elements(1)->ifValue, NoValueFloat);
    EXPECT_DOUBLE_EQ(cases.Elements(1)->thenValue, 3);
    EXPECT_EQ(cases.Elements(1)->Evaluation, TEvaluation::Awful);
    // The cell tells just whether a table exists: it reads empty without ranges and
    // GlobalStrings.Filled with them.
    EXPECT_EQ(Cell(ratios, 0, int(TRatioColumn::IF)), GlobalStrings.Filled);
  }
}

TEST_F(FiltersRatiosPlanTest, SegmentsEditedAsTextAreTickedAndApplied) {
  Open();
  QTableWidget& conditions = Grid("sgFilterParameters");
  const int stage = RowOf(conditions, 0, QStringLiteral("Stage"));
  // The signal is emitted directly in place of a mouse click; a click on column 1 opens the
  // segment panel for that row.
  emit conditions.cellClicked(stage, 1);
  auto& panel = Child<QWidget>(FForm, "pnlSegments");
  ASSERT_TRUE(panel.isVisible());
  auto& segments = Child<QListWidget>(FForm, "lbSegments");
  ASSERT_GT(segments.count(), 1);
  EXPECT_EQ(segments.item(0)->text(), QStringLiteral("Won"));
  EXPECT_EQ(segments.item(0)->checkState(), Qt::Checked);

  WhenShown<TfrmEditAsText>([](TfrmEditAsText& AWindow) {
    EXPECT_EQ(AWindow.Text(), QStringLiteral("Won"));
    // The text mixes two kinds of line break, a blank line and two spellings of one name. It is
    // read as won, Lost, Won and New: the blank line is dropped, "Won" counts as a repeat of
    // "won", and the first spelling stays.
    AWindow.SetText(QStringLiteral("won\r\nLost\r\n  \r\nWon\rNew"));
    AWindow.accept();
  });
  Press("bEditAsText");
  QStringList ticked;
  // The ticked texts are gathered in list order, so the comparison checks the order of the
  // segments as well as the ticks.
  for (int i = 0; i < segments.count(); ++i)
    if (segments.item(i)->checkState() == Qt::Checked)
      ticked << segments.item(i)->text();
  EXPECT_EQ(ticked, (QStringList{"Lost", "New", "won"}));
  Press("bApply");
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(Cell(conditions, stage, 1), QStringLiteral("Lost, New, won"));

  // The mouse over the filter list hides the panel again.
  emit conditions.cellClicked(stage, 1);
  ASSERT_TRUE(panel.isVisible());
  // An item view receives its mouse events at the viewport, so the move is sent there and not to
  // the list widget itself.
  QWidget* list = Child<QListWidget>(FForm, "lbFilters").viewport();
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), list->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(list, &move);
  EXPECT_FALSE(panel.isVisible());
}

TEST_F(FiltersRatiosPlanTest, ADraggedFilterMovesInTheModelButNeverBeforeTheFirst) {
  Open();
  auto& list = Child<QListWidget>(FForm, "lbFilters");
  // One helper reads the names from the session and the other from the widget; comparing the two
  // shows whether a move reached both.
  const auto names = [this] {
    QStringList result;
    FForm.Session()->Filters().FillStringList(result);
    return result;
  };
  const auto items = [&list] {
    QStringList result;
    for (int i = 0; i < list.count(); ++i)
      result << list.item(i)->text();
    return result;
  };
  // The last argument is the row before which the moved row lands, so moving row 2 to 1 puts
  // "Lost" ahead of "Won".
  ASSERT_TRUE(list.model()->moveRow(QModelIndex(), 2, QModelIndex(), 1));
  // Lets work queued by the move run before the two lists are compared.
  QCoreApplication::processEvents();
  EXPECT_EQ(names(), (QStringList{"All", "Lost", "Won"}));
  EXPECT_EQ(items(), names());

  // The widget itself accepts this move, which puts "Lost" ahead of "All". The form has to put the
  // row back, so afterwards both lists read as they did before.
  ASSERT_TRUE(list.model()->moveRow(QModelIndex(), 1, QModelIndex(), 0));
  QCoreApplication::processEvents();
  EXPECT_EQ(names(), (QStringList{"All", "Lost", "Won"}));
  EXPECT_EQ(items(), names());
}

TEST_F(FiltersRatiosPlanTest, ADropDownClosedWithoutAChoiceEndsTheEditAndStoresNothing) {
  Open();
  FForm.ShowPage(TEditorPage::Ratios);
  QTableWidget& ratios = Grid("sgRatios");
  const QModelIndex filter = ratios.model()->index(1, int(TRatioColumn::Filter));
  ratios.setCurrentIndex(filter);
  ratios.edit(filter);
  auto* combo = ratios.viewport()->findChild<QComboBox*>(QStringLiteral("cbCellEntries"));
  ASSERT_NE(combo, nullptr);
  // Waits for the list to be really open; otherwise hidePopup would have nothing to close and the
  // test would prove nothing.
  ASSERT_TRUE(ProcessEventsUntil([combo] { return combo->view()->isVisible(); }));
  // The entry under the cursor is another one, but the list closes without a choice.
  combo->setCurrentIndex(0);
  combo->hidePopup();
  // Events are processed first so that the closing of the list can end the edit. The deferred
  // deletion is then forced, since the next check expects the editor widget to be gone.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ratios.viewport()->findChild<QComboBox*>(QStringLiteral("cbCellEntries")), nullptr);
  EXPECT_EQ(FForm.Session()->Ratios().Elements(1)->Filter, QStringLiteral("Won"));
  EXPECT_EQ(Cell(ratios, 1, int(TRatioColumn::Filter)), QStringLiteral("Won"));
}

TEST_F(FiltersRatiosPlanTest, PlanFiguresAndViewsAreEditedThroughTheirGrids) {
  // The first ratio is tied to the "Date" plan and its Sum figure before the form opens, so that
  // renaming the figure has a reference to carry along.
  Code().CustomRatios()->Elements(0)->Plan = QStringLiteral("Date");
  Code().CustomRatios()->Elements(0)->PlanRatio = GlobalStrings.Sum;
  Open();
  QTableWidget& plans = Grid("sgPlans");
  FDesktop->AnswerInput(QStringLiteral("Target"));
  // Section 1 is the first figure after the name column. Its current name is offered in the
  // prompt, and the queued answer replaces it.
  emit plans.horizontalHeader()->sectionClicked(1);
  ASSERT_EQ(FDesktop->Inputs.size(), 1u);
  EXPECT_EQ(FDesktop->Inputs[0].Value, GlobalStrings.Sum);
  EXPECT_EQ(plans.horizontalHeaderItem(1)->text(), QStringLiteral("Target"));
  // The ratio planned on this plan's column follows the figure's new name.
  EXPECT_EQ(Cell(Grid("sgRatios"), 0, int(TRatioColumn::PlanRatio)), QStringLiteral("Target"));
  // The "Name" header has no figure behind it: no name box.
  emit plans.horizontalHeader()->sectionClicked(0);
  EXPECT_EQ(FDesktop->Inputs.size(), 1u);

  QTableWidget& views = Grid("sgViews");
  // The entries of this column are shown translated, so both the choice and the expected cell go
  // through TranslateText.
  ChooseInCell(views, 1, int(TViewColumn::Export), TranslateText(QStringLiteral("Chart")));
  TypeInCell(views, 1, int(TViewColumn::Name), QStringLiteral("Monthly"));
  const TKDXView& weekly = *FForm.Session()->Views().Elements(1);
  EXPECT_EQ(weekly.Trigger()->ShowType, TRobotShowType::Chart);
  // Choosing what to export leaves the trigger itself switched off.
  EXPECT_FALSE(weekly.Trigger()->UseTrigger);
  EXPECT_EQ(weekly.Name, QStringLiteral("Monthly"));
  // The active view is kept by name, so renaming that view has to change this name too.
  EXPECT_EQ(FForm.Session()->Views().ActiveView, QStringLiteral("Monthly"));
  EXPECT_EQ(Cell(views, 1, int(TViewColumn::Export)), TranslateText(QStringLiteral("Chart")));
}

TEST_F(FiltersRatiosPlanTest, ColorsAndIFSettingsOpenTheIFTableOfTheRatiosRow) {
  // Open() is not used here: Execute shows the form itself and returns after it is closed.
  FForm.FillFromKDX(*FFile, *FEngine.Fin);
  const TKDXRatio* share = Code().CustomRatios()->Elements(1).get();
  WhenShown<TfrmIF>([this](TfrmIF& AWindow) {
    TypeInCell(AWindow.Grid(), 0, TfrmIF::colValue, QStringLiteral("7"));
    AWindow.accept();
    // The editor's OK is posted and not pressed at once, because this callback still runs inside
    // the IF window. The press follows from the event loop, and having FForm as its context drops
    // it if the form is gone.
    QTimer::singleShot(0, &FForm, [this] { Press("bOK"); });
  });
  ASSERT_TRUE(FForm.Execute(share).has_value());
  // The table went to the row of the ratio passed to Execute and not to the first row.
  EXPECT_TRUE(Code().CustomRatios()->Elements(0)->CaseIF()->IsEmpty());
  const TKDXCaseIF& cases = *Code().CustomRatios()->Elements(1)->CaseIF();
  // Accepting stores both rows of the default table, the first now with the value 7.
  ASSERT_EQ(cases.Count(), 2);
  EXPECT_DOUBLE_EQ(cases.Elements(0)->thenValue, 7);
}

TEST_F(FiltersRatiosPlanTest, WithoutFiltersTheGridIsEmptyAndOnlyAddActs) {
  // Replaces the fixture's project by an empty one before the form has read any.
  FFile = std::make_unique<TKDXKdxFile>();
  Open();
  EXPECT_EQ(Grid("sgFilterParameters").rowCount(), 0);
  // These buttons act on a current filter. Without one they must do nothing at all: no prompt, no
  // message and no new filter.
  for (const char* button : {"bCopyFilter", "bRenameFilter", "bDeleteFilter", "bClearFilter",
                             "bFilterUp", "bFilterDown"})
    Press(button);
  EXPECT_TRUE(FDesktop->Inputs.empty());
  EXPECT_TRUE(FDesktop->Messages.empty());
  EXPECT_EQ(FForm.Session()->Filters().Count(), 0);

  FDesktop->AnswerInput(QStringLiteral("Open deals"));
  Press("bAddFilter");
  ASSERT_EQ(FForm.Session()->Filters().Count(), 1);
  EXPECT_EQ(FForm.Session()->Filters().Elements(0)->Name, QStringLiteral("Open deals"));
  // The added filter becomes the shown one, so the grid goes from no rows to one row per fixture
  // column.
  EXPECT_EQ(Grid("sgFilterParameters").rowCount(), FixtureTitles.size());
}

} // namespace
