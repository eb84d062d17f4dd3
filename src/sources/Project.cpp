/*
 * Ties a source document, the project file model and the finance engine into one analysis. The
 * creators open a document and AddDocument keeps it; LoadEngine then copies its table into the
 * engine, runs the loader and applies the stored periods. FKDX and the engine's kernel refer to
 * parts of FKdxFile, so code that replaces those parts must hand them over again. FLoadedTitles
 * decides whether the engine's columns still fit the next table.
 */
#include "Project.h"

#include "CrmDocumentBase.h"
#include "CrmScoringDocument.h"
#include "ExcelParameters.h"
#include "FileNameParts.h"
#include "FinanceDataLoader.h"
#include "TimeMoneyOptions.h"
#include "ovConstants.h"
#include "ovDbgReports.h"
#include "ovException.h"
#include "ovFunctions.h"
#include "ovSettings.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr int32_t CurrentKdxVersion = 43;
// The width of an analysed column that the data grid does not show.
constexpr float DefaultColumnWidth = 350;

bool IsRegularFile(const QString& AFileName) {
  return QFileInfo(AFileName).isFile();
}

} // namespace

// A table without rows gives an empty list whatever its column count, so it differs from a table
// that has titles.
QStringList TableTitles(const TStringTable& ATable) {
  QStringList titles;
  if (ATable.RowCount() == 0)
    return titles;
  titles.reserve(ATable.ColumnCount());
  for (int c = 0; c < ATable.ColumnCount(); ++c)
    titles.append(ATable.CellText(0, c));
  return titles;
}

// Position counts: "Date, Sum" against "Sum, Date" differs, while "date" against "Date" does not.
bool TitlesDiffer(const QStringList& AOld, const QStringList& ANew) {
  if (AOld.size() != ANew.size())
    return true;
  for (qsizetype i = 0; i < AOld.size(); ++i)
    if (AOld[i].compare(ANew[i], Qt::CaseInsensitive) != 0)
      return true;
  return false;
}

TProject::TProject()
    : FKdxFile(std::make_shared<TKDXKdxFile>()), FFin(std::make_unique<TFinance>()) {
  FKdxFile->AppVersion = GetAppVersion();
  FKDX = FKdxFile->Project();
  FKDX->IsBars = false;
  FKDX->ComparePeriod = TComparePeriod::Previous;
  FKDX->PeriodFast = TPeriodFast::All;
  FFin->SetProject(this);
  FFin->SetKDX(FKdxFile->Kernel());
  FFin->SetKdxFile(FKdxFile);
  FFinUi = std::make_unique<TFinanceDataPresentation>(*FFin);
  // Both callbacks hold this project's address, so the engine must not outlive it.
  FFin->SetOnShowSettings([this](TFinance& AKernel) { return ShowSettings(AKernel); });
  FFin->SetOnWarning([this](const QString& AText) { FWarnings << AText; });
}

// The presenter goes before the engine it was built over. The engine goes here rather than in
// member order, which would destroy FWarnings and FDataDocument, which it still refers to, ahead
// of it.
TProject::~TProject() {
  FFinUi.reset();
  FFin.reset();
  FDocuments.clear();
}

void TProject::ReportWarnings() {
  if (FWarnings.isEmpty())
    return;
  const QString text = FWarnings.join(u'\n');
  // Emptied before the text is shown, so a message that fails to show is not repeated with the
  // next report.
  FWarnings.clear();
  try {
    if (FIsSilentMode) {
      if (TOvLog* log = TOvLog::Instance())
        log->Warn(text);
    } else {
      ShowWarning(text);
    }
  } catch (...) {
    // Called while a failed load unwinds: the failure is what the user must see.
  }
}

bool TProject::ShowSettings(TFinance& AKernel) {
  return ExecuteTimeMoneyOptions(AKernel, FIsSilentMode, nullptr);
}

bool TProject::CreateFromFileName(const QString& AFileName, std::unique_ptr<TProject>& AProject) {
  QString fileName = AFileName;
  if (fileName.isEmpty()) {
    const TSettings* settings = Settings();
    if (!TDataManager::OpenDialog(fileName, settings ? settings->InitialOpenFolder() : QString()))
      return false;
  }
  auto project = std::make_unique<TProject>();
  bool result = false;
  if (IsKdxFileCheck(fileName)) {
    result = project->LoadFromFile(fileName);
  } else {
    std::shared_ptr<IDocument> document;
    if (TDataManager::LoadFromFile(fileName, document)) {
      std::shared_ptr<IDocumentDialog> dialog;
      // A document without a dialog is kept as loaded. With one, the document kept is the one the
      // dialog hands back, and a cancel leaves the result false.
      if (!TDataManager::CreateDialog(document, dialog)) {
        project->AddDocument(document);
        result = true;
      } else if (dialog->Execute(false)) {
        project->AddDocument(dialog->GetDocument());
        result = true;
      }
    }
    project->FNeedSave = true;
  }
  if (result && !project->FDocuments.empty())
    AProject = std::move(project);
  return result;
}

bool TProject::CreateFromDefineName(const QString& ADefineName,
                                    std::unique_ptr<TProject>& AProject) {
  std::shared_ptr<IDocument> document;
  TDataManager::CreateDocument(ADefineName, document);
  std::shared_ptr<IDocumentDialog> dialog;
  if (!TDataManager::CreateDialog(document, dialog) || !dialog->Execute(false))
    return false;
  // The project is made only after the dialog was accepted, so a cancel leaves AProject as it was.
  auto project = std::make_unique<TProject>();
  project->AddDocument(dialog->GetDocument());
  project->FNeedSave = true;
  AProject = std::move(project);
  return true;
}

// For /work/a.kdx naming "in/data.csv", /work/in/data.csv is tried first and then /work/data.csv.
QString TProject::ResolveDataFile(const QString& AName) const {
  const QString folder = QFileInfo(FFileFullName).absolutePath();
  const QString named = QDir::isRelativePath(AName) ? QDir(folder).filePath(AName) : AName;
  if (IsRegularFile(named))
    return named;
  const QString beside = QDir(folder).filePath(FileNamePart(AName));
  return IsRegularFile(beside) ? beside : QString();
}

bool TProject::LoadFromFile(const QString& AFileName) {
  // Set before the sources are opened, because ResolveDataFile takes the project's folder from it.
  FFileFullName = AFileName;
  FFin->SetIsTemplate(false);
  try {
    FKdxFile->LoadFromFile(AFileName);
  } catch (const Exception& e) {
    ShowError(e.Message());
    return false;
  }
  // Fetched again after the read, so that FKDX and the engine follow the model as it now stands.
  FKDX = FKdxFile->Project();
  FFin->SetKDX(FKdxFile->Kernel());
  if (FKdxFile->KdxVersion != CurrentKdxVersion) {
    ShowError(GlobalStrings.KdxFileVerWrong);
    return false;
  }
  FDocuments.clear();
  for (const TKDXSource& source : FKdxFile->DataSources()->All()) {
    const std::shared_ptr<TKDXParams>& params = source.Params();
    QString name = params ? params->DefinedName : QString();
    if (name.isEmpty())
      continue;
    // A name with an extension is a data file and must be found on disk; one without is a source's
    // define name and is passed on unchanged.
    if (!FileExtension(name).isEmpty()) {
      const QString found = ResolveDataFile(name);
      if (found.isEmpty()) {
        ShowError(QStringLiteral("File not found! ") + name);
        continue;
      }
      name = found;
    }
    std::shared_ptr<IDocument> document;
    TDataManager::CreateDocument(name, document);
    if (const auto base = std::dynamic_pointer_cast<TDocument>(document))
      base->SetParams(params);
    const bool loaded =
        document->GetIsFile() ? document->LoadFromFile(name) : document->SilentLoad();
    if (loaded)
      AddDocument(document);
  }
  // Sources that fail are passed over one by one; the load as a whole fails only when none was
  // opened.
  if (FDocuments.empty())
    return false;
  FNeedSave = false;
  return true;
}

TFinStatus TProject::UpdateFinance(bool AShowSettings) {
  if (FDocuments.empty())
    throw Exception(
        QStringLiteral("ERROR: [TProject.DoUpdateFinance] The project has no document"));
  return LoadEngine(FDocuments.front(), AShowSettings, true,
                    QStringLiteral("ERROR: [TProject.DoUpdateFinance] "));
}

void TProject::AdoptReportTemplate(const IDocument& ADocument) {
  const auto* crm = dynamic_cast<const TCrmDocumentBase*>(&ADocument);
  const std::shared_ptr<TRLTReport> report = crm ? crm->GetCurrentReport() : nullptr;
  // Once the project has a .kdx name, be it through SaveToFile, its own settings stand and no
  // template is taken. A document that is not a CRM one ends here too, with a null report.
  if (GetIsKdxFile() || !report || !report->Kernel())
    return;
  FKdxFile->SetKernel(report->Kernel());
  FKdxFile->SetViews(report->Views());
  FKdxFile->SetDataSources(report->DataSources());
  FKdxFile->SetProject(report->Project());
  FKdxFile->IsFromFile = report->IsFromFile;
  // FKDX has to follow the model's new project element, or the period settings would still be read
  // from and written to the old one.
  FKDX = report->Project();
  FFin->SetIsTemplate(true);
}

TFinStatus TProject::LoadFinanceFromDocument(const std::shared_ptr<IDocument>& ADocument,
                                             bool AShowSettings) {
  return LoadEngine(ADocument, AShowSettings, false,
                    QStringLiteral("ERROR: [TProject.LoadFinanceFromDocument] "));
}

TFinStatus TProject::LoadEngine(const std::shared_ptr<IDocument>& ADocument, bool AShowSettings,
                                bool AAsProjectDocument, const QString& AWhere) {
  const TStringTable& data = ADocument->GetData();
  // Row 0 holds the titles, so two rows are the least that give one row of data. This return comes
  // before the engine is touched, which keeps its earlier load.
  if (data.RowCount() < 2) {
    ShowError(GlobalStrings.Error + QStringLiteral(": ") + GlobalStrings.NoData);
    return TFinStatus::FinFatal;
  }
  // Columns built from another table would read cells by positions this one does not have.
  const QStringList titles = TableTitles(data);
  // An engine without parameters has no columns to protect, so the titles are not compared on a
  // first load. Otherwise the old columns are dropped and the options step is forced even when the
  // caller asked for none.
  if (!FFin->ParametersInitial().empty() && TitlesDiffer(FLoadedTitles, titles)) {
    FNeedConfig = true;
    FFin->Clear(true);
    AShowSettings = true;
  }
  const int columns = data.ColumnCount();
  TStringTable& initial = FFin->InitialData();
  // The engine shares the document's columns; the rating column is its own.
  initial = data;
  if (AAsProjectDocument) {
    // The rating column goes behind the source's own: with 5 source columns it gets index 5 and
    // the engine's table has 6.
    initial.SetColumnCount(columns + 1);
    initial.SetCell(0, columns, GlobalStrings.CorvexRating);
    TOvFieldTypes& kinds = ADocument->GetColumnTypes();
    // The list of kinds belongs to the document and survives this load. With 5 columns it grows
    // from 5 to 6 the first time; on a repeated load 6 no longer equals 5 and nothing is added
    // twice.
    if (kinds.Count() == columns)
      kinds.Add(TFieldType::ftDouble);
    if (const auto* excel = dynamic_cast<const IExcelParameters*>(ADocument.get()))
      FFin->SetHeaderData(excel->GetHeaderData());
  }
  FLoadedTitles = titles;
  // Aliases of the project file (time and money columns) resolve through the document's table.
  FDataDocument = ADocument;
  // The engine gets a bare address. FDataDocument keeps the wrapper behind it alive even after
  // AddDocument has dropped the document from the project.
  FFin->SetDataWrapper(&ADocument->GetDataObj());
  // Scoring reads the funnel of the CRM the rows came from.
  FFin->SetCrmDocument(dynamic_cast<const ICrmScoringDocument*>(ADocument.get()));
  // The document's and the engine's warnings of this load are told once it has ended, however
  // it ends.
  const TWarningsReport report(*this);
  for (const QString& warning : ADocument->GetLoadWarnings())
    FFin->Warn(warning);
  try {
    if (AAsProjectDocument)
      AdoptReportTemplate(*ADocument);
    FFin->SetKdxFile(FKdxFile);
    // AdoptReportTemplate may just have put another kernel into the model, so the engine is
    // pointed at the current one before the load.
    FFin->SetKDX(FKdxFile->Kernel());
    // The stored compare mode or fast period, set by the load before its segments are
    // recalculated.
    bool periodsSet = false;
    const std::function<void()> setPeriods = [this, &periodsSet] {
      periodsSet = true;
      if (FFin->IsComparePeriods())
        SetComparePeriod(FKDX->ComparePeriod);
      else
        SetPeriodFast(FKDX->PeriodFast);
    };
    TFinStatus status;
    // The load runs again with the same arguments for as long as it answers FinSettingsRepeat.
    do
      status = TFinanceDataLoader::LoadFromArray(*FFin, ADocument.get(), AShowSettings,
                                                 *FDataErrorQuestion, setPeriods);
    while (status == TFinStatus::FinSettingsRepeat);
    // The titles are cleared together with the engine, so that they do not describe columns it no
    // longer has.
    if (status == TFinStatus::FinSettingsCancel || status == TFinStatus::FinDataErr) {
      FFin->Clear(true);
      FLoadedTitles.clear();
    }
    // Only a cancel returns here; FinDataErr goes on to the period step below.
    if (status == TFinStatus::FinSettingsCancel) {
      FNewIniForm = !FNoIniForm;
      return status;
    }
    // A load that ended before its last steps leaves the periods to be set here.
    if (!periodsSet) {
      setPeriods();
      // The loader recalculates after it has called setPeriods. On this path it did not call it,
      // so the recalculation is done here.
      FFin->RecalculatePeriods(true);
    }
    return status;
  } catch (Exception& e) {
    // The caught object itself is changed and rethrown, so the caller sees the new text and the
    // original exception type. Catching by value or const reference would break this.
    e.SetMessage(AWhere + e.Message());
    throw;
  }
}

void TProject::AddDocument(const std::shared_ptr<IDocument>& ADocument) {
  // Adding the current document again changes nothing, and its entry in the model's source list
  // stays as it is.
  if (!FDocuments.empty() && FDocuments.front() == ADocument)
    return;
  FDocuments.clear();
  FDocuments.push_back(ADocument);
  // The model's source list is rebuilt to match the single document; the parameters are filled in
  // only for a TDocument.
  auto sources = std::make_shared<TKDXDataSources>();
  auto source = std::make_shared<TKDXSource>();
  if (const auto base = std::dynamic_pointer_cast<TDocument>(ADocument))
    source->SetParams(base->Params());
  sources->Add(source);
  FKdxFile->SetDataSources(sources);
  FFin->SetProjectName(GetDocumentName());
}

bool TProject::SaveToFile(const QString& AFileName) {
  // LoadFromFile refuses every version but this one, so the file is stamped with it whatever the
  // model held before.
  FKdxFile->KdxVersion = CurrentKdxVersion;
  if (!FDocuments.empty()) {
    // The list may be empty, for instance when it came from a report template; the entry added
    // here takes the document's parameters.
    if (FKdxFile->DataSources()->IsEmpty())
      FKdxFile->DataSources()->Add(std::make_shared<TKDXSource>());
    if (const auto base = std::dynamic_pointer_cast<TDocument>(FDocuments.front()))
      FKdxFile->Source()->SetParams(base->Params());
    if (const auto crm = std::dynamic_pointer_cast<ICrmDocument>(FDocuments.front()))
      crm->SaveUserFields();
  }
  // The engine's settings go into the model before it is written, or the file would hold the
  // earlier ones.
  FFin->SaveToKDX();
  try {
    FKdxFile->SaveToFile(AFileName);
  } catch (const Exception& e) {
    ShowError(e.Message());
    return false;
  }
  // The name and the flag change only after the write succeeded, so a failed save leaves the
  // project under its old name with NeedSave as it was.
  FFileFullName = AFileName;
  FFin->SetProjectName(GetDocumentName());
  FNeedSave = false;
  return true;
}

bool TProject::Reload(bool AShowDialog) {
  // Clears the flag on every way out, including an exception that the loop does not catch.
  struct TReloadingGuard {
    TProject& Project;
    ~TReloadingGuard() { Project.FIsReLoading = false; }
  } guard{*this};
  FIsReLoading = true;
  FNeedConfig = false;
  bool result = true;
  for (const std::shared_ptr<IDocument>& document : FDocuments) {
    // Copied out beforehand, because the reload changes the table the titles come from. When a
    // failed reload keeps the old table, the titles match and NeedConfig stays false.
    const QStringList before = TableTitles(document->GetData());
    document->SetIsShowDialog(AShowDialog);
    try {
      if (!document->Reload())
        result = false;
    } catch (const Exception& e) {
      // A source that cannot be read any more keeps its last table.
      ShowError(e.Message());
      result = false;
    }
    FNeedConfig = TitlesDiffer(before, TableTitles(document->GetData()));
  }
  return result;
}

void TProject::SaveColumnSettingAndCache(const std::vector<int>& AGridColumnWidths) {
  TKDXColumnsList& columns = *FKdxFile->ColumnsList();
  // Every column is hidden first and the analysed ones are shown again below. Columns no longer
  // analysed stay in the list, hidden, behind the others.
  for (TKDXCN& column : columns.All())
    column.Visible = false;
  const std::vector<TParameter*>& parameters = FFin->Parameters();
  for (int i = 0; i < int(parameters.size()); ++i) {
    const TParameter& parameter = *parameters[std::size_t(i)];
    std::shared_ptr<TKDXCN> element = columns.ElementsByName(parameter.Name());
    if (!element) {
      element = std::make_shared<TKDXCN>();
      element->Name = parameter.Name();
      columns.Add(element);
    }
    const int at = columns.IndexOf(element.get());
    // With A, B, C stored and C, A analysed, the first pass swaps C and A to give C, B, A; the
    // second swaps A and B to give C, A, B, with B hidden.
    if (at != i) {
      // The element moves to position i, the one there takes its old place.
      const std::shared_ptr<TxmlBase> other = columns.Items(i);
      columns.Delete(at);
      columns.Insert(at, other);
      columns.Delete(i);
      columns.Insert(i, element);
    }
    element->PeriodClustersType = parameter.PeriodClustersType();
    element->Name = parameter.Name();
    element->Visible = true;
    // The last grid width is not used: of 4 widths, columns 0 to 2 take theirs and column 3 gets
    // 350. The cast to int makes the bound -1 for an empty list, where an unsigned size would wrap
    // round.
    element->Width = i < int(AGridColumnWidths.size()) - 1
                         ? float(AGridColumnWidths[std::size_t(i)])
                         : DefaultColumnWidth;
  }
}

bool TProject::IsCRM() const {
  return !FDocuments.empty() && std::dynamic_pointer_cast<ICrmDocument>(FDocuments.front());
}

void TProject::ClearCache() {
  if (const auto crm = FDocuments.empty()
                           ? nullptr
                           : std::dynamic_pointer_cast<ICrmDocument>(FDocuments.front()))
    crm->ClearCache();
}

// The answer tells whether there was a CRM document to update, not how the update went.
bool TProject::FullUpdate() {
  const auto crm =
      FDocuments.empty() ? nullptr : std::dynamic_pointer_cast<ICrmDocument>(FDocuments.front());
  if (crm)
    crm->FullUpdate();
  return crm != nullptr;
}

// The file name wins over the document's own name, so a saved project is called after its file.
QString TProject::GetDocumentName() const {
  if (!FFileFullName.isEmpty())
    return FileNamePart(FFileFullName);
  return FDocuments.empty() ? QString() : FDocuments.front()->GetName();
}

QString TProject::GetDocumentFullName() const {
  if (GetIsKdxFile())
    return FFileFullName;
  if (!FDocuments.empty() && FDocuments.front()->GetIsFile())
    return FDocuments.front()->GetFullPath();
  return {};
}

// An empty file name does not match, so a project made from a data file or a define name is no
// project file until it is saved as one.
bool TProject::IsKdxFileCheck(const QString& AFileName) {
  return FileExtension(AFileName) == QStringLiteral(".kdx");
}
