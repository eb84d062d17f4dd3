/*
 * Tests how views are listed, chosen, saved and deleted through the main window and its view
 * selector. Two tests cover the helper functions for the selector's items and size; the others
 * open copies of the example project in the main form and drive its widgets by object name. A
 * choice travels from a list or menu to a frame, and the checks read it back from the frame, the
 * project file's model and the widgets. Frames and projects live no longer than the form, so
 * references to them end with it.
 */
#include "ViewSelectorItems.h"

#include "OpenedProjectTest.h"

#include "KDXKdxFile.h"
#include "KDXView.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "Cluster.h"
#include "Ratio.h"
#include "RatioMenus.h"
#include "Project.h"
#include "RecordingDesktop.h"
#include "TabItemClose.h"
#include "TimeMoneyOptions.h"
#include "WorkspaceTestSupport.h"
#include "fTimeMoney.h"
#include "fmFiltersRatiosPlan.h"
#include "frmAnalyze.h"
#include "frmSelectView.h"
#include "ovConstants.h"
#include "ovDataSourceReg.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QTabWidget>
#include <QTableView>
#include <QHeaderView>

namespace {

std::shared_ptr<TKDXView> NamedView(const QString& AName) {
  auto view = std::make_shared<TKDXView>();
  view->Name = AName;
  return view;
}

// A project file model with the working view and AExtra views more.
std::unique_ptr<TKDXKdxFile> ProjectWithViews(int AExtra) {
  auto kdxFile = std::make_unique<TKDXKdxFile>();
  // The working view takes index 0, so "View 1" is at index 1 and so on.
  kdxFile->View();
  for (int i = 1; i <= AExtra; ++i)
    kdxFile->Views()->Add(NamedView(QStringLiteral("View %1").arg(i)));
  return kdxFile;
}

TEST(ViewSelectorItemsTest, TheWorkingViewShowsTheDocumentNameInBoldTheOthersIndented) {
  const std::unique_ptr<TKDXKdxFile> first = ProjectWithViews(1);
  const std::unique_ptr<TKDXKdxFile> second = ProjectWithViews(3);
  // A user view named like the document stays a view of its own.
  second->Views()->Item(2)->Name = QStringLiteral("Deals.kdx");
  // The first project gives two items and the second four, six in all. The second's working view
  // is therefore item 2, and its Item(2), the one renamed above, is item 4.
  std::vector<TViewSelectorItem> items = ViewSelectorItems(*first, QStringLiteral("Sales.kdx"));
  for (TViewSelectorItem& item : ViewSelectorItems(*second, QStringLiteral("Deals.kdx")))
    items.push_back(std::move(item));
  ASSERT_EQ(items.size(), 6U);
  int bold = 0;
  for (const TViewSelectorItem& item : items) {
    bold += item.Bold ? 1 : 0;
    EXPECT_EQ(item.Indent, item.Bold ? 0 : ViewSelectorIndent) << item.Text.toStdString();
  }
  EXPECT_EQ(bold, 2);
  EXPECT_EQ(items[0].Text, "Sales.kdx");
  EXPECT_EQ(items[2].Text, "Deals.kdx");
  // Items 2 and 4 carry the same text, so only the view tells them apart. The item holds it weakly
  // and does not keep a closed project's view alive.
  EXPECT_EQ(items[2].View.lock(), second->View()) << "the bold item stands for the working view";
  EXPECT_EQ(items[4].Text, "Deals.kdx");
  EXPECT_EQ(items[4].View.lock(), second->Views()->Item(2));
}

TEST(ViewSelectorItemsTest, TheHeightHoldsFiveToFifteenRowsAndTheWidthTheWidestText) {
  struct TCase {
    int Items;
    int Rows;
  };
  // The formula has a fixed part of 30 + 27 and 20 for each row. One item still gets five rows,
  // 157; six items give 177; twenty are cut to fifteen rows, 357.
  for (const TCase& c : {TCase{1, 5}, TCase{5, 5}, TCase{6, 6}, TCase{15, 15}, TCase{20, 15}})
    EXPECT_EQ(ViewSelectorHeight(30, 20, c.Items), 30 + 20 * c.Rows + 27) << c.Items << " items";
  // The widest text decides, never below the first argument: 190 gives 211, which is 21 more than
  // the text, while 150 with the same addition stays under 200.
  EXPECT_EQ(ViewSelectorWidth(200, {100, 150}), 200);
  EXPECT_EQ(ViewSelectorWidth(200, {100, 190}), 211);
}

// The main window with copies of the example project opened from its folders.
class MainFormViewsTest : public TOpenedProjectTest {
protected:
  // A folder for each copy lets a test open the example twice under different paths.
  QString CopyInto(const QString& AFolder) {
    QDir(Home()).mkpath(AFolder);
    return CopyExampleProject(Home() + u'/' + AFolder);
  }
  // Searches the whole main form for the name and type. It throws when nothing fits, since it has
  // to return a reference. For a name that occurs more than once, narrow the search to a parent
  // first, as SaveTo does.
  template <typename T> T& Find(const char* AName) {
    T* found = Form().findChild<T*>(QString::fromLatin1(AName));
    if (!found)
      throw Exception(QStringLiteral("No ") + QString::fromLatin1(AName));
    return *found;
  }
  QComboBox& Views() { return Find<QComboBox>("cbeViews"); }
  // The ribbon's box; the selector holds a copy of the same name.
  QComboBox& SaveTo() {
    return *Find<QWidget>("grViews").findChild<QComboBox*>(QStringLiteral("cbeViewSaveTo"));
  }
  QStringList Texts(const QComboBox& AList) {
    QStringList texts;
    for (int i = 0; i < AList.count(); ++i)
      texts << AList.itemText(i);
    return texts;
  }
  QStringList ViewNames(TFrameAnalyze& AFrame) {
    QStringList names;
    AFrame.Project()->KdxFile()->Views()->FillStringList(names);
    return names;
  }

};

TEST_F(MainFormViewsTest, TheViewListsShowTheProjectsViewsWithTheWorkingViewTranslated) {
  TFrameAnalyze& frame = Open(CopyInto(QStringLiteral("a")));
  EXPECT_EQ(Texts(Views()),
            (QStringList{GlobalStrings.Automatic, "Managers", "Sources", "Trend"}));
  EXPECT_EQ(Texts(SaveTo()), Texts(Views()));
  EXPECT_EQ(Views().currentIndex(), 0) << "the frame shows the working view";

  // Choosing the third view loads it and makes it the target of "Save to:".
  Views().setCurrentIndex(2);
  // Qt sends activated only when a user picks an entry, not on setCurrentIndex, so the test emits
  // it itself.
  emit Views().activated(2);
  EXPECT_EQ(frame.LastViewName(), "Sources");
  EXPECT_EQ(frame.ActiveTab(), TAnalyzeTab::Ratios);
  EXPECT_EQ(SaveTo().currentIndex(), 2);
  // Moves the frame away from the tab that loading "Sources" gave it, so that the save has a
  // difference to store. The save goes to the view selected in "Save to:", here index 2.
  frame.SetActiveTab(TAnalyzeTab::CrossTable);
  Find<QAction>("acSaveView").trigger();
  EXPECT_EQ(frame.Project()->KdxFile()->Views()->GetByName(QStringLiteral("Sources"))->TabName,
            "tbCrossTable");
  EXPECT_FALSE(frame.NeedSave()) << "saved into the project file";
}

TEST_F(MainFormViewsTest, ANewViewTakesTheNameTheUserGivesMadeFree) {
  TFrameAnalyze& frame = Open(CopyInto(QStringLiteral("a")));
  // An empty answer stands for a cancelled input box; the four views of the example stay as they
  // are.
  FDesktop->AnswerInput(std::nullopt);
  Find<QAction>("acNewView").trigger();
  EXPECT_EQ(ViewNames(frame).size(), 4) << "a cancelled name makes no view";

  FDesktop->AnswerInput(QStringLiteral("Managers"));
  // Switched before the view is made, because a new view records the frame's present state: its
  // TabName becomes "tbData" below.
  frame.SetActiveTab(TAnalyzeTab::Data);
  Find<QAction>("acNewView").trigger();
  ASSERT_EQ(ViewNames(frame).size(), 5);
  EXPECT_EQ(ViewNames(frame).back(), "Managers2");
  EXPECT_EQ(frame.Project()->KdxFile()->Views()->Item(4)->TabName, "tbData");
  EXPECT_EQ(frame.LastViewName(), "Managers2");
  EXPECT_EQ(Views().currentText(), "Managers2");
  // The new view is so far only in the model, unlike a save with acSaveView, which writes the
  // project file and clears this flag.
  EXPECT_TRUE(frame.NeedSave());
}

TEST_F(MainFormViewsTest, DeletingAViewUnderATranslatedInterfaceShowsTheWorkingView) {
  // Makes sure the main form exists before the text is replaced.
  Form();
  const QString saved = GlobalStrings.Automatic;
  GlobalStrings.Automatic = QStringLiteral("Автоматически");
  // The text is shared by the whole process; the guard puts it back also when an ASSERT ends the
  // test early.
  const auto restore = qScopeGuard([&saved] { GlobalStrings.Automatic = saved; });
  TFrameAnalyze& frame = Open(CopyInto(QStringLiteral("a")));
  Views().setCurrentIndex(1);
  emit Views().activated(1);
  // "Managers" opens on the Ratios tab and the working view on Kanban, so the tab tells below
  // which of them was loaded.
  ASSERT_EQ(frame.ActiveTab(), TAnalyzeTab::Ratios);
  Find<QAction>("acDeleteView").trigger();
  EXPECT_EQ(ViewNames(frame), (QStringList{"Automatic", "Sources", "Trend"}));
  EXPECT_EQ(frame.LastViewName(), "Automatic");
  EXPECT_EQ(frame.ActiveTab(), TAnalyzeTab::Kanban) << "the working view was loaded";
  EXPECT_EQ(Views().currentText(), "Автоматически");

  // The translated caption chosen again loads the view stored as "Automatic".
  Views().setCurrentIndex(1);
  // With "Managers" gone, index 1 is "Sources". This detour to the Ratios tab is what makes the
  // return to Kanban visible.
  emit Views().activated(1);
  ASSERT_EQ(frame.ActiveTab(), TAnalyzeTab::Ratios);
  Views().setCurrentIndex(0);
  emit Views().activated(0);
  EXPECT_EQ(frame.LastViewName(), "Automatic");
  EXPECT_EQ(frame.ActiveTab(), TAnalyzeTab::Kanban);

  // The working view itself is never deleted.
  Views().setCurrentIndex(0);
  Find<QAction>("acDeleteView").trigger();
  EXPECT_EQ(ViewNames(frame).size(), 3);
}

TEST_F(MainFormViewsTest, SavingToAViewThatCannotBeWrittenReportsOnceAndKeepsTheChanges) {
  const QString file = CopyInto(QStringLiteral("a"));
  TFrameAnalyze& frame = Open(file);
  frame.SetActiveTab(TAnalyzeTab::Data);
  ASSERT_TRUE(frame.NeedSave());
  // The project file's place is taken by a folder: no write can replace it.
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QDir().mkpath(file));
  Find<QAction>("acSaveView").trigger();
  EXPECT_EQ(FDesktop->Messages.size(), 1U);
  EXPECT_TRUE(frame.NeedSave());
  // The asterisk at the end of the tab's text marks unsaved changes.
  EXPECT_TRUE(Find<QTabWidget>("tbcAnalyze").tabText(0).endsWith(u'*'));

  // With no target selected there is nothing to save to, and the action reports that. The messages
  // are cleared so that the count starts anew.
  SaveTo().setCurrentIndex(-1);
  FDesktop->Messages.clear();
  Find<QAction>("acSaveView").trigger();
  ASSERT_EQ(FDesktop->Messages.size(), 1U);
  EXPECT_EQ(FDesktop->Messages.front().Text, GlobalStrings.NoViewsToSave);
}

TEST_F(MainFormViewsTest, TheSelectorListsEveryOpenProjectsViewsAndLoadsTheChosenOne) {
  TFrameAnalyze& first = Open(CopyInto(QStringLiteral("a")));
  TFrameAnalyze& second = Open(CopyInto(QStringLiteral("b")));
  // A user view named like the document name.
  auto namedLikeDocument = std::make_shared<TKDXView>();
  namedLikeDocument->Name = second.DocumentName();
  namedLikeDocument->TabName = QStringLiteral("tbData");
  second.Project()->KdxFile()->Views()->Add(namedLikeDocument);
  // The working view and the view named like the document get different tabs, so the tab shown
  // after a choice tells which one was loaded.
  second.Project()->KdxFile()->View()->TabName = QStringLiteral("tbCrossTable");

  Find<QPushButton>("UISelectView").click();
  TSelectView& selector = Form().SelectView();
  ASSERT_TRUE(selector.isVisible());
  QListWidget& list = *selector.findChild<QListWidget*>(QStringLiteral("lbViews"));
  // Four views of the first project and five of the second. Index 4 is the second project's
  // working view, and the view named like the document comes last, at 8.
  ASSERT_EQ(list.count(), 9);
  EXPECT_TRUE(list.item(0)->font().bold());
  EXPECT_TRUE(list.item(4)->font().bold());
  EXPECT_FALSE(list.item(1)->font().bold());

  // The bold item of the second project loads its working view, not the view named like it.
  selector.ChooseItem(4);
  EXPECT_FALSE(selector.isVisible());
  EXPECT_EQ(&Form().CurFrame(), &second);
  EXPECT_EQ(second.ActiveTab(), TAnalyzeTab::CrossTable);

  // An item of the first project activates its tab and loads the view.
  Find<QPushButton>("UISelectView").click();
  // Item 1 is "Managers" of the first project, chosen while the second one is current, so the form
  // has to change tabs before the view is loaded.
  selector.ChooseItem(1);
  EXPECT_EQ(&Form().CurFrame(), &first);
  EXPECT_EQ(first.LastViewName(), "Managers");
  EXPECT_EQ(first.ActiveTab(), TAnalyzeTab::Ratios);
}

TEST_F(MainFormViewsTest, TheSelectorsOptionsOpenTheEditorOnItsViewsAndTheListsFollowIt) {
  TFrameAnalyze& frame = Open(CopyInto(QStringLiteral("a")));
  Find<QPushButton>("UISelectView").click();
  TSelectView& selector = Form().SelectView();
  QToolButton* options = selector.findChild<QToolButton*>(QStringLiteral("sbacOptionsViews"));
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->defaultAction(), &Find<QAction>("acOptionsViews"));
  QString page;
  // Registered before the click, because the editor opens and closes within options->click(): page
  // is compared right after it. The page is read first, then a view is added and confirmed.
  WhenShown<TfmFiltersRatiosPlan>([&page](TfmFiltersRatiosPlan& AEditor) {
    page = AEditor.findChild<QTabWidget*>(QStringLiteral("TabControl"))->currentWidget()->objectName();
    AEditor.findChild<QPushButton*>(QStringLiteral("bViewAdd"))->click();
    AEditor.findChild<QPushButton*>(QStringLiteral("bOK"))->click();
  });
  options->click();
  EXPECT_EQ(page, "tbReports");
  EXPECT_FALSE(selector.isVisible());
  ASSERT_EQ(ViewNames(frame).size(), 5) << "the editor added a view";
  EXPECT_EQ(Texts(Views()).size(), 5) << "the view lists show it";
  EXPECT_EQ(Texts(Views()).back(), ViewNames(frame).back());
  EXPECT_EQ(Texts(SaveTo()), Texts(Views()));
}

TEST_F(MainFormViewsTest, ASelectorItemWhoseTabClosedDoesNothing) {
  TFrameAnalyze& first = Open(CopyInto(QStringLiteral("a")));
  Open(CopyInto(QStringLiteral("b")));
  Find<QPushButton>("UISelectView").click();
  TSelectView& selector = Form().SelectView();
  int chosen = 0;
  // Counts the choices the selector passes on. An item without a living view must not send the
  // signal at all.
  QObject::connect(&selector, &TSelectView::ViewChosen, &selector, [&chosen] { ++chosen; });
  QTabWidget& tabs = Find<QTabWidget>("tbcAnalyze");
  // The second tab closes while the list is open.
  const QPointer<QWidget> closed = tabs.widget(1);
  ASSERT_TRUE(qobject_cast<TTabItemClose*>(closed.data())->Close());
  // The closed tab is deleted later, through a deferred-delete event. Ordinary event processing
  // may leave such events in the queue, so they are sent explicitly until the pointer is null.
  ASSERT_TRUE(ProcessEventsUntil([&closed] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return closed.isNull();
  }));
  // Items 0 to 3 belong to the first project and 4 to 7 to the second, so 5 is a view of the
  // closed tab. The list still has the row, but its view is gone.
  selector.ChooseItem(5);
  EXPECT_EQ(chosen, 0);
  selector.ChooseItem(1);
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(first.LastViewName(), "Managers");
}

TEST_F(MainFormViewsTest, ALinkedRatioIsOfferedToTheChartAndReReadAfterTheSubProjectsReload) {
  TFrameAnalyze& first = Open(CopyInto(QStringLiteral("a")));
  TFrameAnalyze& second = Open(CopyInto(QStringLiteral("b")));
  const QString sum = first.Project()->Fin().RatioByType(TRatioType::Sum)->Name();
  second.LinkRatio(first.DocumentName(), first.Project()->Fin().ProjectName(), sum);
  TFinance& fin = second.Project()->Fin();
  ASSERT_FALSE(fin.SubFins().empty());
  const QString linked = second.State().Ratio->Name();
  // Kept only to compare addresses. The ratio object is replaced below, so this pointer must not
  // be followed afterwards.
  const TRatio* before = fin.FindRatio(linked).get();
  QStringList listed;
  for (const QAction* item : Find<QMenu>("pmRates").actions())
    listed << item->text();
  EXPECT_TRUE(listed.contains(linked)) << "the chart's ratio menu offers the new ratio";

  Find<QTabWidget>("tbcAnalyze").setCurrentIndex(0);
  ASSERT_EQ(&Form().CurFrame(), &first);
  // Both calls run in this order with the first project current. Nothing is reloaded between them
  // here, yet the second project's linked ratio is a new object afterwards, and its frame has to
  // point to that one.
  Form().SaveSubsBeforeReload();
  Form().UpdateSubsAfterReload();
  const std::shared_ptr<TRatio> after = fin.FindRatio(linked);
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after.get(), before) << "the user ratios were read anew";
  EXPECT_NE(after->SubFinRatio(), nullptr);
  EXPECT_EQ(second.State().Ratio, after.get()) << "the frame's ratio is found again";
}

TEST_F(MainFormViewsTest, TheChartRatioMenuListsTheChartRatiosAndSetsTheChosenOne) {
  TFrameAnalyze& frame = Open(CopyInto(QStringLiteral("a")));
  QMenu& menu = Find<QMenu>("pmRates");
  ASSERT_FALSE(menu.actions().isEmpty());
  QAction* last = menu.actions().back();
  last->trigger();
  ASSERT_NE(frame.State().Ratio, nullptr);
  EXPECT_EQ(frame.State().Ratio->Name(), last->text());
  EXPECT_EQ(Find<QToolButton>("pbRates").text(), last->text());
  EXPECT_EQ(frame.findChild<QToolButton*>(QStringLiteral("pbRates"))->text(), last->text())
      << "the chart's own ratio button";
  int checked = 0;
  for (const QAction* item : menu.actions())
    checked += item->isChecked() ? 1 : 0;
  EXPECT_EQ(checked, 1);
  EXPECT_TRUE(last->isChecked());
}

TEST_F(MainFormViewsTest, BothChartRatioMenusListTheChartRatiosAndKeepTheChosenOneChecked) {
  TFrameAnalyze& frame = Open(CopyInto(QStringLiteral("a")));
  const TFinance& fin = frame.Project()->Fin();
  QStringList expected;
  for (const TRatio* ratio : ChartRatioChoices(fin))
    expected << ratio->Name();
  ASSERT_LT(expected.size(), int(fin.Ratios().size())) << "the example has ratios no chart shows";
  QMenu* frameMenu = frame.findChild<QToolButton*>(QStringLiteral("pbRates"))->menu();
  ASSERT_NE(frameMenu, nullptr);
  for (QMenu* menu : {frameMenu, &Find<QMenu>("pmRates")}) {
    SCOPED_TRACE(menu == frameMenu ? "the chart's menu" : "the main window's menu");
    // Emitting aboutToShow lets the menu bring its items up to date without opening it. The
    // actions are fetched after that, on each call.
    const auto items = [menu] {
      emit menu->aboutToShow();
      return menu->actions();
    };
    QStringList listed;
    for (const QAction* item : items())
      listed << item->data().toString();
    EXPECT_EQ(listed, expected);
    // The last item, chosen twice: the second click on a checked item leaves it checked.
    QAction* last = items().back();
    last->trigger();
    last->trigger();
    ASSERT_NE(frame.Ratio(), nullptr);
    EXPECT_EQ(frame.Ratio()->Name(), expected.back());
    const auto expectOnlyLastChecked = [](const QList<QAction*>& AItems) {
      int checked = 0;
      for (const QAction* item : AItems)
        checked += item->isChecked() ? 1 : 0;
      EXPECT_EQ(checked, 1);
      EXPECT_TRUE(AItems.back()->isChecked());
    };
    // Checked as the clicks left the marks, and once more after the menu was told it is about to
    // show.
    expectOnlyLastChecked(menu->actions());
    expectOnlyLastChecked(items());
    // Moves the choice off the last ratio, so that in the second menu's turn the click on the last
    // item has something to change.
    items().front()->trigger();
  }
}

TEST_F(MainFormViewsTest, AViewMadeSavedAndChosenAgainAfterReopeningShowsTheSameState) {
  const QString file = CopyInto(QStringLiteral("a"));
  TFrameAnalyze& frame = Open(file);
  TFinance& fin = frame.Project()->Fin();
  TParameter* stage = fin.FindParameterFromParameters(QStringLiteral("Stage"));
  ASSERT_NE(stage, nullptr);
  ASSERT_GT(stage->Clusters().size(), 1U);
  const QString segment = stage->Clusters().at(1)->Name();
  // From here the test builds a state with five marks: a segment, the bar style, the Count ratio,
  // the Data tab and a sorted column. Each of them is checked after reopening.
  frame.SetSelectedObject(stage->Clusters().at(1));
  frame.ApplyChartStyle(TChartStyle::Bar);
  QMenu& rates = Find<QMenu>("pmRates");
  ASSERT_GT(rates.actions().size(), 1);
  QAction* count = nullptr;
  for (QAction* item : rates.actions())
    if (item->text() == GlobalStrings.Count)
      count = item;
  ASSERT_NE(count, nullptr);
  count->trigger();
  frame.SetActiveTab(TAnalyzeTab::Data);
  auto& grid = *frame.findChild<QTableView*>(QStringLiteral("grdData"));
  // Looked up before sorting, while the header still reads plain "Manager"; the arrow changes the
  // text afterwards. -1 means not found, and column 0 is left out of the search.
  int manager = -1;
  for (int column = 1; column < grid.model()->columnCount(); ++column)
    if (grid.model()->headerData(column, Qt::Horizontal).toString() == "Manager")
      manager = column;
  ASSERT_GT(manager, 0);
  // Sorted descending: a second click reverses.
  emit grid.horizontalHeader()->sectionClicked(manager);
  emit grid.horizontalHeader()->sectionClicked(manager);
  ASSERT_EQ(grid.model()->headerData(manager, Qt::Horizontal).toString(), "▼ Manager");
  // Copied as text, because the grid and its model do not survive the closing of the form.
  const QString firstManager = grid.model()->index(0, manager).data().toString();
  const QString lastManager =
      grid.model()->index(grid.model()->rowCount() - 1, manager).data().toString();
  // With equal values at both ends, the comparison after reopening could not tell one sort order
  // from the other.
  ASSERT_NE(firstManager, lastManager);
  FDesktop->AnswerInput(QStringLiteral("Mine"));
  Find<QAction>("acNewView").trigger();
  ASSERT_TRUE(frame.Save());

  // Reopened, the working view shows something else until the view is chosen.
  FForm.reset();
  // The frame, finance, cluster and grid references from above are dead now. Only the copied
  // strings and the column number may be used from here on.
  TFrameAnalyze& again = Open(file);
  again.SetActiveTab(TAnalyzeTab::Kanban);
  const int mine = Views().findText(QStringLiteral("Mine"));
  ASSERT_GE(mine, 0);
  Views().setCurrentIndex(mine);
  emit Views().activated(mine);
  EXPECT_EQ(again.LastViewName(), "Mine");
  EXPECT_EQ(again.ActiveTab(), TAnalyzeTab::Data);
  ASSERT_NE(again.State().Selection.SelectedCluster(), nullptr);
  EXPECT_EQ(again.State().Selection.SelectedCluster()->Name(), segment);
  EXPECT_EQ(again.SelectedType(), TSelectedType::Cluster);
  EXPECT_EQ(again.ChartStyle(), TChartStyle::Bar);
  ASSERT_NE(again.Ratio(), nullptr);
  EXPECT_EQ(again.Ratio()->Name(), GlobalStrings.Count);
  // The chart drawn is the view's, also on the Data tab.
  EXPECT_EQ(again.ChartModel().Kind, TChartStyle::Bar);
  EXPECT_TRUE(again.ChartModel().Title.contains(segment)) << again.ChartModel().Title.toStdString();
  EXPECT_TRUE(again.ChartModel().Title.endsWith(GlobalStrings.Count))
      << again.ChartModel().Title.toStdString();
  EXPECT_EQ(Find<QToolButton>("pbRates").text(), GlobalStrings.Count);
  auto& regrid = *again.findChild<QTableView*>(QStringLiteral("grdData"));
  ASSERT_NE(regrid.model(), nullptr);
  EXPECT_EQ(regrid.model()->headerData(manager, Qt::Horizontal).toString(), "▼ Manager");
  // The rows at both ends are compared too, so the arrow in the header is backed by the actual
  // order of the data.
  EXPECT_EQ(regrid.model()->index(0, manager).data().toString(), firstManager);
  EXPECT_EQ(regrid.model()->index(regrid.model()->rowCount() - 1, manager).data().toString(),
            lastManager);
}

} // namespace
