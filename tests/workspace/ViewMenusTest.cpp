/*
 * Tests the list of a project's views and the menu entries that turn a ratio into a custom ratio.
 * The first tests call helper functions on bare project-file models. The next ones take ratios and
 * segments from the loaded example project and add to its file model, where a custom ratio refers
 * to its filter by name. The last group opens two copies in frames of one window and triggers the
 * entries a frame puts into a menu, so a change has to pass from the file model into the engine of
 * the same project or of the other one.
 */
#include "RatioMenus.h"
#include "ViewList.h"

#include "Cluster.h"
#include "ExampleProjectTest.h"
#include "KDXFilter.h"
#include "KDXKdxFile.h"
#include "KDXKernel.h"
#include "KDXRatio.h"
#include "KDXView.h"
#include "MenuRatio.h"
#include "Ratio.h"
#include "WorkspaceTestSupport.h"
#include "frmAnalyze.h"
#include "ovConstants.h"
#include "ovDataSourceReg.h"
#include "KernelFin.h"
#include "Project.h"
#include "RecordingDesktop.h"

#include <QDir>
#include <QMenu>
#include <QPointer>

namespace {

// The interface's text for the working view, translated for the test's length.
class TScopedAutomaticText {
public:
  // GlobalStrings is shared by the whole process. The old text is kept here and put back by the
  // destructor, also when a failed ASSERT leaves the test early.
  explicit TScopedAutomaticText(const QString& AText) : FSaved(GlobalStrings.Automatic) {
    GlobalStrings.Automatic = AText;
  }
  ~TScopedAutomaticText() { GlobalStrings.Automatic = FSaved; }

private:
  QString FSaved;
};

std::shared_ptr<TKDXView> NamedView(const QString& AName) {
  auto view = std::make_shared<TKDXView>();
  view->Name = AName;
  return view;
}

TEST(ViewListTest, AProjectWithoutViewsGetsTheWorkingViewShownTranslated) {
  const TScopedAutomaticText russian(QStringLiteral("Автоматически"));
  TKDXKdxFile kdxFile;
  kdxFile.Views()->Clear();
  // No view is left after Clear, so ViewItems itself has to supply the working view and make it
  // active. Only the caption is translated; the stored name stays "Automatic".
  const std::vector<TViewItem> items = ViewItems(kdxFile);
  ASSERT_EQ(items.size(), 1U);
  EXPECT_EQ(items.front().Caption, "Автоматически");
  EXPECT_EQ(items.front().View->Name, "Automatic");
  EXPECT_EQ(kdxFile.Views()->ActiveView, "Automatic");
}

TEST(ViewListTest, AnEntryIsFoundByItsViewNeverByItsCaption) {
  const TScopedAutomaticText russian(QStringLiteral("Автоматически"));
  TKDXKdxFile kdxFile;
  TKDXViews& views = *kdxFile.Views();
  views.Add(NamedView(QStringLiteral("Managers")));
  // A user view named like the translated caption of the working view.
  views.Add(NamedView(QStringLiteral("Автоматически")));
  // Makes sure the working view exists. It becomes item 0, ahead of the two views added before
  // this call.
  kdxFile.View();
  const std::vector<TViewItem> items = ViewItems(kdxFile);
  ASSERT_EQ(items.size(), 3U);
  // Both captions read the same, so a search by caption would stop at 0 for the user's view.
  // Comparing the stored names gives 2.
  EXPECT_EQ(items[0].Caption, items[2].Caption);
  EXPECT_EQ(ViewItemOf(items, QStringLiteral("Автоматически")), 2);
  EXPECT_EQ(ViewItemOf(items, QStringLiteral("Automatic")), 0);
  EXPECT_EQ(ViewItemOf(items, QStringLiteral("Managers")), 1);
  // An unknown name falls back to entry 0; with an empty list there is no entry to fall back to,
  // hence -1.
  EXPECT_EQ(ViewItemOf(items, QStringLiteral("Gone")), 0);
  EXPECT_EQ(ViewItemOf({}, QStringLiteral("Gone")), -1);
}

TEST(ViewListTest, ANewViewIsOfferedTheNextNumberAndGetsAFreeName) {
  EXPECT_EQ(ProposedViewName(2), GlobalStrings.View + QStringLiteral(" 2"));
  TKDXViews views;
  views.Add(NamedView(QStringLiteral("View 2")));
  const std::shared_ptr<TKDXView> added = AddNewView(views, QStringLiteral("View 2"));
  // A taken name gets a 2 put straight after it, so "View 2" becomes "View 22" and not "View 3".
  EXPECT_EQ(added->Name, "View 22");
  EXPECT_EQ(views.Count(), 2);
  EXPECT_EQ(views.Item(1), added);
  EXPECT_EQ(views.ActiveView, "View 22");
}

class RatioMenusTest : public TExampleProjectTest {
protected:
  // The part of the project file's model that holds the custom ratios and the filters.
  TKDXCode& Code() { return *FProject->KdxFile()->Code(); }
  // A hidden ratio the board offers for a segment.
  TRatio& Hidden() {
    // Throws on an empty list, since there is nothing to refer to. The list is built on each call,
    // and the tests expect the same first ratio every time.
    const std::vector<TRatio*> choices = SegmentRatioChoices(Fin());
    if (choices.empty())
      throw Exception(QStringLiteral("No hidden ratio"));
    return *choices.front();
  }
};

TEST_F(RatioMenusTest, TheChartMenuListsOnlyCurrentPeriodRatiosWithoutPlans) {
  const std::vector<TRatio*> choices = ChartRatioChoices(Fin());
  EXPECT_NE(std::ranges::find(choices, Fin().RatioByType(TRatioType::Count)), choices.end());
  // Counts the ratios the loop really checked. At zero the loop would pass without having tested
  // anything.
  int leftOut = 0;
  for (const std::shared_ptr<TRatio>& ratio : Fin().Ratios())
    if (ratio->RatioPeriod() != TRatioPeriod::Current || ratio->UserPlan()) {
      EXPECT_EQ(std::ranges::find(choices, ratio.get()), choices.end())
          << ratio->Name().toStdString();
      ++leftOut;
    }
  EXPECT_GT(leftOut, 0) << "the example has trend, base or planned ratios";
  for (const TRatio* ratio : SegmentRatioChoices(Fin())) {
    EXPECT_TRUE(IsChartRatio(*ratio));
    EXPECT_FALSE(ratio->IsUserRatio());
  }
  TRatio trend;
  trend.SetRatioPeriod(TRatioPeriod::Trend);
  EXPECT_FALSE(IsChartRatio(trend));
}

TEST_F(RatioMenusTest, TheWholeTableAndOthersGetNoSegmentRatio) {
  TParameter& manager = Column("Manager");
  EXPECT_FALSE(CanAddSegmentRatio(Fin(), Fin().All()));
  EXPECT_FALSE(CanAddSegmentRatio(Fin(), manager.Others()));
  EXPECT_TRUE(CanAddSegmentRatio(Fin(), *manager.Clusters().front()));
}

TEST_F(RatioMenusTest, ASegmentRatioComesFirstWithAFilterOfTheSegment) {
  const TCluster& segment = *Column("Manager").Clusters().front();
  const QString name = segment.Name();
  const int filters = Code().Filters()->Count();
  // This adds two entries: a filter with one condition, the segment in column Manager, and a ratio
  // at index 0 that holds the filter's name.
  const std::shared_ptr<TKDXRatio> ratio = AddSegmentRatio(Code(), segment, Hidden());
  EXPECT_EQ(Code().CustomRatios()->Item(0), ratio);
  EXPECT_EQ(ratio->Name, CorrectRatioName(name + ", " + Hidden().Name()));
  EXPECT_EQ(ratio->RatioType, Hidden().RatioType());
  EXPECT_EQ(ratio->Filter, name);
  ASSERT_EQ(Code().Filters()->Count(), filters + 1);
  const TKDXFilter& filter = *Code().Filters()->GetByName(name);
  ASSERT_EQ(filter.Parameters()->Count(), 1);
  EXPECT_EQ(filter.Parameters()->Item(0)->Name, "Manager");
  ASSERT_EQ(filter.Parameters()->Item(0)->Segments()->Count(), 1);
  EXPECT_EQ(filter.Parameters()->Item(0)->Segments()->Item(0)->Name, name);

  // The same cell again: a free ratio name, the segment's filter reused.
  const std::shared_ptr<TKDXRatio> again = AddSegmentRatio(Code(), segment, Hidden());
  EXPECT_EQ(again->Name, ratio->Name + "2");
  EXPECT_EQ(again->Filter, name);
  EXPECT_EQ(Code().Filters()->Count(), filters + 1);
  // The newest ratio takes index 0 again, so the one added before it moves down.
  EXPECT_EQ(Code().CustomRatios()->Item(0), again);
}

TEST_F(RatioMenusTest, AFilterNamedLikeTheSegmentOnAnotherColumnIsNotReused) {
  const TCluster& segment = *Column("Manager").Clusters().front();
  auto other = std::make_shared<TKDXFilter>();
  other->Name = segment.Name();
  // Same filter name, but the condition is on City. A filter is reused only if its condition fits
  // as well, so a second one is made with a 2 after the name, and the ratio refers to that.
  other->Parameters()->Add(NewSegmentCondition(QStringLiteral("City"), segment.Name()));
  Code().Filters()->Add(other);
  const std::shared_ptr<TKDXRatio> ratio = AddSegmentRatio(Code(), segment, Hidden());
  EXPECT_EQ(ratio->Filter, segment.Name() + "2");
  EXPECT_EQ(other->Parameters()->Item(0)->Name, "City") << "the other filter stays as it was";
  const TKDXFilter* made = Code().Filters()->GetByName(segment.Name() + "2");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Parameters()->Item(0)->Name, "Manager");
}

TEST_F(RatioMenusTest, ALinkedRatioNamesItsDocumentAndProject) {
  const std::shared_ptr<TKDXRatio> linked = AddLinkedRatio(
      Code(), QStringLiteral("Deals.kdx"), QStringLiteral("/data/Deals.kdx"), QStringLiteral("Sum"));
  EXPECT_EQ(Code().CustomRatios()->Item(0), linked);
  EXPECT_EQ(linked->Name, "Deals.kdx: Sum");
  EXPECT_EQ(linked->SubProject, "/data/Deals.kdx");
  EXPECT_EQ(linked->SubProjectRatio, "Sum");
  // The project path is empty this time, yet the name still collides: it is built from the
  // document name and the ratio name alone.
  EXPECT_EQ(AddLinkedRatio(Code(), QStringLiteral("Deals.kdx"), QString(), QStringLiteral("Sum"))
                ->Name,
            "Deals.kdx: Sum2");
  // The extension is compared without regard to case.
  EXPECT_TRUE(IsLinkableProjectName(QStringLiteral("/data/Deals.KDX")));
  EXPECT_FALSE(IsLinkableProjectName(QStringLiteral("/data/Deals.csv")));
}

// Two open copies of the example project, A and B, in one window.
class RatioMenuFramesTest : public WorkspaceTest {
protected:
  void SetUp() override {
    TDataManager::UnInitialize();
    RegisterDataSources();
    FWindow = std::make_unique<QWidget>();
    FA = OpenCopy(QStringLiteral("a"));
    FB = OpenCopy(QStringLiteral("b"));
  }
  void TearDown() override {
    // The window takes the frames still open with it, and only then is the data manager shut down.
    FWindow.reset();
    TDataManager::UnInitialize();
  }

  // Each copy lies in a folder of its own, so the two projects have different paths. FWindow owns
  // the frame; the QPointer turns null when a test deletes it.
  QPointer<TFrameAnalyze> OpenCopy(const QString& AFolder) {
    QDir(Home()).mkpath(AFolder);
    std::unique_ptr<TProject> project;
    if (!TProject::CreateFromFileName(CopyExampleProject(Home() + u'/' + AFolder), project))
      throw Exception(QStringLiteral("The example project did not open"));
    // Set before the update, so that the load asks no questions.
    project->SetIsSilentMode(true);
    if (project->UpdateFinance(true) != TFinStatus::FinOk)
      throw Exception(QStringLiteral("The example project did not load"));
    auto* frame = new TFrameAnalyze(Settings(), FWindow.get());
    frame->AddNewProject(std::move(project));
    return frame;
  }
  static QMenu* Submenu(QMenu& AMenu) {
    // Looks at direct children only, and gives null if the menu has no such submenu.
    return AMenu.findChild<QMenu*>(QStringLiteral("AddUserRatio"), Qt::FindDirectChildrenOnly);
  }
  // A on its Ratios tab with the sum as its ratio.
  void ShowSumOnRatiosTab() {
    TKDXView view;
    view.TabName = QStringLiteral("tbFastPivot");
    // The view stores the ratio under its English name, not under the name shown in the interface.
    view.ChartRatio = FA->Project()->Fin().RatioByType(TRatioType::Sum)->GetNameEnglish();
    FA->LoadView(&view);
  }
  static std::shared_ptr<TKDXRatio> FirstCustomRatio(TFrameAnalyze& AFrame) {
    return AFrame.Project()->KdxFile()->Code()->CustomRatios()->Item(0);
  }

  TScopedRecordingDesktop FDesktop;
  std::unique_ptr<QWidget> FWindow;
  QPointer<TFrameAnalyze> FA;
  QPointer<TFrameAnalyze> FB;
};

TEST_F(RatioMenuFramesTest, ABoardCellsHiddenRatioBecomesACustomRatioOfTheSegment) {
  TFinance& fin = FA->Project()->Fin();
  TCluster* segment = fin.FindParameterFromParameters(QStringLiteral("Manager"))->Clusters().front();
  TKDXView view;
  view.ChartSelectedType = TSelectedType::Cluster;
  view.Cluster()->Name = segment->Name();
  view.Cluster()->Parameter = QStringLiteral("Manager");
  FA->LoadView(&view);
  // The view holds only names; loading it has to resolve them to the very cluster object of this
  // project.
  ASSERT_EQ(FA->State().Selection.SelectedCluster(), segment);

  QMenu menu;
  FA->FillAddRatioMenu(menu);
  QMenu* submenu = Submenu(menu);
  ASSERT_NE(submenu, nullptr);
  EXPECT_TRUE(submenu->menuAction()->isVisible());
  EXPECT_EQ(submenu->title(), GlobalStrings.AddRatio + " \"" + segment->Name() + "\"");
  ASSERT_FALSE(submenu->actions().isEmpty());
  // The entry's text is the ratio's name, from which the name of the custom ratio is built below.
  // It is copied before the click changes the project.
  const QString hidden = submenu->actions().front()->text();
  submenu->actions().front()->trigger();
  const QString name = CorrectRatioName(segment->Name() + ", " + hidden);
  EXPECT_EQ(FirstCustomRatio(*FA)->Name, name);
  EXPECT_NE(fin.FindRatio(name), nullptr) << "the engine shows the new ratio";
  EXPECT_TRUE(FA->NeedSave());

}

TEST_F(RatioMenuFramesTest, TheRatiosTabsRatioIsLinkedIntoTheOtherProject) {
  ShowSumOnRatiosTab();
  const TRatio& sum = *FA->State().Ratio;
  QMenu menu;
  FA->FillAddRatioMenu(menu);
  QMenu* submenu = Submenu(menu);
  ASSERT_NE(submenu, nullptr);
  EXPECT_EQ(submenu->title(),
            GlobalStrings.AddRatio + " \"" + sum.Name() + "\" " + GlobalStrings.into);
  ASSERT_EQ(submenu->actions().size(), 1) << "one entry: B";
  EXPECT_EQ(submenu->actions().front()->text(), FB->Project()->Fin().ProjectName());

  submenu->actions().front()->trigger();
  const std::shared_ptr<TKDXRatio> linked = FirstCustomRatio(*FB);
  // The visible name uses the document name, while the link itself stores the project name, the
  // same text the menu entry shows for B.
  EXPECT_EQ(linked->Name, CorrectRatioName(FA->DocumentName() + ": " + sum.Name()));
  EXPECT_EQ(linked->SubProject, FA->Project()->Fin().ProjectName());
  EXPECT_EQ(linked->SubProjectRatio, sum.Name());
  // Held as a shared pointer and asked again after A is deleted: SubFinRatio leads into A while A
  // is open and is null afterwards.
  const std::shared_ptr<TRatio> ratio = FB->Project()->Fin().FindRatio(linked->Name);
  ASSERT_NE(ratio, nullptr);
  EXPECT_NE(ratio->SubFinRatio(), nullptr);
  EXPECT_TRUE(FB->NeedSave());
  EXPECT_TRUE(FDesktop->Messages.empty()) << "a project file needs no saving before a link";

  // Closing A leaves B's ratio without a value, and B keeps working.
  delete FA.data();
  EXPECT_EQ(ratio->SubFinRatio(), nullptr);
  // Neither call has a result to compare; the check is that both get through with the ratio that
  // lost its source.
  FB->RefreshAll();
  FB->SaveView();
}

TEST_F(RatioMenuFramesTest, AnItemWhoseProjectClosedBeforeTheClickDoesNothing) {
  ShowSumOnRatiosTab();
  QMenu menu;
  FA->FillAddRatioMenu(menu);
  ASSERT_EQ(Submenu(menu)->actions().size(), 1);
  // The menu is filled while B is open, so its item outlives its target. B's ratios cannot be read
  // after the delete; A's count shows that the click did not add the link to A instead.
  const int ratios = FA->Project()->KdxFile()->Code()->CustomRatios()->Count();
  delete FB.data();
  Submenu(menu)->actions().front()->trigger();
  EXPECT_EQ(FA->Project()->KdxFile()->Code()->CustomRatios()->Count(), ratios);
  EXPECT_TRUE(FDesktop->Messages.empty());
}

} // namespace
