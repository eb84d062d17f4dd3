#pragma once

// One open analysis: the project file model, the source document, the engine and its cell
// presenter.

#include "DataErrorQuestion.h"
#include "FinanceDataPresentation.h"
#include "KDXKdxFile.h"
#include "KernelFin.h"
#include "ovDataSourceTypes.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The main window makes a project from a file or a source's define name, shows it in a tab and
// asks it to load the engine, save, reload its source and change the periods. Main thread only.
class TProject {
public:
  TProject();
  ~TProject();
  TProject(const TProject&) = delete;
  TProject& operator=(const TProject&) = delete;

  // A project over a project file or a data file; an empty name asks the user for a file.
  // False (and AProject untouched) when nothing was opened; the user has been told why.
  static bool CreateFromFileName(const QString& AFileName, std::unique_ptr<TProject>& AProject);
  // A project over a new document of a define name ("postgres", "Bitrix24"), set up in its
  // connection dialog. Raises for an unregistered name.
  static bool CreateFromDefineName(const QString& ADefineName, std::unique_ptr<TProject>& AProject);

  // --- Loading and saving ---------------------------------------------------------------------

  // Reads a project file and opens its data sources. A data file whose folder no longer holds
  // it is looked for beside the project file. False, with a message, for a file of another
  // version than 43 or when no source could be opened.
  bool LoadFromFile(const QString& AFileName);
  // Writes the project file atomically. False, with a message, when the file cannot be written:
  // the previous file stays whole and the project keeps its state.
  bool SaveToFile(const QString& AFileName);
  // Copies the first document's table into the engine, with an empty rating column at its end,
  // and loads it; then applies the stored compare mode or fast period. A table whose columns are
  // not those the engine was built from is loaded afresh, with the options step (NeedConfig is
  // set). With fewer than two rows: a message and FinFatal. Raises, with the place in front of
  // the message, what the load raised.
  TFinStatus UpdateFinance(bool AShowSettings);
  // The same for ADocument's table as it is: no rating column.
  TFinStatus LoadFinanceFromDocument(const std::shared_ptr<IDocument>& ADocument,
                                     bool AShowSettings);
  // Asked about rows whose amount does not read as a number; silent (ignore all) until set.
  void SetDataErrorQuestion(std::shared_ptr<IDataErrorQuestion> AQuestion) {
    FDataErrorQuestion = std::move(AQuestion);
  }
  // Keeps ADocument as the project's only document and names the project after it.
  void AddDocument(const std::shared_ptr<IDocument>& ADocument);
  // Reloads every document; True when all of them reloaded. NeedConfig tells afterwards whether
  // the column titles changed. The engine is left alone until the next update finance.
  bool Reload(bool AShowDialog);
  // Stores the analysed columns, in their order, with the widths of the data grid's columns,
  // in the project file's column list.
  void SaveColumnSettingAndCache(const std::vector<int>& AGridColumnWidths);

  // --- CRM actions: on the first document when it is a CRM document ---------------------------

  bool IsCRM() const;
  void ClearCache();
  bool FullUpdate();

  // --- Periods --------------------------------------------------------------------------------

  TComparePeriod GetComparePeriod() const { return FKDX->ComparePeriod; }
  // Stores the mode and sets the engine's current and base periods for it.
  void SetComparePeriod(TComparePeriod AValue);
  TPeriodFast GetPeriodFast() const { return FKDX->PeriodFast; }
  // Stores the fast period and sets the engine's current period for it.
  void SetPeriodFast(TPeriodFast AValue);

  void Compare28days();
  void CompareCurDayYesterday();
  void CompareCurMonthSameLastMonth();
  void CompareCurWeekSameLastWeek();
  void CompareCurYearSameLastYear();
  void CompareLast2Months();
  void CompareLast2Weeks();
  void CompareSmart28();

  // The reference moment of the periods: now, or for an example project (whose data is old) the
  // time of the last row.
  TDateTime NowOrLastOfTutorial() const;

  // --- Names and flags ------------------------------------------------------------------------

  QString GetDocumentName() const;
  QString GetDocumentFullName() const;
  bool GetIsKdxFile() const { return IsKdxFileCheck(FFileFullName); }
  // The extension is exactly ".kdx" (letter case matters).
  static bool IsKdxFileCheck(const QString& AFileName);
  bool GetIsBars() const { return FKDX->IsBars; }
  void SetIsBars(bool AValue) { FKDX->IsBars = AValue; }
  bool IsReLoading() const { return FIsReLoading; }
  void SetIsReLoading(bool AValue) { FIsReLoading = AValue; }
  bool NeedSave() const { return FNeedSave; }
  void SetNeedSave(bool AValue) { FNeedSave = AValue; }
  // The column titles of a document changed on the last reload.
  bool NeedConfig() const { return FNeedConfig; }
  bool NewIniForm() const { return FNewIniForm; }
  bool NoIniForm() const { return FNoIniForm; }
  void SetNoIniForm(bool AValue) { FNoIniForm = AValue; }
  bool IsSilentMode() const { return FIsSilentMode; }
  void SetIsSilentMode(bool AValue) { FIsSilentMode = AValue; }
  static QString GetFileTypes() { return QStringLiteral("*.kdx"); }
  static QString GetFilterString() { return QStringLiteral("Talwaris(*.kdx)|*.kdx"); }

  const std::shared_ptr<TKDXProject>& KDX() const { return FKDX; }
  const std::shared_ptr<TKDXKdxFile>& KdxFile() const { return FKdxFile; }
  const std::vector<std::shared_ptr<IDocument>>& Documents() const { return FDocuments; }
  TFinance& Fin() const { return *FFin; }
  const TFinanceDataPresentation& FinUi() const { return *FFinUi; }
  const QString& FileFullName() const { return FFileFullName; }

private:
  // Copies the table into the engine, loads it and sets the periods; AWhere names the operation
  // in the message of a failure. The project's own document also brings the rating column, its
  // header data and its current report template.
  TFinStatus LoadEngine(const std::shared_ptr<IDocument>& ADocument, bool AShowSettings,
                        bool AAsProjectDocument, const QString& AWhere);
  // A project that is not a project file takes the settings of its CRM document's current
  // report template, sharing its elements.
  void AdoptReportTemplate(const IDocument& ADocument);
  // The engine's options step.
  bool ShowSettings(TFinance& AKernel);
  // Tells the engine's warnings gathered since the last report in one message (logged in
  // silent mode), so that no box opens in the middle of a calculation.
  void ReportWarnings();
  struct TWarningsReport {
    explicit TWarningsReport(TProject& AProject) : Project(AProject) {}
    ~TWarningsReport() { Project.ReportWarnings(); }
    TProject& Project;
  };
  void SetPeriods(TDateTime ACurFrom, TDateTime ACurTo, TDateTime ABaseFrom, TDateTime ABaseTo);
  // The data file a project file names: its path when a regular file is there (a relative path
  // taken from the project's folder), else the file of that name beside the project file, else
  // empty.
  QString ResolveDataFile(const QString& AName) const;

  bool FNeedSave = false;
  std::shared_ptr<TKDXKdxFile> FKdxFile;
  std::shared_ptr<TKDXProject> FKDX;
  std::vector<std::shared_ptr<IDocument>> FDocuments;
  std::unique_ptr<TFinance> FFin;
  bool FNewIniForm = false;
  bool FNoIniForm = false;
  std::unique_ptr<TFinanceDataPresentation> FFinUi;
  bool FNeedConfig = false;
  bool FIsSilentMode = false;
  QString FFileFullName;
  bool FIsReLoading = false;
  std::shared_ptr<IDataErrorQuestion> FDataErrorQuestion =
      std::make_shared<TSilentDataErrorQuestion>();
  // The titles of the table the engine's columns were built from.
  QStringList FLoadedTitles;
  // The engine's warnings not yet told.
  QStringList FWarnings;
  // The document the engine was last loaded from: its table wrapper is the engine's data link.
  std::shared_ptr<IDocument> FDataDocument;
};

// Whether two title rows name different columns: another number of titles, or a title that
// differs other than in letter case.
bool TitlesDiffer(const QStringList& AOld, const QStringList& ANew);
// The titles (row 0) of a table.
QStringList TableTitles(const TStringTable& ATable);
