/*
 * Keeps the process-wide registry of source kinds and makes documents and connection dialogs from
 * it. Registration creates the registry on demand; lookups scan the descriptions in registration
 * order and take the first match, so that order is part of the behaviour. Files are matched by
 * finding their extension inside a kind's masks, and a document's class name then leads to its
 * dialog and image index. Making a dialog links both sides: the form receives the document, and
 * the document keeps a weak reference to the dialog. The registry has no locking, and its entries
 * must not change while a found description is in use.
 */
#include "ovDataSourceTypes.h"

#include "FileNameParts.h"
#include "FormatText.h"
#include "HtmlContentType.h"
#include "IniDictionary.h"
#include "OpenFileDialog.h"
#include "ovConstants.h"
#include "ovFunctions.h"
#include "ovGlobals.h"

#include <QFileInfo>

namespace {

const QString DocExcelClassName = QStringLiteral("TDocExcel");
const QString DocHTMLClassName = QStringLiteral("TDocHTML");

// Dialogs and image indexes are keyed by class name and independent of the descriptions, so a
// class such as TClient1C_Base can have an image without being listed as a kind.
struct TRegistry {
  std::vector<TDescription> Descriptions; // in registration order, which decides matches
  std::map<QString, TDialogClass> Dialogs;
  std::map<QString, int> ImageIndexes;
};

// Gives the pointer itself, so that lookups can test for an absent registry without creating one
// and UnInitialize can reset it. The local static is built on first use, whichever caller comes
// first.
std::unique_ptr<TRegistry>& RegistryPointer() {
  static std::unique_ptr<TRegistry> registry;
  return registry;
}

TRegistry& Registry() {
  std::unique_ptr<TRegistry>& registry = RegistryPointer();
  // Also runs for a registration after UnInitialize, which then starts from an empty registry.
  if (!registry)
    registry = std::make_unique<TRegistry>();
  return *registry;
}

// The descriptions, empty before the first registration.
std::span<const TDescription> Descriptions() {
  const std::unique_ptr<TRegistry>& registry = RegistryPointer();
  // The span views the vector directly, so registering or unregistering a kind can invalidate it,
  // along with the pointers FindByProbe and FindByClassName return.
  return registry ? std::span<const TDescription>(registry->Descriptions)
                  : std::span<const TDescription>();
}

const TDialogClass* FindDialog(const QString& ADocumentClassName) {
  const std::unique_ptr<TRegistry>& registry = RegistryPointer();
  if (!registry)
    return nullptr;
  const auto found = registry->Dialogs.find(ADocumentClassName);
  return found == registry->Dialogs.end() ? nullptr : &found->second;
}

bool IsFileKind(const TDescription& ADescription) {
  return ADescription.SourceType == TSourceType::FileData ||
         ADescription.SourceType == TSourceType::FileBase;
}

// The extension of a file name as registry entries are matched: lower case, with its dot.
QString Probe(const QString& AFileName) {
  return FileExtension(AFileName).toLower();
}

// An empty probe matches nothing.
bool Matches(const QString& AExtension, const QString& AProbe) {
  // A case-sensitive substring test: ".xls" is found in "*.xls;*.xlsx;*.xlsm", and would be in
  // "*.xlsx" alone. FindByProbe passes the masks as registered, so file masks have to be
  // registered in lower case.
  return !AProbe.isEmpty() && AExtension.contains(AProbe);
}

// With the table of RegisterDataSources, "Report.XLS" gives the probe ".xls", which both the Excel
// and the HTML masks contain; Excel is registered first and wins.
const TDescription* FindByProbe(const QString& AProbe, bool AFileKindsOnly) {
  for (const TDescription& d : Descriptions())
    if ((!AFileKindsOnly || IsFileKind(d)) && Matches(d.Extension, AProbe))
      return &d;
  return nullptr;
}

const TDescription* FindByClassName(const QString& AClassName) {
  for (const TDescription& d : Descriptions())
    if (d.DocumentClass.Name == AClassName)
      return &d;
  return nullptr;
}

// A new document of the class; a kind not built yet raises the uniform error.
std::shared_ptr<TDocument> Construct(const TDocumentClass& AClass) {
  // Tested first because calling an empty std::function would throw std::bad_function_call instead
  // of the uniform error.
  if (!AClass.Create)
    TovSysUtils::MethodNotImplemented(AClass, QStringLiteral("Create"));
  return AClass.Create();
}

// Compares whole names without regard to case: "mssql" finds "MSSQL", but "sql" does not. No match
// gives null, while a matching kind without a constructor raises.
std::shared_ptr<IDocument> CreateByDefineName(TSourceType AKind, const QString& ADefineName) {
  const QString name = ADefineName.toLower();
  for (const TDescription& d : Descriptions())
    if (d.SourceType == AKind && d.Extension.toLower() == name)
      return Construct(d.DocumentClass);
  return nullptr;
}

std::shared_ptr<IDocumentDialog> MakeDialog(const TDialogClass& ADialogClass,
                                            const std::shared_ptr<TDocument>& ADocument) {
  auto dialog = std::make_shared<TDocumentDialog>(ADialogClass);
  dialog->SetDocument(ADocument);
  // The document holds the dialog weakly, so the caller must keep the returned pointer; once the
  // last owner drops it, Dialog() gives null.
  ADocument->SetDialog(dialog);
  return dialog;
}

// A message box naming the file between line breaks.
void ShowFileError(const QString& AText, const QString& AFileName) {
  ShowError(FormatText(AText, {QStringLiteral("\r\n%1\r\n").arg(AFileName)}));
}

// The file the user chooses in the installed open-file dialog; False when there is none or the
// user cancels.
bool AskFileName(QString& AFileName, const QString& AFilter, const QString& ADefaultSuffix,
                 const QString& AInitialDir) {
  const std::shared_ptr<IOpenFileDialog> dialog = OpenFileDialog();
  if (!dialog)
    return false;
  const QString chosen =
      dialog->GetOpenFileName(FilterToQtFilter(AFilter), ADefaultSuffix, AInitialDir);
  if (chosen.isEmpty())
    return false;
  // Written only after a choice, so a cancelled dialog leaves the caller's name as it was.
  AFileName = chosen;
  return true;
}

} // namespace

// --- TDocument -------------------------------------------------------------------------------

TDocument::TDocument() : FParams(std::make_shared<TKDXParams>()), FDataObj(FData) {}

TDocument::~TDocument() = default;

QString TDocument::GetTypeName() const {
  const QString name = ClassName();
  // Drops a single "T": "TDocCSV" becomes "DocCSV".
  return name.startsWith(u'T') ? name.mid(1) : name;
}

TOvFieldTypes& TDocument::GetColumnTypes() {
  return FDataObj.ColumnTypes();
}

// The path and SQL accessors read through this pointer unchecked, so it must not be null. After
// the exchange they show the new element's values.
void TDocument::SetParams(std::shared_ptr<TKDXParams> AParams) {
  FParams = std::move(AParams);
}

bool TDocument::LoadFromFile(const QString& AFileName) {
  SetFullPath(AFileName);
  // The base loads no data, and TDataManager::LoadFromFile treats False as a failed load, so a
  // file kind must return its own result.
  return false;
}

bool TDocument::TryPKColumnValueToUrl(int, int64_t, QString&) {
  return false;
}

void TDocument::AddScoring(int64_t, const TScoring&) {}

void TDocument::ScoringUpdate(const TKDXRating&, std::span<const TTimon>) {}

void TDocument::ScoringAddCustomFields(const TKDXRating&) {}

QString TDocument::GetName() const {
  const QString path = GetFullPath();
  // A file document without a path yet falls back to FName, the name UpdateName sets.
  return GetIsFile() && !path.isEmpty() ? FileNamePart(path) : FName;
}

QString TDocument::GetTemplateOrDocumentName(const QString& AShortName) const {
  const QString path = GetFullPath();
  QString base = path.isEmpty() ? GetTypeName() : FileBaseName(path);
  // The prefix wins over both the file and the type name. For "sales.csv" and the short name "Q1"
  // the result is "sales Q1", or "Plan Q1" with the prefix "Plan".
  if (!FDocumentLabelPrefix.isEmpty())
    base = FDocumentLabelPrefix;
  const QString name = base + u' ' + AShortName;
  return TrimControls(name).toString();
}

// --- TDocumentDialog -------------------------------------------------------------------------

TDocumentDialog::TDocumentDialog(const TDialogClass& ADialogClass)
    : FDialogForm(ADialogClass.Create()),
      FStatus(dynamic_cast<ILoadingStatus*>(FDialogForm.get())) {}

TDocumentDialog::~TDocumentDialog() = default;

void TDocumentDialog::SetDocument(std::shared_ptr<TDocument> ADocument) {
  FDialogForm->SetDocument(std::move(ADocument));
}

std::shared_ptr<TDocument> TDocumentDialog::GetDocument() const {
  return FDialogForm->GetDocument();
}

bool TDocumentDialog::Execute(bool AIsEditing) {
  return FDialogForm->Execute(AIsEditing);
}

bool TDocumentDialog::ExecuteAndLoadEntity(const TovEntityBundle& ABundle) {
  return FDialogForm->ExecuteAndLoadEntity(ABundle);
}

bool TDocumentDialog::Relogin() {
  return FDialogForm->Relogin();
}

void TDocumentDialog::SendMessage(uint16_t AMessageID, const QVariant& AValue) {
  // A form that doesn't implement IFormMessages ignores the message without an error.
  if (auto* messages = dynamic_cast<IFormMessages*>(FDialogForm.get()))
    messages->Dispatch(TMessageWithValue{AMessageID, AValue});
}

// --- TDataManager ----------------------------------------------------------------------------

void TDataManager::RegisterDocument(const QString& AExtension, const QString& ADescription,
                                    const TDocumentClass& ADocumentClass, TSourceType ASourceType) {
  // Appends without a duplicate check, so where masks overlap the kind registered earlier keeps
  // precedence.
  Registry().Descriptions.push_back({AExtension, ADescription, ASourceType, ADocumentClass});
}

void TDataManager::RegisterDialog(const QString& ADocumentClassName,
                                  const TDialogClass& ADialogClass) {
  Registry().Dialogs.insert_or_assign(ADocumentClassName, ADialogClass);
}

void TDataManager::RegisterImageIdx(const QString& ADocumentClassName, int AImageIndex) {
  // try_emplace leaves the existing index in place when it refuses the new one. Different classes
  // may share a number, as the two Firebird kinds do with 46, but running RegisterDataSources
  // twice without UnInitialize in between raises here.
  if (!Registry().ImageIndexes.try_emplace(ADocumentClassName, AImageIndex).second)
    throw Exception(
        QStringLiteral("Duplicate image index of %1 in TDataManager").arg(ADocumentClassName));
}

void TDataManager::UnregisterDocument(const QString& AExtension) {
  // Returns early so that unregistering after UnInitialize doesn't create a new registry.
  if (!RegistryPointer())
    return;
  const QString probe = AExtension.toLower();
  // Removes whole descriptions, not single masks: ".xls" takes out both the Excel and the HTML
  // kind of the fixed table. An empty text is contained in every Extension and removes them all.
  // Dialogs and image indexes stay registered.
  std::erase_if(Registry().Descriptions,
                [&](const TDescription& d) { return d.Extension.contains(probe); });
}

void TDataManager::UnInitialize() {
  // Frees dialogs and image indexes too; later lookups behave as if nothing had been registered,
  // and a repeated call does nothing.
  RegistryPointer().reset();
}

bool TDataManager::IsDocumentRegistered(const QString& AFileName) {
  // A name without an extension gives an empty probe and therefore False.
  return FindByProbe(Probe(AFileName), false) != nullptr;
}

bool TDataManager::GetDescriptionByFileName(const QString& AFileName, TDescription& ADescription) {
  const TDescription* found = FindByProbe(Probe(AFileName), false);
  // The caller gets a copy, which outlives changes to the registry; without a match ADescription
  // is left unchanged.
  if (found)
    ADescription = *found;
  return found != nullptr;
}

bool TDataManager::GetDescriptionByClassName(const QString& AClassName,
                                             TDescription& ADescription) {
  // An empty name gives False quietly; only an unknown non-empty one brings up the message.
  if (AClassName.isEmpty())
    return false;
  const TDescription* found = FindByClassName(AClassName);
  if (!found) {
    ShowError(QStringLiteral("Class %1 not registered").arg(AClassName));
    return false;
  }
  ADescription = *found;
  return true;
}

int TDataManager::GetImageIdx(const QString& ADocumentClassName) {
  const std::unique_ptr<TRegistry>& registry = RegistryPointer();
  if (!registry)
    return -1;
  const auto found = registry->ImageIndexes.find(ADocumentClassName);
  // -1 stands for no image, as for the HTML kind, whose -1 in the fixed table is never registered.
  return found == registry->ImageIndexes.end() ? -1 : found->second;
}

QString TDataManager::GetFileTypes() {
  QString types = QStringLiteral("*.kdx");
  // Masks are joined as registered, without removing repeats: in the fixed table "*.xls" appears
  // under both Excel and HTML.
  for (const TDescription& d : Descriptions())
    if (IsFileKind(d))
      types += u';' + d.Extension;
  return types;
}

QString TDataManager::GetFilterString() {
  QStringList items;
  for (const TDescription& d : Descriptions())
    if (IsFileKind(d))
      items.append(QStringLiteral("%1 (%2)|%2").arg(d.Description, d.Extension));
  // Each entry is a caption and its masks, such as "CSV (*.csv)|*.csv"; the combined entry comes
  // first and the single kinds follow in registration order.
  const QString types = GetFileTypes();
  return QStringLiteral("AllFiles (%1)|%1|Talwaris(*.kdx)|*.kdx|").arg(types) + items.join(u'|');
}

bool TDataManager::CreateDocument(const QString& AFileOrDefineName,
                                  std::shared_ptr<IDocument>& ADocument) {
  // A dot decides how the name is read: "report.csv" becomes ".csv", while "Postgres" becomes
  // "postgres". The test below is still a substring match, so unlike in CreateByDefineName part of
  // a define name is enough.
  const QString probe =
      AFileOrDefineName.contains(u'.') ? Probe(AFileOrDefineName) : AFileOrDefineName.toLower();
  for (const TDescription& d : Descriptions())
    if (Matches(d.Extension.toLower(), probe)) {
      ADocument = Construct(d.DocumentClass);
      return true;
    }
  // Raises, so the function ends either with True or with an exception.
  TovSysUtils::ValueNotSupported(AFileOrDefineName, QStringLiteral("TDataManager.CreateDocument"));
}

bool TDataManager::LoadFromFile(const QString& AFileName, std::shared_ptr<IDocument>& ADocument) {
  if (!QFileInfo::exists(AFileName)) {
    ShowFileError(GlobalStrings.FileNotFound, AFileName);
    return false;
  }
  // Limited to file kinds; an extension that none of them has gives False without a message,
  // unlike a missing file.
  const TDescription* description = FindByProbe(Probe(AFileName), true);
  if (!description)
    return false;
  // Stays null unless the matched kind is Excel, the content is recognised as HTML and the HTML
  // kind is registered; otherwise the matched kind is used.
  const TDescription* html = nullptr;
  // Some programs save an HTML report under a spreadsheet name.
  if (description->DocumentClass.Name == DocExcelClassName &&
      !GetHTMLContentType(AFileName).isEmpty())
    html = FindByClassName(DocHTMLClassName);
  const std::shared_ptr<TDocument> document = Construct((html ? html : description)->DocumentClass);
  if (!document->LoadFromFile(AFileName)) {
    QString text = GlobalStrings.FileNotLoaded;
    // The kind's own reason, if it set one, goes on a new line below the general text.
    if (!document->LoadError().isEmpty())
      text += QStringLiteral("\r\n") + document->LoadError();
    ShowFileError(text, AFileName);
    return false;
  }
  // Assigned only after a successful load, so on False the caller keeps its previous document.
  ADocument = document;
  return true;
}

std::shared_ptr<IDocument> TDataManager::ConnectToServer(const TKDXParams& AParams) {
  // Reads only DefineDB; the new document still has its own empty parameters, and the caller has
  // to pass the connection's with SetParams.
  return CreateByDefineName(TSourceType::ServerData, AParams.DefineDB);
}

std::shared_ptr<IDocument> TDataManager::CreateDataBaseClient(const QString& ADefineName) {
  return CreateByDefineName(TSourceType::ServerData, ADefineName);
}

std::shared_ptr<IDocument> TDataManager::CreateWebDataClient(const QString& ADefineName) {
  // In the fixed table "GoogleSheets" has no constructor, so asking for it raises rather than
  // giving null.
  return CreateByDefineName(TSourceType::WebData, ADefineName);
}

bool TDataManager::CreateDialog(const std::shared_ptr<IDocument>& ADocument,
                                std::shared_ptr<IDocumentDialog>& ADialog) {
  // The form and the back link need a TDocument, so another implementation of IDocument gives
  // False.
  const auto document = std::dynamic_pointer_cast<TDocument>(ADocument);
  if (!document)
    return false;
  // Looks up the exact class name; a dialog registered for a base class is not found for a
  // descendant with its own name.
  const TDialogClass* dialogClass = FindDialog(document->ClassName());
  if (!dialogClass)
    return false;
  ADialog = MakeDialog(*dialogClass, document);
  return true;
}

bool TDataManager::CreateDialog(const QString& ADefineName,
                                std::shared_ptr<IDocumentDialog>& ADialog) {
  const QString name = ADefineName.toLower();
  for (const TDescription& d : Descriptions()) {
    // Kinds without a constructor are skipped here instead of raising, and a match without a
    // dialog lets the search go on to later kinds.
    if (d.Extension.toLower() != name || !d.DocumentClass.Create)
      continue;
    if (const TDialogClass* dialogClass = FindDialog(d.DocumentClass.Name)) {
      // The new document is handed only to the form; the caller reaches it through the dialog's
      // GetDocument.
      ADialog = MakeDialog(*dialogClass, d.DocumentClass.Create());
      return true;
    }
  }
  return false;
}

bool TDataManager::OpenDialog(QString& AFileName, const TDescription& ADescription,
                              const QString& AInitialDir) {
  const QString filter =
      QStringLiteral("%1(%2)|%2").arg(ADescription.Description, ADescription.Extension);
  // The default suffix comes from the first mask: "*.xls;*.xlsx;*.xlsm" gives "*.xls", then
  // ".xls", then "xls".
  const QString suffix = FileExtension(ADescription.Extension.section(u';', 0, 0)).mid(1);
  return AskFileName(AFileName, filter, suffix, AInitialDir);
}

bool TDataManager::OpenDialog(QString& AFileName, const QString& AInitialDir) {
  // No default suffix is passed, since the filter spans several kinds.
  return AskFileName(AFileName, GetFilterString(), QString(), AInitialDir);
}
