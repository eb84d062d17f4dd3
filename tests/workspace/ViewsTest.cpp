/*
 * Checks that a saved view survives the trip between its project-file element, a plain record and
 * the analysis frame. The first tests need no window: they convert views to records, write them
 * back and compare the XML text, or store a list of grid columns. The ViewsFrameTest cases open a
 * copy of the example project in a frame, load or choose a view, and read the outcome from the
 * frame's state, its widgets or the project's stored views. The frame owns the project there, so
 * references taken from it last only as long as the frame.
 */
#include "ViewRecord.h"

#include "DataColumnLayout.h"
#include "Filter.h"
#include "KDXColumns.h"
#include "KDXElement.h"
#include "KDXKdxFile.h"
#include "KDXView.h"
#include "KanbanBoard.h"
#include "KernelFin.h"
#include "Cluster.h"
#include "BoardController.h"
#include "Parameter.h"
#include "Project.h"
#include "Ratio.h"
#include "RecordingDesktop.h"
#include "WorkspaceTestSupport.h"
#include "frmAnalyze.h"
#include "ovConstants.h"
#include "ovDataSourceReg.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>

namespace {

// The element as a project file holds it.
QString ElementText(const TKDXView& AView) {
  // Two views count as equal in these tests when their saved XML is the same text, so one
  // comparison covers whatever XmlSave writes without listing fields.
  QDomDocument document = KdxNewDocument(QStringLiteral("View"));
  XmlSave(AView, document.documentElement());
  return document.toString();
}

// A view with every field the record holds, and the parts it does not, set.
std::shared_ptr<TKDXView> FullView() {
  auto view = std::make_shared<TKDXView>();
  view->Name = QStringLiteral("Managers");
  view->Comment = QStringLiteral("by manager");
  view->TabName = QStringLiteral("tbFastPivot");
  view->Filter = QStringLiteral("Won deals");
  view->Cluster()->Name = QStringLiteral("Anna");
  view->Cluster()->Parameter = QStringLiteral("Manager");
  view->SelectedColumn = QStringLiteral("Manager");
  view->Sort = QStringLiteral("Won sum");
  view->ChartClusterType = TChartStyle::Bar;
  view->ChartParamterType = TChartStyle::Pie;
  view->DrawChartStyle = TChartStyle::MultiRatio;
  view->ChartSelectedType = TSelectedType::Cluster;
  view->ChartTimePeriod = TBarType::Week;
  view->ChartRatio = QStringLiteral("Sum");
  view->ScoringRatio = QStringLiteral("Count");
  view->ChangeColumsRows = true;
  view->LeadersInRed = true;
  view->InvertSort = true;
  view->ListID = QStringLiteral("12");
  view->ChartRatios()->FromStringList({QStringLiteral("Sum"), QStringLiteral("Count")});
  view->CrossTable()->Name = QStringLiteral("Managers by city");
  view->CrossTable()->Rows = QStringLiteral("Manager");
  view->CrossTable()->Columns = QStringLiteral("City");
  view->CrossTable()->Ratios = QStringLiteral("Sum");
  // The record test expects exactly one ratio view with a width of 100, so a change here has to be
  // made there too.
  auto ratioView = std::make_shared<TKDXRatioView>();
  ratioView->Name = QStringLiteral("Sum");
  ratioView->FullPivot = ratioView->Info = ratioView->CrossTable = true;
  ratioView->WidthInRatio = 100;
  ratioView->SortInRatio = -1;
  view->RatioViews()->Add(ratioView);
  view->Conversion()->Name = QStringLiteral("Stages");
  view->Conversion()->IsConversion = true;
  view->Conversion()->NotBarsShare = true;
  view->Trigger()->UseTrigger = true;
  view->Trigger()->Ratio = QStringLiteral("Win rate");
  return view;
}

TEST(ViewRecordTest, AViewReadIntoARecordAndWrittenBackIsTheSameElement) {
  const std::shared_ptr<TKDXView> view = FullView();
  const QString stored = ElementText(*view);
  const TViewRecord record = ReadViewRecord(*view);
  EXPECT_EQ(record.ClusterName, "Anna");
  EXPECT_EQ(record.ChartRatios, (QStringList{"Sum", "Count"}));
  ASSERT_EQ(record.RatioViews.size(), 1U);
  EXPECT_EQ(record.RatioViews.front().WidthInRatio, 100);

  // Writing into the view that was just read cannot reveal a field that WriteViewRecord skips,
  // because the old value would still be there. The bare view below covers that case.
  WriteViewRecord(record, *view);
  EXPECT_EQ(ElementText(*view), stored);
  // Every field of the record reaches the element: a record read from a view without any
  // field set and given the full record's values gives the full view.
  TKDXView empty;
  // These parts are not carried by the record, so they are set by hand; otherwise the two XML
  // texts would differ for a reason that has nothing to do with writing.
  empty.Name = view->Name;
  empty.Comment = view->Comment;
  empty.ListID = view->ListID;
  empty.CrossTable()->Name = view->CrossTable()->Name;
  empty.Conversion()->Name = view->Conversion()->Name;
  // A clone gives the second view its own trigger, so the two views do not share one object.
  empty.SetTrigger(KdxClone(*view->Trigger()));
  WriteViewRecord(record, empty);
  EXPECT_EQ(ElementText(empty), stored);
  EXPECT_EQ(ReadViewRecord(empty), record);
}

TEST(ViewRecordTest, WritingEmptiesTheTablesAndMakesMissingParts) {
  TKDXView view;
  view.Tables()->Add(std::make_shared<TKDXTable>());
  // With both parts null, the write has to create them before it can store the cross-table rows
  // and the cluster name.
  view.SetCrossTable(nullptr);
  view.SetCluster(nullptr);
  TViewRecord record;
  record.CrossRows = QStringLiteral("Manager");
  record.ClusterName = QStringLiteral("Anna");
  WriteViewRecord(record, view);
  EXPECT_EQ(view.Tables()->Count(), 0);
  ASSERT_NE(view.CrossTable(), nullptr);
  EXPECT_EQ(view.CrossTable()->Rows, "Manager");
  ASSERT_NE(view.Cluster(), nullptr);
  EXPECT_EQ(view.Cluster()->Name, "Anna");
}

TEST(DataColumnStoreTest, EachNamedColumnKeepsOneElementAndTheDefaultWidthWritesNoWidth) {
  TKDXDataColumns stored;
  // The test keeps its own pointer to this element, so the checks below show that the stored
  // element itself was updated and not replaced by a new one.
  auto date = std::make_shared<TKDXDataColumn>();
  date->Name = QStringLiteral("Date");
  date->Width = 90;
  stored.Add(date);
  // Each entry gives name, width, whether the column is visible, and position. The third value is
  // the opposite of the stored Hide. The lower-case "date" must still find the element named
  // "Date".
  const std::vector<TDataColumnShown> shown{
      {QStringLiteral("date"), DataColumnDefaultWidth, true, 3},
      {QStringLiteral("Amount"), 200, false, 1},
      {QString(), 120, true, 2},
  };
  // The second call repeats the first on purpose: it must find the elements already stored, so the
  // count stays at 2 and does not grow to 4.
  StoreDataColumns(stored, shown);
  StoreDataColumns(stored, shown);
  ASSERT_EQ(stored.Count(), 2) << "one element per named column, none for an unnamed one";
  EXPECT_EQ(date->Width, 90) << "a column at the default width keeps its stored width";
  EXPECT_EQ(date->Index, 3);
  EXPECT_FALSE(date->Hide);
  const std::shared_ptr<TKDXDataColumn> amount = stored.ElementsByName(QStringLiteral("Amount"));
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->Width, 200);
  EXPECT_TRUE(amount->Hide);
  EXPECT_EQ(amount->Index, 1);
}

// A frame over a copy of the example project.
class ViewsFrameTest : public WorkspaceTest {
protected:
  // The order matters: the data manager is reset before the sources are registered, and the
  // project is updated before the frame takes it over. After the move, tests reach the project
  // through FFrame.
  void SetUp() override {
    TDataManager::UnInitialize();
    RegisterDataSources();
    std::unique_ptr<TProject> project;
    ASSERT_TRUE(TProject::CreateFromFileName(CopyExampleProject(Home()), project));
    project->SetIsSilentMode(true);
    ASSERT_EQ(project->UpdateFinance(true), TFinStatus::FinOk);
    FFrame = std::make_unique<TFrameAnalyze>(Settings());
    FFrame->resize(1200, 800);
    FFrame->AddNewProject(std::move(project));
  }
  // The frame goes first, while the data manager and the settings it was built with still exist.
  // The settings belong to the base fixture and are released later, in its destructor.
  void TearDown() override {
    FFrame.reset();
    TDataManager::UnInitialize();
  }

  TFinance& Fin() { return FFrame->Project()->Fin(); }
  TKDXKdxFile& KdxFile() { return *FFrame->Project()->KdxFile(); }
  // Throws on an unknown name, so a renamed column in the example project fails the test with a
  // message instead of a null dereference.
  TParameter& Column(const char* AName) {
    TParameter* column = Fin().FindParameterFromParameters(QString::fromUtf8(AName));
    if (!column)
      throw Exception(QStringLiteral("No column ") + QString::fromUtf8(AName));
    return *column;
  }
  QComboBox& Filters() { return *FFrame->findChild<QComboBox*>(QStringLiteral("cbFilters")); }
  QTableView& DataGrid() { return *FFrame->findChild<QTableView*>(QStringLiteral("grdData")); }
  // The list holds the same object that is returned, so fields a test sets afterwards are also
  // seen by the project.
  std::shared_ptr<TKDXView> AddView(const QString& AName) {
    auto view = std::make_shared<TKDXView>();
    view->Name = AName;
    KdxFile().Views()->Add(view);
    return view;
  }

  TScopedRecordingDesktop FDesktop;
  std::unique_ptr<TFrameAnalyze> FFrame;
};

TEST_F(ViewsFrameTest, SavingLoadingAndSavingAgainGivesTheSameView) {
  TRatio* sum = Fin().RatioByType(TRatioType::Sum);
  ASSERT_NE(sum, nullptr);
  // A state that differs from the fallbacks in every field a view holds.
  const std::shared_ptr<TKDXView> chosen = AddView(QStringLiteral("Chosen"));
  chosen->TabName = QStringLiteral("tbCrossTable");
  chosen->Filter = QStringLiteral("Won deals");
  // Takes the second segment, because the first one is what a failed lookup falls back to and
  // would hide a lost selection.
  chosen->Cluster()->Name = Column("Stage").Clusters().at(1)->Name();
  chosen->Cluster()->Parameter = QStringLiteral("Stage");
  chosen->ChartSelectedType = TSelectedType::Cluster;
  chosen->ChartClusterType = TChartStyle::Bar;
  chosen->ChartParamterType = TChartStyle::Pie;
  chosen->DrawChartStyle = TChartStyle::CompareLines;
  chosen->ChartTimePeriod = TBarType::Week;
  // The chart ratio is given by its English name, the scoring ratio just below by its ordinary
  // name.
  chosen->ChartRatio = sum->GetNameEnglish();
  chosen->ScoringRatio = sum->Name();
  chosen->Sort = QStringLiteral("NameSort");
  chosen->ChangeColumsRows = true;
  chosen->LeadersInRed = true;
  chosen->InvertSort = true;
  chosen->Conversion()->NotBarsShare = true;
  FFrame->ViewChanged(chosen);
  EXPECT_EQ(FFrame->ActiveTab(), TAnalyzeTab::CrossTable);
  ASSERT_NE(Fin().Filter(), nullptr);
  EXPECT_EQ(Fin().Filter()->Name(), "Won deals");
  EXPECT_EQ(Filters().currentText(), "Won deals");

  // Saving into a separate view leaves the chosen one untouched as the reference for the field
  // checks.
  TKDXView first;
  FFrame->SaveView(&first);
  EXPECT_EQ(first.TabName, chosen->TabName);
  EXPECT_EQ(first.Filter, chosen->Filter);
  EXPECT_EQ(first.Cluster()->Name, chosen->Cluster()->Name);
  EXPECT_EQ(first.ChartRatio, chosen->ChartRatio);
  EXPECT_EQ(first.Sort, chosen->Sort);
  EXPECT_TRUE(first.Conversion()->NotBarsShare);

  // Something else is shown, then the saved view comes back.
  FFrame->SetActiveTab(TAnalyzeTab::Kanban);
  FFrame->LoadView(KdxFile().View().get());
  // The detour over another tab and the working view makes this load do real work. Without it the
  // second save could match just because the frame had never changed.
  FFrame->LoadView(&first);
  TKDXView second;
  FFrame->SaveView(&second);
  EXPECT_EQ(ElementText(second), ElementText(first));
}

TEST_F(ViewsFrameTest, AViewNamingWhatIsGoneLoadsWithTheFallbacks) {
  TKDXView chosen;
  // A filter that exists is applied first, so the null filter checked later proves that loading
  // cleared it.
  chosen.Filter = QStringLiteral("Won deals");
  FFrame->LoadView(&chosen);
  ASSERT_NE(Fin().Filter(), nullptr);
  FFrame->SetActiveTab(TAnalyzeTab::Data);

  TKDXView gone;
  gone.TabName = QStringLiteral("tbNoSuchTab");
  gone.Filter = QStringLiteral("No such filter");
  gone.ChartRatio = QStringLiteral("No such ratio");
  gone.ChartSelectedType = TSelectedType::Cluster;
  gone.Cluster()->Name = QStringLiteral("No such manager");
  gone.Cluster()->Parameter = QStringLiteral("Manager");
  FFrame->LoadView(&gone);
  EXPECT_EQ(FFrame->ActiveTab(), TAnalyzeTab::Data) << "an unknown tab keeps the current one";
  EXPECT_EQ(Fin().Filter(), nullptr);
  EXPECT_EQ(Filters().currentIndex(), 0);
  EXPECT_EQ(Filters().currentText(), GlobalStrings.WithoutFilter);
  // The fallback to the sum depends on a money column, so the test first makes sure the example
  // project has one.
  ASSERT_TRUE(Fin().IsMoneyUsed());
  EXPECT_EQ(FFrame->State().Ratio, Fin().RatioByType(TRatioType::Sum))
      << "a gone chart ratio gives the sum where a money column is set";
  // The manager named in the view does not exist, so the selection falls back to the first segment
  // of the first parameter.
  EXPECT_EQ(FFrame->State().Selection.SelectedCluster(),
            Fin().Parameters().front()->Clusters().front());
}

TEST_F(ViewsFrameTest, ANamedViewGivesItsTriggerToTheWorkingViewFoundByName) {
  // The working view is not the first one in this list.
  TKDXViews& views = *KdxFile().Views();
  // This shared pointer keeps the working view alive through Clear, so the same object can be
  // added back in second place.
  const std::shared_ptr<TKDXView> working = KdxFile().View();
  views.Clear();
  const std::shared_ptr<TKDXView> chosen = AddView(QStringLiteral("Chosen"));
  views.Add(working);
  chosen->Trigger()->UseTrigger = true;
  chosen->Trigger()->Ratio = QStringLiteral("Win rate");
  chosen->ChartRatios()->FromStringList({QStringLiteral("Sum")});
  ASSERT_EQ(views.Item(0), chosen);

  FFrame->ViewChanged(chosen);
  EXPECT_TRUE(working->Trigger()->UseTrigger);
  EXPECT_EQ(working->Trigger()->Ratio, "Win rate");
  EXPECT_NE(working->Trigger(), chosen->Trigger()) << "a copy";
  QStringList chartRatios;
  working->ChartRatios()->FillStringList(chartRatios);
  EXPECT_EQ(chartRatios, QStringList{"Sum"});
  // Choosing a named view copies its settings into the working view, which stays the active one;
  // the chosen name is remembered separately as the last view.
  EXPECT_EQ(views.ActiveView, "Automatic");
  EXPECT_EQ(FFrame->LastViewName(), "Chosen");
}

TEST_F(ViewsFrameTest, ASortedDataColumnSavedTwiceKeepsOneElementUnderItsParameterName) {
  FFrame->SetActiveTab(TAnalyzeTab::Data);
  QHeaderView& header = *DataGrid().horizontalHeader();
  int manager = -1;
  // The search starts at column 1, so the result -1 or 0 both mean that no usable column was
  // found.
  for (int column = 1; column < DataGrid().model()->columnCount(); ++column)
    if (DataGrid().model()->headerData(column, Qt::Horizontal).toString() == "Manager")
      manager = column;
  ASSERT_GT(manager, 0);
  // Sorting puts an arrow in front of the header text, which makes that text differ from the
  // parameter's name. The saved element must still use the plain name.
  emit header.sectionClicked(manager);
  ASSERT_EQ(DataGrid().model()->headerData(manager, Qt::Horizontal).toString(), "▲ Manager");
  header.resizeSection(manager, 240);

  FFrame->SaveView();
  // If the first save had stored the arrow, or the second looked the column up by its header text,
  // a further element would appear here.
  FFrame->SaveView();
  const TKDXDataColumns& stored = *KdxFile().DataColumns();
  int named = 0;
  for (const TKDXDataColumn& column : stored.All()) {
    EXPECT_FALSE(column.Name.startsWith(QStringLiteral("▲"))) << column.Name.toStdString();
    named += column.Name == "Manager" ? 1 : 0;
  }
  EXPECT_EQ(named, 1);
  EXPECT_EQ(stored.ElementsByName(QStringLiteral("Manager"))->Width, 240);
  // The stored index is the position on screen, not the model's column number, so it follows a
  // column the user has moved.
  EXPECT_EQ(stored.ElementsByName(QStringLiteral("Manager"))->Index, header.visualIndex(manager));
}

TEST_F(ViewsFrameTest, AViewsSegmentIsTheBoardsCurrentCell) {
  TCluster* segment = Column("Stage").Clusters().at(1);
  TKDXView view;
  view.TabName = QStringLiteral("tbFullPivot");
  view.ChartSelectedType = TSelectedType::Cluster;
  view.Cluster()->Name = segment->Name();
  view.Cluster()->Parameter = QStringLiteral("Stage");
  FFrame->LoadView(&view);
  auto* board = FFrame->findChild<TKanbanBoard*>(QStringLiteral("sgAnalysis"));
  ASSERT_NE(board, nullptr);
  // The point holds the column in x and the row in y. A negative x would mean the segment has no
  // cell on the board.
  const QPoint cell = board->Controller().CellOf(segment);
  ASSERT_GE(cell.x(), 0);
  EXPECT_EQ(board->Grid().currentIndex().column(), cell.x());
  EXPECT_EQ(board->Grid().currentIndex().row(), cell.y());
  EXPECT_EQ(FFrame->State().Selection.SelectedCluster(), segment);
}

TEST_F(ViewsFrameTest, AProjectWithoutViewsGetsTheWorkingViewFirstOnSave) {
  // With no view left in the project, saving has to create the working view itself and fill in the
  // current tab.
  KdxFile().Views()->Clear();
  FFrame->SaveView();
  ASSERT_EQ(KdxFile().Views()->Count(), 1);
  EXPECT_EQ(KdxFile().Views()->Item(0)->Name, "Automatic");
  EXPECT_EQ(KdxFile().Views()->Item(0)->TabName, AnalyzeTabName(FFrame->ActiveTab()));
}

} // namespace
