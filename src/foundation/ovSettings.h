#pragma once

#include "FormatSettings.h"
#include "WorkCalendar.h"
#include "ovEnum.h"
#include "ovTypes.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QSettings;
class TSecret;
class TTranslate;

// How the recent-document list changed.
OV_ENUM(TCollectionNotification, uint8_t, cnAdded, cnExtracted, cnRemoved)

// Where the settings live and what the program around them looks like.
struct TSettingsEnvironment {
  // Holds "Corvex.ini".
  QString ConfigFolder;
  // Where the "Open with" desktop entry is written.
  QString ApplicationsFolder;
  // The program's folder: "Translations", "Templates" and "Examples" are found in it.
  QString ProgramFolder;
  // The program file the desktop entry runs.
  QString ExecutableFile;
  // Two-letter code of the system's language, for the first language choice.
  QString SystemLanguage;

  // The current user's folders and the running program. The program folder is the executable's
  // folder when "Translations" lies beside it, else "share/corvex" beside the executable's folder
  // (an installation, and every build tree, which mirrors it).
  static TSettingsEnvironment ForUser();
};

// The program's settings: every stored value of the user, read at once when created and
// written back when destroyed; the recent-document list; the translation engine, the message
// texts and the background probes; the program's standard folders. The store is an INI file
// (section "Common", the recent list in "RecentDocs"); other parts keep their own groups in it
// through Ini(). Passwords are stored protected by ASecret. The group "Addresses" may hold the
// support and product addresses of the message texts ("SupportMail", "HelpOnline",
// "HelpFiltersRatios", "VideoChannel"); absent keys keep the built-in ones.
class TSettings {
public:
  using TChangeDocList = std::function<void(const QList<TTalDoc>&)>;
  using TOnNotifyRecentDoc = std::function<void(const TTalDoc&, TCollectionNotification)>;

  static constexpr int MaxRecentDocs = 30;
  static inline const QString IniFileName = QStringLiteral("Corvex.ini");
  static inline const QString DesktopEntryFileName = QStringLiteral("corvex-talwaris.desktop");

  // Reads every setting from AEnvironment's folders, creates the translation engine when none
  // exists yet and switches it to the language. ASecret protects the passwords.
  TSettings(TSettingsEnvironment AEnvironment, TSecret& ASecret);
  // Saves.
  ~TSettings();
  TSettings(const TSettings&) = delete;
  TSettings& operator=(const TSettings&) = delete;

  void Load();
  void Save();

  QSettings& Ini() { return *FIni; }
  const TSettingsEnvironment& Environment() const { return FEnvironment; }
  TSecret& Secret() { return FSecret; }
  TCheckHelper& Checks() { return FChecks; }
  // The process-wide engine.
  TTranslate& Translate() const;
  // Fills GlobalStringsEnglish with the English texts and GlobalStrings with the translated ones.
  void TranslateConstants();

  // --- Recent documents (newest first, at most MaxRecentDocs) -----------------------------
  const QList<TTalDoc>& RecentDocs() const { return FRecentDocs; }
  // Puts ADoc in front; an older entry of the same type and full name (for database entries:
  // connection string) goes away, and so does the 31st entry.
  void AddRecentDocument(const TTalDoc& ADoc);
  void AddRecentDocument(const QString& AFileName);
  void DeleteRecentDocument(int AIndex);
  void RecentDocsList(const std::function<void(int, const TTalDoc&)>& ACallBackProc) const;
  void SetOnChangeDocList(TChangeDocList AHandler) { FOnChangeDocList = std::move(AHandler); }
  void SetOnNotifyRecentDoc(TOnNotifyRecentDoc AHandler) {
    FOnNotifyRecentDoc = std::move(AHandler);
  }
  // The folder the open-file dialogs start in: the examples folder on the first run (when the
  // examples were put in the recent list), else empty.
  const QString& InitialOpenFolder() const { return FInitialOpenFolder; }

  // --- Language ---------------------------------------------------------------------------
  const QString& Language() const { return FLanguage; }
  // Also switches the translation engine; a new translation file is read at the next start.
  void SetLanguage(const QString& AValue);
  // "ru" for the Russian-speaking group, else "en".
  const QString& Locale() const { return FLocale; }
  const FormatSettings& FormatSet() const { return FFormatSet; }
  void SetFormatSet(const FormatSettings& AValue) { FFormatSet = AValue; }
  const QString& TranslationsFolder() const { return FTranslationsFolder; }
  const QString& TranslationFileName() const { return FTranslationFileName; }
  bool IsLangBelong(const QStringList& ALangs) const;
  // "Русский", "Українська" or "Қазақ".
  bool IsRussian() const;
  // "Русский" or "Russian".
  bool IsRussianOnly() const;
  // Calls ACallBackProc with the name of every translation file.
  void GetLanguages(const std::function<void(const QString&)>& ACallBackProc) const;

  // --- Folders (each with a trailing "/") -------------------------------------------------
  // The user's documents folder and "Corvex".
  static QString GetUserDocumentsProgramPath();
  static QString ExamplesPath();
  // The examples of the interface's language ("Examples/ru/" or "Examples/en/").
  QString InitialDir() const;
  // The user's templates folder (with AUserDocuments, when it holds anything) or the program's,
  // then ASubDirectory, then ATemplateName with ".rlt".
  QString TemplatesPath(const QString& ASubDirectory, bool AUserDocuments,
                        const QString& ATemplateName) const;
  // CachePath, or the user's documents program path when it is empty.
  QString UserDocumentsProgramPathNew() const;

  // --- Window rectangles ------------------------------------------------------------------
  // Nothing is written for an empty rectangle.
  void SaveRect(const QString& ASection, const QRect& ARect);
  QRect LoadRect(const QString& ASection, const QRect& ADefault) const;

  // Writes AText to the program log.
  void AddToLog(const QString& AText) const;

  // --- Values of section "Common" ---------------------------------------------------------
  double ShareForOthers2() const { return FShareForOthers2; }
  void SetShareForOthers2(double AValue) { FShareForOthers2 = AValue; }
  int ClustersNumber() const { return FClustersNumber; }
  void SetClustersNumber(int AValue) { FClustersNumber = AValue; }
  int ClustersNumberInTables() const { return FClustersNumberInTables; }
  void SetClustersNumberInTables(int AValue) { FClustersNumberInTables = AValue; }
  bool OpenLastAutomatic() const { return FOpenLastAutomatic; }
  void SetOpenLastAutomatic(bool AValue) { FOpenLastAutomatic = AValue; }
  // Written by the main window through Ini().
  int OpenedProjectsCount() const { return FOpenedProjectsCount; }
  bool HideHints() const { return FHideHints; }
  void SetHideHints(bool AValue) { FHideHints = AValue; }
  const TWorkCalendar& WorkCalendar() const { return FWorkCalendar; }
  void SetWorkCalendar(const TWorkCalendar& AValue) { FWorkCalendar = AValue; }
  bool ContexMenuEnabled() const { return FContexMenuEnabled; }
  // Writes or removes the "Open with Talwaris" desktop entry.
  void SetContexMenuEnabled(bool AValue);
  bool ShowTutorials() const { return FShowTutorials; }
  void SetShowTutorials(bool AValue) { FShowTutorials = AValue; }
  bool IsAutoUpdateDashboard() const { return FIsAutoUpdateDashboard; }
  void SetIsAutoUpdateDashboard(bool AValue) { FIsAutoUpdateDashboard = AValue; }
  bool IsDashboardRotation() const { return FIsDashboardRotation; }
  void SetIsDashboardRotation(bool AValue) { FIsDashboardRotation = AValue; }
  bool LoadDescriptions() const { return FLoadDescriptions; }
  void SetLoadDescriptions(bool AValue) { FLoadDescriptions = AValue; }
  bool ListsB24Reload() const { return FListsB24Reload; }
  void SetListsB24Reload(bool AValue) { FListsB24Reload = AValue; }
  bool MinusHourUpdateB24() const { return FMinusHourUpdateB24; }
  void SetMinusHourUpdateB24(bool AValue) { FMinusHourUpdateB24 = AValue; }
  bool IsFullUpdate() const { return FIsFullUpdate; }
  void SetIsFullUpdate(bool AValue) { FIsFullUpdate = AValue; }
  bool MaxSpeedCRM() const { return FMaxSpeedCRM; }
  void SetMaxSpeedCRM(bool AValue) { FMaxSpeedCRM = AValue; }
  TDelayDashBoard DelayDashboarType() const { return FDelayDashboarType; }
  void SetDelayDashboarType(TDelayDashBoard AValue) { FDelayDashboarType = AValue; }
  TDelayDashBoard DashBoardRotationPeriod() const { return FDashBoardRotationPeriod; }
  void SetDashBoardRotationPeriod(TDelayDashBoard AValue) { FDashBoardRotationPeriod = AValue; }
  const QString& SpreadSheetID() const { return FSpreadSheetID; }
  void SetSpreadSheetID(const QString& AValue) { FSpreadSheetID = AValue; }
  const QString& Host() const { return FHost; }
  void SetHost(const QString& AValue) { FHost = AValue; }
  int Port() const { return FPort; }
  void SetPort(int AValue) { FPort = AValue; }
  const QString& EMail() const { return FEMail; }
  void SetEMail(const QString& AValue) { FEMail = AValue; }
  const QString& Password() const { return FPassword; }
  void SetPassword(const QString& AValue) { FPassword = AValue; }
  bool PassThrough() const { return FPassThrough; }
  void SetPassThrough(bool AValue) { FPassThrough = AValue; }
  const QString& CachePath() const { return FCachePath; }
  void SetCachePath(const QString& AValue) { FCachePath = AValue; }

private:
  void LoadLanguage();
  void LoadCommon();
  void LoadOptions();
  void LoadRecentDocs();
  // The support and product addresses of the message texts (group "Addresses").
  void LoadAddresses();
  void SaveCommon();
  void SaveOptions();
  void SavePassword();
  void SaveRecentDocs();
  void SeedExamples();
  void InsertRecentDoc(int AIndex, const TTalDoc& ADoc);
  void RemoveRecentDoc(int AIndex);
  void WriteDesktopEntry() const;
  void RemoveDesktopEntry() const;

  TSettingsEnvironment FEnvironment;
  std::unique_ptr<QSettings> FIni;
  TSecret& FSecret;
  TCheckHelper FChecks;
  bool FOwnsTranslate = false;

  QList<TTalDoc> FRecentDocs;
  TChangeDocList FOnChangeDocList;
  TOnNotifyRecentDoc FOnNotifyRecentDoc;
  QString FInitialOpenFolder;

  QString FLanguage;
  QString FLocale = QStringLiteral("en");
  FormatSettings FFormatSet;
  QString FTranslationsFolder;
  QString FTranslationFileName;

  double FShareForOthers2 = 0.01;
  int FClustersNumber = 17;
  int FClustersNumberInTables = 50;
  bool FOpenLastAutomatic = false;
  int FOpenedProjectsCount = 0;
  bool FHideHints = false;
  TWorkCalendar FWorkCalendar;
  bool FContexMenuEnabled = false;
  bool FShowTutorials = true;
  bool FIsAutoUpdateDashboard = false;
  bool FIsDashboardRotation = false;
  bool FLoadDescriptions = false;
  bool FListsB24Reload = false;
  bool FMinusHourUpdateB24 = false;
  bool FIsFullUpdate = false;
  bool FMaxSpeedCRM = true;
  TDelayDashBoard FDelayDashboarType = TDelayDashBoard::H1;
  TDelayDashBoard FDashBoardRotationPeriod = TDelayDashBoard::S10;
  QString FSpreadSheetID;
  QString FHost;
  int FPort = 465;
  QString FEMail;
  QString FPassword;
  bool FPassThrough = false;
  QString FCachePath;
};

// Tutorial counters of the process, kept by the main window: read from "Common" when it starts
// and written back when it closes. The tutorial overlay changes them.
int& MissedTutorsShownCount();
int& DrillCutShown();

// The process-wide settings; null before CreateSettings.
TSettings* Settings();
// Creates the process-wide settings when there are none yet, and answers them: over the
// current user's folders and secret service, or over the given ones.
TSettings& CreateSettings();
TSettings& CreateSettings(TSettingsEnvironment AEnvironment, TSecret& ASecret);
// Saves and frees the process-wide settings. It also runs at the end of a process that exits
// with them alive, before the services they use are gone: the settings save through their
// secret and then free the translation engine they made.
void FreeSettings();
