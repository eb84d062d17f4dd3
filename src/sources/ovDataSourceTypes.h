#pragma once

// Documents (a loaded data source), their connection dialogs and the registry of source kinds.

#include "CrmTypes.h"
#include "GridArrayWrapper.h"
#include "KDXDataSource.h"
#include "KDXKernel.h"
#include "ovEnum.h"
#include "ovTypes.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class TDocument;
class TDocumentDialog;

OV_ENUM(TSourceType, uint8_t, FileData, FileBase, ServerData, WebData)

// A document class as the registry knows it: its name and how to make one. A kind the program
// does not build yet has no constructor.
struct TDocumentClass {
  QString Name;
  std::function<std::shared_ptr<TDocument>()> Create;

  // The name, as the uniform errors ask of a class.
  const QString& ClassName() const { return Name; }
};

// One source kind of the registry.
struct TDescription {
  // File kinds: masks separated by ";" ("*.xls;*.xlsx;*.xlsm"); server and web kinds: the define
  // name ("postgres").
  QString Extension;
  QString Description;
  TSourceType SourceType = TSourceType::FileData;
  TDocumentClass DocumentClass;
};

// A message to a connection form: its number and a value of any type.
struct TMessageWithValue {
  uint16_t MsgID = 0;
  QVariant Value;
};

// The message that carries a progress text to a connection form.
inline constexpr uint16_t ProgressMessageID = 1025;

// The text of a cell covered by a merged cell of a spreadsheet; the loader reads it as empty.
inline const QString MergedCellMark = QStringLiteral("\u00A0 ");

// A loaded data source as projects and the workspace see it.
class IDocument {
public:
  virtual ~IDocument() = default;

  virtual QString ClassName() const = 0;
  virtual QString GetName() const = 0;
  virtual QString GetFullPath() const = 0;
  virtual const TStringTable& GetData() const = 0;
  virtual TGridArrayWrapper& GetDataObj() = 0;
  virtual TOvFieldTypes& GetColumnTypes() = 0;
  virtual bool GetIsShowDialog() const = 0;
  virtual void SetIsShowDialog(bool AValue) = 0;
  virtual bool GetIsFile() const = 0;
  virtual bool Reload() = 0;
  virtual QString GetTypeName() const = 0;
  virtual bool LoadFromFile(const QString& AFileName) = 0;
  virtual bool SilentLoad() = 0;
  virtual bool TryPKColumnValueToUrl(int AColumn, int64_t AValue, QString& AUrl) = 0;
  // What the last load that succeeded wants the user to know (lines it left out, say); the
  // project tells it among the warnings of the engine's load.
  virtual const QStringList& GetLoadWarnings() const = 0;
};

// What a CRM document offers beyond every document; projects ask a document for it to tell a
// CRM source from the others.
class ICrmDocument {
public:
  virtual ~ICrmDocument() = default;
  virtual bool ClearCache() = 0;
  virtual void FullUpdate() = 0;
  virtual void SaveUserFields() = 0;
};

// The connection form of a source (the dialog that picks a file area, a server, an account).
class IDocumentDialog {
public:
  virtual ~IDocumentDialog() = default;
  virtual void SetDocument(std::shared_ptr<TDocument> ADocument) = 0;
  virtual std::shared_ptr<TDocument> GetDocument() const = 0;
  virtual bool Execute(bool AIsEditing) = 0;
  virtual bool ExecuteAndLoadEntity(const TovEntityBundle& ABundle) = 0;
  virtual bool Relogin() = 0;
};

// A connection form that shows the step a load is in.
class ILoadingStatus {
public:
  virtual ~ILoadingStatus() = default;
  virtual void SetLoadingStepStatus(const QString& AStatus) = 0;
};

// A connection form that takes messages (the progress texts of a load).
class IFormMessages {
public:
  virtual ~IFormMessages() = default;
  virtual void Dispatch(const TMessageWithValue& AMessage) = 0;
};

// A connection form class: its name and how to make one. The widget library registers its
// forms; the form made is owned by the dialog wrapper.
struct TDialogClass {
  QString Name;
  std::function<std::unique_ptr<IDocumentDialog>()> Create;
};

// The base of every document: the loaded table (row 0 the column titles) with one column kind
// per column, and the connection parameters of the source.
class TDocument : public IDocument {
public:
  TDocument();
  ~TDocument() override;
  TDocument(const TDocument&) = delete;
  TDocument& operator=(const TDocument&) = delete;

  // The class name without a leading "T". Type names key settings sections and cache folders,
  // so a class keeps its name.
  QString GetTypeName() const override;
  const TStringTable& GetData() const override { return FData; }
  TGridArrayWrapper& GetDataObj() override { return FDataObj; }
  TOvFieldTypes& GetColumnTypes() override;
  // The masks and the open-dialog filter of a file kind; empty for other kinds.
  virtual QString GetFileTypes() const { return {}; }
  virtual QString GetFilterString() const { return {}; }
  bool GetIsFile() const override { return true; }
  // Shares the element with the project file model.
  virtual void SetParams(std::shared_ptr<TKDXParams> AParams);
  // Stores the full path; file kinds override it, call this first and load.
  bool LoadFromFile(const QString& AFileName) override;
  bool Reload() override { return false; }
  bool SilentLoad() override { return false; }
  bool TryPKColumnValueToUrl(int AColumn, int64_t AValue, QString& AUrl) override;
  // Writing scoring results back: CRM kinds only.
  virtual void AddScoring(int64_t AId, const TScoring& AScoring);
  virtual void ScoringUpdate(const TKDXRating& ARating, std::span<const TTimon> ATimons);
  virtual void ScoringAddCustomFields(const TKDXRating& ARating);

  // The display name; for a loaded file the file name part of its path.
  QString GetName() const override;
  QString GetFullPath() const override { return FParams->DefinedName; }
  void SetFullPath(const QString& AValue) { FParams->DefinedName = AValue; }
  QString GetSQL() const { return FParams->SQL; }
  void SetSQL(const QString& AValue) { FParams->SQL = AValue; }
  const std::shared_ptr<TKDXParams>& Params() const { return FParams; }

  bool GetIsShowDialog() const override { return FIsShowDialog; }
  void SetIsShowDialog(bool AValue) override { FIsShowDialog = AValue; }
  bool IsProf() const { return FIsProf; }
  void SetIsProf(bool AValue) { FIsProf = AValue; }
  void SetDocumentLabelPrefix(const QString& AValue) { FDocumentLabelPrefix = AValue; }

  // The file name without extension (or the type name), or the label prefix, then a blank and
  // the short name, trimmed.
  QString GetTemplateOrDocumentName(const QString& AShortName) const;
  void UpdateName(const QString& AShortName) { FName = GetTemplateOrDocumentName(AShortName); }

  // The connection dialog made for this document, while it exists.
  std::shared_ptr<TDocumentDialog> Dialog() const { return FDialog.lock(); }
  void SetDialog(const std::shared_ptr<TDocumentDialog>& ADialog) { FDialog = ADialog; }

  // The CRM status funnel by status name; empty for other sources.
  std::map<QString, TStatusInfo>& StatusesFunnel() { return FStatusesFunnel; }
  const std::map<QString, TStatusInfo>& StatusesFunnel() const { return FStatusesFunnel; }

  // Why the last load gave False, for the user; empty when the kind says nothing more.
  const QString& LoadError() const { return FLoadError; }
  const QStringList& GetLoadWarnings() const override { return FLoadWarnings; }

protected:
  TStringTable& Data() { return FData; }
  void SetLoadError(const QString& AText) { FLoadError = AText; }
  void SetLoadWarnings(QStringList ATexts) { FLoadWarnings = std::move(ATexts); }

private:
  std::weak_ptr<TDocumentDialog> FDialog;
  QString FName;
  std::shared_ptr<TKDXParams> FParams;
  bool FIsProf = false;
  TStringTable FData;
  bool FIsShowDialog = true;
  TGridArrayWrapper FDataObj;
  QString FDocumentLabelPrefix;
  std::map<QString, TStatusInfo> FStatusesFunnel;
  QString FLoadError;
  QStringList FLoadWarnings;
};

// The wrapper of a connection form: owns the form and forwards to it.
class TDocumentDialog final : public IDocumentDialog {
public:
  explicit TDocumentDialog(const TDialogClass& ADialogClass);
  ~TDocumentDialog() override;
  TDocumentDialog(const TDocumentDialog&) = delete;
  TDocumentDialog& operator=(const TDocumentDialog&) = delete;

  void SetDocument(std::shared_ptr<TDocument> ADocument) override;
  std::shared_ptr<TDocument> GetDocument() const override;
  bool Execute(bool AIsEditing) override;
  bool ExecuteAndLoadEntity(const TovEntityBundle& ABundle) override;
  bool Relogin() override;

  // Delivers a message to the form, when it takes messages; returns when the form has handled it.
  void SendMessage(uint16_t AMessageID, const QVariant& AValue = {});
  // The form's step display, or none.
  ILoadingStatus* Status() const { return FStatus; }

private:
  std::unique_ptr<IDocumentDialog> FDialogForm;
  ILoadingStatus* FStatus = nullptr;
};

// The registry of source kinds and the factory of documents and dialogs, for the whole process.
// Filled at start (RegisterDataSources) and by the connection forms; main thread only.
class TDataManager {
public:
  TDataManager() = delete;

  static void RegisterDocument(const QString& AExtension, const QString& ADescription,
                               const TDocumentClass& ADocumentClass, TSourceType ASourceType);
  // Adds or replaces the dialog of a document class.
  static void RegisterDialog(const QString& ADocumentClassName, const TDialogClass& ADialogClass);
  // Raises when the class has an image index already.
  static void RegisterImageIdx(const QString& ADocumentClassName, int AImageIndex);
  // Removes every description whose Extension contains the lower-cased AExtension.
  static void UnregisterDocument(const QString& AExtension);
  static void UnInitialize();

  static bool IsDocumentRegistered(const QString& AFileName);
  static bool GetDescriptionByFileName(const QString& AFileName, TDescription& ADescription);
  // An unknown non-empty name is shown to the user as "Class %s not registered".
  static bool GetDescriptionByClassName(const QString& AClassName, TDescription& ADescription);
  static int GetImageIdx(const QString& ADocumentClassName);
  // "*.kdx" and the masks of every file and database file kind, joined by ";".
  static QString GetFileTypes();
  // The open-dialog filter of every file kind: captions and masks joined by "|".
  static QString GetFilterString();

  // The document of a file (by its extension) or a define name. Raises
  // "TDataManager.CreateDocument <name> is not supported" when no kind matches.
  static bool CreateDocument(const QString& AFileOrDefineName,
                             std::shared_ptr<IDocument>& ADocument);
  // Makes and loads the document of a data file; a missing or unreadable file is shown to the
  // user and gives False.
  static bool LoadFromFile(const QString& AFileName, std::shared_ptr<IDocument>& ADocument);
  // A new document of the first server kind whose define name is the parameters' DefineDB.
  static std::shared_ptr<IDocument> ConnectToServer(const TKDXParams& AParams);
  static std::shared_ptr<IDocument> CreateDataBaseClient(const QString& ADefineName);
  static std::shared_ptr<IDocument> CreateWebDataClient(const QString& ADefineName);

  // The dialog of an existing document, by its exact class.
  static bool CreateDialog(const std::shared_ptr<IDocument>& ADocument,
                           std::shared_ptr<IDocumentDialog>& ADialog);
  // The dialog of a new document of a define name.
  static bool CreateDialog(const QString& ADefineName, std::shared_ptr<IDocumentDialog>& ADialog);

  // Asks for a file of one kind, or of any file kind, through the installed open-file dialog.
  static bool OpenDialog(QString& AFileName, const TDescription& ADescription,
                         const QString& AInitialDir);
  static bool OpenDialog(QString& AFileName, const QString& AInitialDir);
};
