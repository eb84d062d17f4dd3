#pragma once

#include "DocumentOpener.h"
#include "OpenQueue.h"
#include "ViewList.h"
#include "ovAttributes.h"

#include <QHash>
#include <QMainWindow>
#include <QMessageBox>
#include <QRect>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QToolButton;
class TFrameAnalyze;
class TKDXView;
class TSelectView;
class QScrollArea;
class QTabWidget;
class TDocumentFrame;
class TRibbonPeriods;
class TSettings;
class TTabItemClose;

// The program's main window: a ribbon above a tab control that holds one tab per open document
// and, always last, the "+" tab with the start page.
class TMainForm final : public QMainWindow {
  Q_OBJECT

public:
  static constexpr ConstraintsAttribute Constraints{700, 400};

  // Asks whether to save the changes of a document before its tab closes: Yes, No or Cancel.
  using TAskSaveChanges = std::function<QMessageBox::StandardButton(const QString& AText)>;

  // Restores the window from ASettings; 500 ms later opens the documents of the command line
  // (or of the last run) and runs the command of a command-line run.
  TMainForm(TSettings& ASettings, std::unique_ptr<IDocumentOpener> AOpener,
            QWidget* AParent = nullptr);
  // Stores the window's state in the settings.
  ~TMainForm() override;

  // Queues a file for opening (the project's sub-projects open first, each in a tab); always
  // true. The lesson example is always opened fresh: its open tab closes without asking.
  bool OpenFile(const QString& AFileName, bool NoUser);
  bool LoadDocument(const QString& AFileName) { return OpenFile(AFileName, false); }
  // A later start of the program handed AFileName over: the window comes to the front and opens
  // it when it is an existing file.
  void HandOffReceived(const QString& AFileName);

  // The frame of the active document tab; raises when no document is active.
  TDocumentFrame& CurFrame() const;
  // Activates the tab of the file AFileName, when one is open.
  bool ActiveTabByFileName(const QString& AFileName);
  // Inserts a tab for AFrame before the "+" tab and activates it.
  void DocumentLoaded(std::unique_ptr<TDocumentFrame> AFrame);
  void FreeFrame(const TDocumentFrame& AFrame);

  bool HideMenu() const { return FHideMenu; }
  void SetHideMenu(bool AValue);

  void SetAskSaveChanges(TAskSaveChanges AAsk) { FAskSaveChanges = std::move(AAsk); }

  // Dropped files open this long after the drop, once the drag operation has ended.
  static constexpr int DropOpenDelay = 500;

  // The view lists of the ribbon and of the view selector, from the current frame's project:
  // its views, the one the frame shows selected.
  void FillViewCombos();
  // The chart's ratio menu pmRates: the current engine's chart ratios.
  void UpdateUserRatiosForChart();
  TSelectView& SelectView() const { return *FSelectView; }
  // After the current project was reloaded, the other projects that use sub-projects re-read
  // their user ratios and show their working view again.
  void UpdateSubsAfterReload();
  // Before a reload: those projects store what they show in their working view.
  void SaveSubsBeforeReload();

  // The commands of command-line runs. The active table with ";" and plain identifiers into the
  // file of argument 3 (none, nothing is written), then the window closes.
  void SaveToCSVFile();
  void ExportToGoogleSheet();
  // Mails the report to argument 3 under the header of argument 4 and closes without asking to
  // save; a mail that did not go fails the command.
  void ExportToEMailCommand();
  void ScoringCommand();
  void ListToCRMCommand();
  void MultiCommand() {}
  // False once a command did not do its job; the run then ends with exit code 1.
  bool CommandSucceeded() const { return FCommandSucceeded; }

  // The HTML report of what the open projects show: AOnlyCurrent the current project's working
  // view, otherwise every view of every document tab (the tabs switch while it is built, and
  // the active tab comes back). FHeader := AHeader, or the current document's name; it gets the
  // first Ratios view's evaluation. Raises EAbort when the user cancels.
  QString BuildHtmlReport(const QString& AHeader, bool AOnlyCurrent);
  // Builds the report of the current view, writes it and opens it in the browser; a failed
  // write opens nothing.
  void OpenReportInBrowser(bool AOnlyCurrent);
  // Mails the report of every tab to ARecipients (asked for when empty); true when it went.
  // A failure is shown with its reason; ASilent leaves out the success message.
  bool SendReportByMail(bool ASilent, const QString& ARecipients, const QString& AHeader);
  // The certificate authorities mail trusts instead of the system's; for tests only.
  void SetMailCaFile(const QString& ACaFile) { FMailCaFile = ACaFile; }

protected:
  void closeEvent(QCloseEvent* AEvent) override;
  void changeEvent(QEvent* AEvent) override;
  void moveEvent(QMoveEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  void dragEnterEvent(QDragEnterEvent* AEvent) override;
  void dragMoveEvent(QDragMoveEvent* AEvent) override;
  void dropEvent(QDropEvent* AEvent) override;

private:
  void CreateComponents();
  QWidget* CreateRibbon();
  void FormCreate();
  void RestoreWindow();
  void AfterFormCreate();
  // Runs the self tests the command line asks for; true when one ran.
  bool RunSelfTests();
  void ShowDocument(std::unique_ptr<IPendingDocument> ADocument, bool NoUser);
  void tbcAnalyzeChange(int AIndex);
  void FitTabs();
  void UpdateRibbonTabs();
  void RememberNormalRect();
  void TabCloseQuery(TTabItemClose& ATab, bool& ACanClose);
  void OnCloseTab(TTabItemClose& ATab);
  // The document tabs, in tab order.
  std::vector<TTabItemClose*> DocumentTabs() const;
  QString Caption() const;
  // The "View" group and the chart ratio button of the Additional page, and the view selector.
  QWidget* CreateViewGroup();
  void CreateViewSelector();
  // The "Ratios" group: the parameter button, its menu filled by the current frame.
  QWidget* CreateRatiosGroup();
  void ShowFastMenuOf(TFrameAnalyze* AFrame);
  TFrameAnalyze* CurAnalyzeFrame() const;
  // The frames other than the current one whose engines use sub-projects.
  std::vector<TFrameAnalyze*> SubProjectUsers() const;
  void cbeViewsChange(int AIndex);
  void acNewViewExecute();
  void acSaveViewExecute();
  void acDeleteViewExecute();
  void acOptionsViewsExecute();
  void acRatioExecute(const QString& AName);
  void UISelectViewClick();
  void HideViewSelector();
  void SelectViewChosen(QWidget* ATab, const std::shared_ptr<TKDXView>& AView);

  TSettings& FSettings;
  std::unique_ptr<IDocumentOpener> FOpener;
  TAskSaveChanges FAskSaveChanges;

  QHash<TTabItemClose*, TDocumentFrame*> FLinkTabs;
  TDocumentFrame* FCurFrame = nullptr;
  TOpenQueue FQueueLoadDocuments;
  bool FUpdated = true;
  bool FHideMenu = true;
  bool FIsFirstActivate = true;
  bool FIsChecksChanging = false;
  QRect FSaveWindowRect;
  QStringList FFilesToOpen;
  QString FHeader;
  bool FIsCommandLoadAndClose = false;
  bool FCommandSucceeded = true;
  bool FIsLastRowsURLLoaded = false;
  bool FExtRep = false;
  std::vector<TViewItem> FViewItems;
  QString FMailCaFile;

  // Components; tests find them by their object names.
  QWidget* layMenu;
  QTabWidget* tbcMenu;
  QWidget* tbMain;
  QScrollArea* sbMainRibbon;
  QWidget* tbChart;
  QWidget* tbScoring;
  QWidget* tbRobot;
  QWidget* tbHelp;
  QPushButton* uiFile;
  QPushButton* UISelectView;
  QPushButton* UIHideMenu;
  QPushButton* uiDates;
  QPushButton* btLog;
  QPushButton* btRaiseException;
  QTabWidget* tbcAnalyze;
  QWidget* tbStarter;
  QComboBox* cbeViews;
  QComboBox* cbeViewSaveTo;
  QAction* acNewView;
  QAction* acSaveView;
  QAction* acDeleteView;
  QAction* acOptionsViews;
  QToolButton* pbRates;
  QMenu* pmRates;
  QToolButton* pbFastPivot;
  QMenu* pmFastMenu;
  TSelectView* FSelectView;
  // The "Periods" controls of the main ribbon.
  TRibbonPeriods* FRibbonPeriods;
};
