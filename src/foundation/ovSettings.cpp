/*
 * Keeps the program's settings in an ini file, together with the recent documents, the language
 * choice, folder paths and the "Open with" desktop entry. The constructor loads the values into
 * fields, the other methods work on those fields, and the destructor saves them back. The language
 * is loaded first because later defaults depend on it. The mail password and database entries with
 * a password pass through TSecret on their way to and from the file. One process-wide instance is
 * made by CreateSettings and ended by FreeSettings, at the latest at process exit.
 */
#include "ovSettings.h"

#include "AtomicFile.h"
#include "UserSecret.h"
#include "ovConstants.h"
#include "ovDateUtils.h"
#include "ovDbgReports.h"
#include "ovException.h"
#include "ovInstallLayout.h"
#include "ovSecret.h"
#include "ovTranslate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

struct TLanguageRow {
  QStringView Name;
  QStringView Alias; // the value older versions stored
  QStringView Locale;
};

// The searches through this table stop at the first match, so the order counts: a system language
// of "pt" takes the pt-BR row.
constexpr TLanguageRow Languages[] = {
    {u"English", u"english", u"en-US"},      {u"Русский", u"russian", u"ru-RU"},
    {u"Français", u"french", u"fr-FR"},      {u"Deutsch", u"german", u"de-DE"},
    {u"Italiano", u"italian", u"it-IT"},     {u"Español", u"spanish", u"es-ES"},
    {u"Українська", u"ukrainian", u"uk-UA"}, {u"Português", u"brazilianportuguese", u"pt-BR"},
    {u"Português", u"portuguese", u"pt-PT"},
};

const QString DefaultLanguage = QStringLiteral("English");

// Languages that get the Russian defaults and examples. The last name has no row in the table
// above, so it keeps the user's own date and number formats.
const QStringList& RussianGroup() {
  static const QStringList group{QStringLiteral("Русский"), QStringLiteral("Українська"),
                                 QStringLiteral("Қазақ")};
  return group;
}

// These lists apply only while the ini file has no such key. SaveCommon writes the current lists
// back, so a change here does not reach users whose file already holds them.
const QString RussianEveryYearHolidays =
    QStringLiteral("1.01,2.01,3.01,4.01,5.01,6.01,7.01,8.01,23.02,8.03,1.05,9.05,12.06,4.11");
const QString OtherEveryYearHolidays = QStringLiteral("01.01,04.07,01.11,25.12");
const QString RussianAdditionalHolidays = QStringLiteral(
    "2.05.2019,3.05.2019,10.05.2019,24.02.2020,9.03.2020,4.05.2020,5.05.2020,11.05.2020,"
    "22.02.2021,05.11.2021,31.12.2021,7.03.2022,3.05.2022,10.05.2022,13.06.2022");
const QString RussianAddWorkDays = QStringLiteral("20.02.2021,5.03.2022");

// The fixed format of the work day's start and end.
const QString WorkTimeFormat = QStringLiteral("hh.mm");
constexpr QChar WorkTimeSeparator = u'.';

const QString RecentDocsGroup = QStringLiteral("RecentDocs");
// The addresses the message texts carry; read only, so a later version's defaults take effect.
const QString AddressesGroup = QStringLiteral("Addresses");

// Common(u"Port") gives "Common/Port", which QSettings keeps as the key Port in the section
// Common.
QString Common(QStringView AKey) {
  QString key = QStringLiteral("Common/");
  key += AKey;
  return key;
}

void Warn(const QString& AText) {
  if (TOvLog* log = TOvLog::Instance())
    log->Warn(AText);
}

// Paths here are joined by plain concatenation, so a folder must end in one slash: "/opt/app"
// becomes "/opt/app/", and "/opt/app/" stays. An empty path would become the root "/", so callers
// must rule that out where it can occur.
QString WithSlash(QString APath) {
  if (!APath.endsWith(u'/'))
    APath += u'/';
  return APath;
}

// --- Reading values that are absent, or written by hand or by older versions --------------

QString ReadString(const QSettings& AIni, const QString& AKey, const QString& ADefault = {}) {
  // The default stands in for an absent key only. A key stored with an empty value reads as empty,
  // so a list that the user has cleared stays cleared.
  const QVariant value = AIni.value(AKey);
  if (!value.isValid())
    return ADefault;
  // An unquoted text with commas reads as a list.
  if (value.typeId() == QMetaType::QStringList)
    return value.toStringList().join(u',');
  return value.toString();
}

// Accepts 1, 0, true and false in any letter case and with blanks around them. Other text, such as
// "yes", gives the default rather than false.
bool ReadBool(const QSettings& AIni, const QString& AKey, bool ADefault) {
  const QString text = ReadString(AIni, AKey).trimmed().toLower();
  if (text == u"1" || text == u"true")
    return true;
  if (text == u"0" || text == u"false")
    return false;
  return ADefault;
}

// The whole text must be a number: "465" is taken, while "465x", "1.5" and an empty value give the
// default.
int ReadInt(const QSettings& AIni, const QString& AKey, int ADefault) {
  bool ok = false;
  const int value = ReadString(AIni, AKey).trimmed().toInt(&ok);
  return ok ? value : ADefault;
}

double ReadFloat(const QSettings& AIni, const QString& AKey, double ADefault) {
  bool ok = false;
  const double value = ReadString(AIni, AKey).trimmed().toDouble(&ok);
  return ok ? value : ADefault;
}

// The value is stored as an ordinal; one that matches no member gives the default instead of an
// invalid enumeration value.
TDelayDashBoard ReadDelay(const QSettings& AIni, const QString& AKey, TDelayDashBoard ADefault) {
  return EnumFromOrdinal<TDelayDashBoard>(ReadInt(AIni, AKey, EnumOrdinal(ADefault)))
      .value_or(ADefault);
}

void WriteBool(QSettings& AIni, const QString& AKey, bool AValue) {
  AIni.setValue(AKey, AValue ? 1 : 0);
}

// --- Recent documents -----------------------------------------------------------------------

bool IsDatabaseEntry(const TTalDoc& ADoc) {
  return ADoc.DocType == TDocType::DB_ADO || ADoc.DocType == TDocType::DB_1C;
}

// Whether the entry's connection string carries a password ("Password=", "Pwd=",
// "Jet OLEDB:Database Password=" and the like).
bool HoldsCredential(const TTalDoc& ADoc) {
  // Only database and 1C entries are searched; for other types the entry is stored as readable
  // text.
  if (!IsDatabaseEntry(ADoc))
    return false;
  const QStringList parts = ADoc.ConnectString.split(u';');
  return std::any_of(parts.begin(), parts.end(), [](const QString& APart) {
    // For "Jet OLEDB:Database Password=x" the key is "jet oledb:database password", caught by its
    // ending. The test for "=" is needed because section() returns the whole part when there is
    // none, and a bare word "password" is not a setting.
    const QString key = APart.section(u'=', 0, 0).trimmed().toLower();
    return APart.contains(u'=') && (key == u"pwd" || key.endsWith(u"password"));
  });
}

bool SameDocument(const TTalDoc& A, const TTalDoc& B) {
  // Entries of different types are different documents. Within a type, database entries are told
  // apart by their connection string, since they name no file, and the others by full path.
  if (A.DocType != B.DocType)
    return false;
  return IsDatabaseEntry(A) ? A.ConnectString == B.ConnectString : A.FullName == B.FullName;
}

// Keys "0", "1", ... in numeric order (the store lists them as texts: "10" before "2").
QStringList NumericOrder(QStringList AKeys) {
  // The keys "0", "1", "10", "2" come out as "0", "1", "2", "10". Keys that are not numbers follow
  // all the numbers, in text order, which keeps the comparison a consistent ordering.
  std::stable_sort(AKeys.begin(), AKeys.end(), [](const QString& A, const QString& B) {
    bool aIsNumber = false, bIsNumber = false;
    const qlonglong a = A.toLongLong(&aIsNumber);
    const qlonglong b = B.toLongLong(&bIsNumber);
    if (aIsNumber != bIsNumber)
      return aIsNumber;
    return aIsNumber ? a < b : A < B;
  });
  return AKeys;
}

// --- The "Open with" desktop entry ----------------------------------------------------------

// APath as one argument of an Exec line: quoted, with the quoting and the string escapes of the
// desktop entry format.
QString DesktopExecArgument(const QString& APath) {
  QString quoted;
  for (const QChar c : APath) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
      quoted += u'\\';
    quoted += c;
  }
  quoted = u'"' + quoted + u'"';
  // This pass must follow the quoting above, because the file format reads string escapes before
  // the quoting is undone. The path /a$b first becomes "/a\$b" and then "/a\\$b"; a backslash in
  // the path ends up as four.
  quoted.replace(u'\\', QStringLiteral("\\\\"));
  // A single % would start a field code such as %f, so one in the path is doubled.
  quoted.replace(u'%', QStringLiteral("%%"));
  return quoted;
}

// The folder of the program's resources: beside the executable (a copy of the program with its
// folders), else the data folder of the installed layout, which the build tree mirrors.
QString FindProgramFolder(const QString& AExecutableFolder) {
  const QString resourceProbe = QStringLiteral("Translations");
  // The presence of the Translations folder marks the right place. When neither candidate has it,
  // the executable's folder is returned, so later paths still have a base.
  if (QDir(AExecutableFolder).exists(resourceProbe))
    return AExecutableFolder;
  const QString data = QDir::cleanPath(
      QDir(AExecutableFolder).filePath(QString::fromUtf8(CorvexDataFolderFromPrograms)));
  return QDir(data).exists(resourceProbe) ? data : AExecutableFolder;
}

} // namespace

// Gathers what the settings take from the user's system in one place, so the class itself works
// with whatever folders it is given. The application object must exist by now, as the executable's
// path comes from it.
TSettingsEnvironment TSettingsEnvironment::ForUser() {
  TSettingsEnvironment result;
  result.ConfigFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                        QStringLiteral("/Corvex");
  result.ApplicationsFolder =
      QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
  result.ExecutableFile = QCoreApplication::applicationFilePath();
  result.ProgramFolder = FindProgramFolder(QCoreApplication::applicationDirPath());
  // "de_DE" is cut to "de", the form that LoadLanguage compares with the first two letters of a
  // table locale.
  result.SystemLanguage = QLocale::system().name().section(u'_', 0, 0);
  return result;
}

TSettings::TSettings(TSettingsEnvironment AEnvironment, TSecret& ASecret)
    : FEnvironment(std::move(AEnvironment)),
      FIni(std::make_unique<QSettings>(QDir(FEnvironment.ConfigFolder).filePath(IniFileName),
                                       QSettings::IniFormat)),
      FSecret(ASecret), FFormatSet(UserFormatSettings()) {
  FChecks.CheckAll();
  // Must come before the engine is created, since LoadLanguage works out FTranslationFileName and
  // FLanguage.
  Load();
  // An engine that already exists is only switched to the loaded language. FOwnsTranslate stays
  // unset for it, so the destructor leaves it alive.
  if (!TranslateInstance()) {
    CreateTranslateInstance(FTranslationFileName, DefaultLanguage);
    FOwnsTranslate = true;
  }
  TranslateInstance()->SetLanguage(FLanguage);
}

TSettings::~TSettings() {
  // An exception leaving a destructor would end the process, so a failed save is only logged and
  // the engine is still freed.
  try {
    Save();
  } catch (const Exception& e) {
    Warn(QStringLiteral("The settings are not saved: ") + e.Message());
  }
  if (FOwnsTranslate)
    FreeTranslateInstance();
}

TTranslate& TSettings::Translate() const {
  TTranslate* engine = TranslateInstance();
  if (!engine)
    throw Exception(QStringLiteral("The translation engine does not exist"));
  return *engine;
}

void TSettings::TranslateConstants() {
  const TTranslate& engine = Translate();
  // Fills two sets of texts: the English set with the flag fixed to true, the working set with it
  // true only when the engine needs no translation. In that case both are filled with the same
  // arguments.
  FillGlobalStrings(engine, TranslateBelowSection, true, GlobalStringsEnglish);
  FillGlobalStrings(engine, TranslateBelowSection, !engine.IsNeedTranslate(), GlobalStrings);
}

// --- Load and save ------------------------------------------------------------------------

void TSettings::Load() {
  // The language goes first: the holiday defaults in LoadCommon and the examples seeded by
  // LoadRecentDocs depend on IsRussian().
  LoadLanguage();
  LoadCommon();
  LoadRecentDocs();
  LoadOptions();
  LoadAddresses();
}

void TSettings::Save() {
  SaveCommon();
  SaveRecentDocs();
  SaveOptions();
  // QSettings delays its writing, so the status tells of a write failure only after sync(). Such a
  // failure is logged, not raised.
  FIni->sync();
  if (FIni->status() != QSettings::NoError)
    Warn(QStringLiteral("The settings cannot be written to ") + FIni->fileName());
}

void TSettings::LoadLanguage() {
  FLanguage = ReadString(*FIni, Common(u"Language"));
  // Without a stored choice the system language decides, by its two-letter code; a code outside
  // the table leaves English.
  if (FLanguage.isEmpty()) {
    FLanguage = DefaultLanguage;
    for (const TLanguageRow& row : Languages) {
      if (row.Locale.left(2).compare(FEnvironment.SystemLanguage, Qt::CaseInsensitive) == 0) {
        FLanguage = row.Name.toString();
        break;
      }
    }
  }
  // Turns an older stored value into the present name, so "german" becomes "Deutsch". It must run
  // before the format search below, which knows the names only.
  for (const TLanguageRow& row : Languages) {
    if (FLanguage == row.Alias) {
      FLanguage = row.Name.toString();
      break;
    }
  }
  // Stays in force for a language that has no row in the table, such as one added as a translation
  // file only.
  FFormatSet = UserFormatSettings();
  for (const TLanguageRow& row : Languages) {
    if (FLanguage == row.Name) {
      FFormatSet = FormatSettings::ForLocale(QLocale(row.Locale.toString()));
      break;
    }
  }
  // Only "ru" and "en" occur here, so German, for instance, also gets "en".
  FLocale = IsRussian() ? QStringLiteral("ru") : QStringLiteral("en");
  FTranslationsFolder = WithSlash(FEnvironment.ProgramFolder) + QStringLiteral("Translations/");
  FTranslationFileName = FTranslationsFolder + FLanguage + QStringLiteral(".txt");
}

void TSettings::LoadCommon() {
  const QSettings& ini = *FIni;
  FShareForOthers2 = ReadFloat(ini, Common(u"ShareForOthers2"), 0.01);
  FClustersNumber = ReadInt(ini, Common(u"ClustersNumber"), 17);
  FClustersNumberInTables = ReadInt(ini, Common(u"ClustersNumberInTables"), 50);
  FOpenLastAutomatic = ReadBool(ini, Common(u"OpenLastAutomatic"), false);
  FOpenedProjectsCount = ReadInt(ini, Common(u"OpenedProjectsCount"), 0);
  FHideHints = ReadBool(ini, Common(u"HideHints"), false);
  const bool russian = IsRussian();
  // Read with the same format and separator that SaveCommon writes with; the two must change
  // together or stored times stop reading back.
  FWorkCalendar.StartWorkTime =
      StrToTimeFmt(ReadString(ini, Common(u"StartWorkTime"), QStringLiteral("9.0")), WorkTimeFormat,
                   WorkTimeSeparator);
  FWorkCalendar.EndWorkTime =
      StrToTimeFmt(ReadString(ini, Common(u"EndWorkTime"), QStringLiteral("18.0")), WorkTimeFormat,
                   WorkTimeSeparator);
  FWorkCalendar.EveryYearHolidays =
      ReadString(ini, Common(u"EveryYearHolidays"),
                 russian ? RussianEveryYearHolidays : OtherEveryYearHolidays);
  FWorkCalendar.AdditionalHolidays = ReadString(ini, Common(u"AdditionalHolidays21"),
                                                russian ? RussianAdditionalHolidays : QString());
  FWorkCalendar.AddWorkDays =
      ReadString(ini, Common(u"AddWorkDays21"), russian ? RussianAddWorkDays : QString());
  FWorkCalendar.WeekHolidays = ReadString(ini, Common(u"WeekHolidays"), QStringLiteral("1,7"));
}

void TSettings::SaveCommon() {
  QSettings& ini = *FIni;
  ini.setValue(Common(u"Language"), FLanguage);
  ini.setValue(Common(u"ShareForOthers2"), FShareForOthers2);
  ini.setValue(Common(u"ClustersNumber"), FClustersNumber);
  ini.setValue(Common(u"ClustersNumberInTables"), FClustersNumberInTables);
  WriteBool(ini, Common(u"OpenLastAutomatic"), FOpenLastAutomatic);
  WriteBool(ini, Common(u"HideHints"), FHideHints);
  ini.setValue(Common(u"StartWorkTime"),
               TimeToStrFmt(WorkTimeFormat, WorkTimeSeparator, FWorkCalendar.StartWorkTime));
  ini.setValue(Common(u"EndWorkTime"),
               TimeToStrFmt(WorkTimeFormat, WorkTimeSeparator, FWorkCalendar.EndWorkTime));
  ini.setValue(Common(u"EveryYearHolidays"), FWorkCalendar.EveryYearHolidays);
  ini.setValue(Common(u"AdditionalHolidays21"), FWorkCalendar.AdditionalHolidays);
  ini.setValue(Common(u"AddWorkDays21"), FWorkCalendar.AddWorkDays);
  ini.setValue(Common(u"WeekHolidays"), FWorkCalendar.WeekHolidays);
}

void TSettings::LoadOptions() {
  const QSettings& ini = *FIni;
  // Goes through the setter rather than the field, so a stored value that differs from the current
  // one also writes or removes the desktop entry.
  SetContexMenuEnabled(ReadBool(ini, Common(u"ContexMenuEnabled"), false));
  FShowTutorials = ReadBool(ini, Common(u"ShowTutorials"), true);
  FIsAutoUpdateDashboard = ReadBool(ini, Common(u"IsAutoUpdateDashboard"), false);
  FIsDashboardRotation = ReadBool(ini, Common(u"IsDashboardRotation"), false);
  FLoadDescriptions = ReadBool(ini, Common(u"LoadDescriptions"), false);
  FListsB24Reload = ReadBool(ini, Common(u"ListsB24Reload"), false);
  FMinusHourUpdateB24 = ReadBool(ini, Common(u"MinusHourUpdateB24"), false);
  FIsFullUpdate = ReadBool(ini, Common(u"IsFullUpdate"), false);
  FMaxSpeedCRM = ReadBool(ini, Common(u"MaxSpeedCRM"), true);
  FDelayDashboarType = ReadDelay(ini, Common(u"DelayDashboarType"), TDelayDashBoard::H1);
  FDashBoardRotationPeriod =
      ReadDelay(ini, Common(u"DashBoardRotationPeriod"), TDelayDashBoard::S10);
  FSpreadSheetID = ReadString(ini, Common(u"SpreadSheetID"));
  FHost = ReadString(ini, Common(u"Host"));
  FPort = ReadInt(ini, Common(u"Port"), 465);
  FEMail = ReadString(ini, Common(u"EMail"));
  // FPassword holds the clear text in memory, while the ini file holds the protected form. A
  // protected value that cannot be opened gives an empty password.
  const QString password = ReadString(ini, Common(u"Password"));
  FPassword = FSecret.Unprotect(password);
  // A password an older version stored in clear is protected at once.
  if (!password.isEmpty() && !TSecret::IsProtected(password)) {
    SavePassword();
    FIni->sync();
  }
  FPassThrough = ReadBool(ini, Common(u"PassThrough"), false);
  FCachePath = ReadString(ini, Common(u"CachePath"));
}

void TSettings::LoadAddresses() {
  struct TAddressKey {
    QStringView Key;
    QString TMessageAddresses::*Address;
  };
  static constexpr TAddressKey Keys[] = {
      {u"SupportMail", &TMessageAddresses::SupportMail},
      {u"HelpOnline", &TMessageAddresses::HelpOnline},
      {u"HelpFiltersRatios", &TMessageAddresses::HelpFiltersRatios},
      {u"VideoChannel", &TMessageAddresses::VideoChannel},
  };
  // A fresh object supplies the defaults, not the shared addresses about to be overwritten.
  // Loading again after a key was removed therefore brings back the built-in address.
  const TMessageAddresses defaults;
  TMessageAddresses& addresses = MessageAddresses();
  for (const TAddressKey& key : Keys)
    addresses.*key.Address =
        ReadString(*FIni, AddressesGroup + u'/' + key.Key.toString(), defaults.*key.Address)
            .trimmed();
}

void TSettings::SaveOptions() {
  QSettings& ini = *FIni;
  WriteBool(ini, Common(u"ContexMenuEnabled"), FContexMenuEnabled);
  WriteBool(ini, Common(u"ShowTutorials"), FShowTutorials);
  WriteBool(ini, Common(u"IsAutoUpdateDashboard"), FIsAutoUpdateDashboard);
  WriteBool(ini, Common(u"IsDashboardRotation"), FIsDashboardRotation);
  WriteBool(ini, Common(u"LoadDescriptions"), FLoadDescriptions);
  WriteBool(ini, Common(u"ListsB24Reload"), FListsB24Reload);
  WriteBool(ini, Common(u"MinusHourUpdateB24"), FMinusHourUpdateB24);
  WriteBool(ini, Common(u"IsFullUpdate"), FIsFullUpdate);
  WriteBool(ini, Common(u"MaxSpeedCRM"), FMaxSpeedCRM);
  // Both delays are stored by position in TDelayDashBoard, so inserting or reordering members
  // there would change what existing files mean.
  ini.setValue(Common(u"DelayDashboarType"), EnumOrdinal(FDelayDashboarType));
  ini.setValue(Common(u"DashBoardRotationPeriod"), EnumOrdinal(FDashBoardRotationPeriod));
  ini.setValue(Common(u"SpreadSheetID"), FSpreadSheetID);
  ini.setValue(Common(u"Host"), FHost);
  ini.setValue(Common(u"Port"), FPort);
  ini.setValue(Common(u"EMail"), FEMail);
  SavePassword();
  WriteBool(ini, Common(u"PassThrough"), FPassThrough);
  ini.setValue(Common(u"CachePath"), FCachePath);
}

void TSettings::SavePassword() {
  const QString key = Common(u"Password");
  try {
    // Every save seals the password anew under a fresh nonce, so the stored text changes even when
    // the password does not.
    FIni->setValue(key, FSecret.Protect(FPassword));
  } catch (const Exception& e) {
    // Never in clear: a protected value stays as it was, a clear one goes.
    Warn(QStringLiteral("The mail password is not stored: ") + e.Message());
    if (!TSecret::IsProtected(ReadString(*FIni, key)))
      FIni->setValue(key, QString());
  }
}

// Writes the examples to the store only; LoadRecentDocs then reads them like the user's own
// entries and drops those whose file does not exist. The keys run on from one list to the next: 0
// to 2 for English, then 3 and 4 for the Russian group. FInitialOpenFolder ends up as the folder
// of the last example written.
void TSettings::SeedExamples() {
  struct TExample {
    QStringView Folder;
    QStringView File;
  };
  static constexpr TExample English[] = {
      {u"en", u"Deals.kdx"}, {u"en", u"CustomRatios.xls"}, {u"en", u"CustomRatiosFilters.kdx"}};
  static constexpr TExample Russian[] = {{u"ru", u"Продажи.xls"}, {u"ru", u"Сделки.kdx"}};
  int key = 0;
  const auto write = [&](const TExample& AExample) {
    FInitialOpenFolder = ExamplesPath() + AExample.Folder.toString();
    // Every example is entered with the type number 2, whatever its extension.
    FIni->setValue(RecentDocsGroup + u'/' + QString::number(key++),
                   QStringLiteral("2|") + FInitialOpenFolder + u'/' + AExample.File.toString());
  };
  for (const TExample& example : English)
    write(example);
  if (IsRussian()) {
    for (const TExample& example : Russian)
      write(example);
  }
}

void TSettings::LoadRecentDocs() {
  if (!FIni->childGroups().contains(RecentDocsGroup))
    SeedExamples();
  // Entries are removed one at a time, from the end, so that the FOnNotifyRecentDoc listener hears
  // of each removal, which clearing the list would not give.
  while (!FRecentDocs.isEmpty())
    RemoveRecentDoc(int(FRecentDocs.size()) - 1);
  FIni->beginGroup(RecentDocsGroup);
  // The keys come back without their group, so the group is added again when each value is read
  // below.
  const QStringList keys = NumericOrder(FIni->childKeys());
  FIni->endGroup();
  bool clearCredential = false;
  for (const QString& key : keys) {
    QString text = ReadString(*FIni, RecentDocsGroup + u'/' + key);
    const bool isProtected = TSecret::IsProtected(text);
    if (isProtected)
      text = FSecret.Unprotect(text);
    TTalDoc doc;
    try {
      doc.FromString(text);
    } catch (const Exception& e) {
      Warn(QStringLiteral("A recent document entry is skipped: ") + e.Message());
      // One unreadable entry must not cost the user the rest of the list.
      continue;
    }
    // Database and 1C entries name no file.
    if (IsDatabaseEntry(doc) ? doc.ConnectString.isEmpty() : !QFileInfo(doc.FullName).isFile())
      continue;
    // Set when at least one entry was read in clear although it carries a password; otherwise the
    // file is not rewritten during loading.
    clearCredential = clearCredential || (!isProtected && HoldsCredential(doc));
    InsertRecentDoc(int(FRecentDocs.size()), doc);
  }
  // Entries an older version stored with a password in clear are protected at once.
  if (clearCredential) {
    SaveRecentDocs();
    FIni->sync();
  }
}

void TSettings::SaveRecentDocs() {
  // The group is removed first because a shorter list would leave old keys behind: going from ten
  // entries to eight, "8" and "9" would come back at the next load.
  FIni->remove(RecentDocsGroup);
  int key = 0;
  for (const TTalDoc& doc : FRecentDocs) {
    QString text = doc.ToString();
    // Skipped entries use up no number, since the key advances only when a value is written.
    if (text.isEmpty())
      continue;
    if (HoldsCredential(doc)) {
      try {
        text = FSecret.Protect(text);
      } catch (const Exception& e) {
        Warn(QStringLiteral("A recent database entry is not stored: ") + e.Message());
        continue;
      }
    }
    FIni->setValue(RecentDocsGroup + u'/' + QString::number(key++), text);
  }
}

// --- Recent documents ---------------------------------------------------------------------

void TSettings::InsertRecentDoc(int AIndex, const TTalDoc& ADoc) {
  // The list is changed before the listener is called, so a listener that looks at the list sees
  // the new state.
  FRecentDocs.insert(AIndex, ADoc);
  if (FOnNotifyRecentDoc)
    FOnNotifyRecentDoc(ADoc, TCollectionNotification::cnAdded);
}

void TSettings::RemoveRecentDoc(int AIndex) {
  // Taken out as a copy, because the listener still needs the entry after it has left the list.
  const TTalDoc removed = FRecentDocs.takeAt(AIndex);
  if (FOnNotifyRecentDoc)
    FOnNotifyRecentDoc(removed, TCollectionNotification::cnRemoved);
}

void TSettings::AddRecentDocument(const TTalDoc& ADoc) {
  // The new entry goes in front and the search for an older one starts behind it. Adding B to A,
  // B, C gives B, A, B, C; the match at index 2 is removed, which leaves B, A, C. FOnChangeDocList
  // is called once, after the last of these steps.
  InsertRecentDoc(0, ADoc);
  const auto older =
      std::find_if(FRecentDocs.cbegin() + 1, FRecentDocs.cend(),
                   [&](const TTalDoc& AEntry) { return SameDocument(AEntry, ADoc); });
  if (older != FRecentDocs.cend())
    RemoveRecentDoc(int(older - FRecentDocs.cbegin()));
  // The index MaxRecentDocs is the first one past the limit, so the oldest entries go and the
  // first MaxRecentDocs stay.
  while (FRecentDocs.size() > MaxRecentDocs)
    RemoveRecentDoc(MaxRecentDocs);
  if (FOnChangeDocList)
    FOnChangeDocList(FRecentDocs);
}

void TSettings::AddRecentDocument(const QString& AFileName) {
  AddRecentDocument(TTalDoc(AFileName));
}

void TSettings::DeleteRecentDocument(int AIndex) {
  // Checked before anything changes, so a bad index leaves the list untouched and calls no
  // listener.
  if (AIndex < 0 || AIndex >= FRecentDocs.size())
    throw Exception(QStringLiteral("There is no recent document %1").arg(AIndex));
  RemoveRecentDoc(AIndex);
  if (FOnChangeDocList)
    FOnChangeDocList(FRecentDocs);
}

void TSettings::RecentDocsList(
    const std::function<void(int, const TTalDoc&)>& ACallBackProc) const {
  if (!ACallBackProc)
    return;
  // The index passed on is the one DeleteRecentDocument takes. It holds only until the list
  // changes, so the callback should not add or delete entries during the walk.
  for (int i = 0; i < FRecentDocs.size(); ++i)
    ACallBackProc(i, FRecentDocs[i]);
}

// --- Language -----------------------------------------------------------------------------

void TSettings::SetLanguage(const QString& AValue) {
  // Changes the name and the engine only. The formats, locale and translation file name are worked
  // out in LoadLanguage and keep their values until the settings are loaded again.
  FLanguage = AValue;
  if (TTranslate* engine = TranslateInstance())
    engine->SetLanguage(AValue);
}

bool TSettings::IsLangBelong(const QStringList& ALangs) const {
  // Whole names are compared without regard to letter case, so a list entry "deutsch" matches the
  // language "Deutsch".
  const QString language = FLanguage.toLower();
  return std::any_of(ALangs.begin(), ALangs.end(),
                     [&](const QString& ALang) { return ALang.toLower() == language; });
}

bool TSettings::IsRussian() const {
  return IsLangBelong(RussianGroup());
}

bool TSettings::IsRussianOnly() const {
  // Narrower than IsRussian(): Ukrainian and Kazakh do not count here, so InitialDir sends them to
  // the English examples.
  return FLanguage == u"Русский" || FLanguage == u"Russian";
}

void TSettings::GetLanguages(const std::function<void(const QString&)>& ACallBackProc) const {
  const QDir folder(FTranslationsFolder);
  if (!ACallBackProc || !folder.exists())
    return;
  // The file name without ".txt" is the language name, the reverse of how LoadLanguage builds
  // FTranslationFileName. Adding "Polski.txt" to the folder is thus enough to offer "Polski".
  for (const QFileInfo& file :
       folder.entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
    ACallBackProc(file.completeBaseName());
}

// --- Folders ------------------------------------------------------------------------------

QString TSettings::GetUserDocumentsProgramPath() {
  // Ends in a slash, as the callers append folder names directly.
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
         QStringLiteral("/Corvex/");
}

QString TSettings::ExamplesPath() {
  return GetUserDocumentsProgramPath() + QStringLiteral("Examples/");
}

QString TSettings::InitialDir() const {
  return ExamplesPath() + (IsRussianOnly() ? QStringLiteral("ru/") : QStringLiteral("en/"));
}

QString TSettings::TemplatesPath(const QString& ASubDirectory, bool AUserDocuments,
                                 const QString& ATemplateName) const {
  QString result =
      AUserDocuments ? GetUserDocumentsProgramPath() + QStringLiteral("Templates/") : QString();
  // The user's template folder counts only when it exists and has something in it; otherwise the
  // program's own folder is used. The requested subfolder and template are not looked for, so the
  // path returned may name a file that does not exist.
  if (result.isEmpty() || !QDir(result).exists() || QDir(result).isEmpty())
    result = WithSlash(FEnvironment.ProgramFolder) + QStringLiteral("Templates/");
  if (!ASubDirectory.isEmpty())
    result += ASubDirectory + u'/';
  // With the subfolder "Sales" and the name "Plan" the path ends in "Templates/Sales/Plan.rlt";
  // without a name it is a folder ending in a slash.
  if (!ATemplateName.isEmpty())
    result += ATemplateName + QStringLiteral(".rlt");
  return result;
}

QString TSettings::UserDocumentsProgramPathNew() const {
  // A cache path chosen by the user replaces the documents folder; either way the result ends in a
  // slash.
  return FCachePath.isEmpty() ? GetUserDocumentsProgramPath() : WithSlash(FCachePath);
}

// --- Window rectangles --------------------------------------------------------------------

void TSettings::SaveRect(const QString& ASection, const QRect& ARect) {
  // A rectangle without width or height would restore an invisible window, so the last usable one
  // stays stored.
  if (ARect.isEmpty())
    return;
  FIni->setValue(ASection + QStringLiteral("/Left"), ARect.left());
  FIni->setValue(ASection + QStringLiteral("/Top"), ARect.top());
  FIni->setValue(ASection + QStringLiteral("/Width"), ARect.width());
  FIni->setValue(ASection + QStringLiteral("/Height"), ARect.height());
}

QRect TSettings::LoadRect(const QString& ASection, const QRect& ADefault) const {
  // Each of the four numbers falls back on its own: if just the width is absent or unreadable, the
  // default width is combined with the stored position and height.
  return QRect(ReadInt(*FIni, ASection + QStringLiteral("/Left"), ADefault.left()),
               ReadInt(*FIni, ASection + QStringLiteral("/Top"), ADefault.top()),
               ReadInt(*FIni, ASection + QStringLiteral("/Width"), ADefault.width()),
               ReadInt(*FIni, ASection + QStringLiteral("/Height"), ADefault.height()));
}

void TSettings::AddToLog(const QString& AText) const {
  if (TOvLog* log = TOvLog::Instance())
    log->Debug(AText);
}

// --- The "Open with" desktop entry ----------------------------------------------------------

void TSettings::SetContexMenuEnabled(bool AValue) {
  // Nothing is done for an unchanged value, so SaveOptions and repeated calls do not touch the
  // entry file.
  if (AValue == FContexMenuEnabled)
    return;
  // The choice is kept even when the file work below fails, as both helpers only log a failure.
  FContexMenuEnabled = AValue;
  if (AValue)
    WriteDesktopEntry();
  else
    RemoveDesktopEntry();
}

void TSettings::WriteDesktopEntry() const {
  const QString& folder = FEnvironment.ApplicationsFolder;
  // The %f is replaced by the file being opened and must stand outside the quoted program path,
  // where field codes are not allowed. NoDisplay keeps the entry out of the menus while its MIME
  // types still offer it for opening files.
  const QString entry = QStringLiteral("[Desktop Entry]\n"
                                       "Type=Application\n"
                                       "Name=Open with Talwaris\n"
                                       "Exec=") +
                        DesktopExecArgument(FEnvironment.ExecutableFile) +
                        QStringLiteral(" %f\n"
                                       "MimeType=application/octet-stream;text/plain;\n"
                                       "NoDisplay=true\n"
                                       "Terminal=false\n");
  try {
    // Raised to reach the handler below, so a missing folder and a failed write end in the same
    // kind of warning.
    if (!QDir().mkpath(folder))
      throw Exception(QStringLiteral("The folder cannot be made"));
    WriteFileAtomic(QDir(folder).filePath(DesktopEntryFileName), entry.toUtf8());
  } catch (const Exception& e) {
    Warn(QStringLiteral("The \"Open with\" entry cannot be written to %1: %2")
             .arg(folder, e.Message()));
  }
}

void TSettings::RemoveDesktopEntry() const {
  const QString path = QDir(FEnvironment.ApplicationsFolder).filePath(DesktopEntryFileName);
  // An entry that is already gone is no failure; only a file that stays behind is reported.
  if (QFile::exists(path) && !QFile::remove(path))
    Warn(QStringLiteral("The \"Open with\" entry cannot be removed: ") + path);
}

// --- The process-wide settings --------------------------------------------------------------

namespace {

// A plain pointer: the settings go when FreeSettings runs, never in the unordered destruction of
// the process's statics.
constinit TSettings* Instance = nullptr;

} // namespace

// Null before CreateSettings and after FreeSettings, so callers that may run at those times must
// test it.
TSettings* Settings() {
  return Instance;
}

TSettings& CreateSettings() {
  // Tested here as well, so that the user's environment and secret are not looked up when the
  // settings already exist.
  if (Instance)
    return *Instance;
  return CreateSettings(TSettingsEnvironment::ForUser(), UserSecret());
}

TSettings& CreateSettings(TSettingsEnvironment AEnvironment, TSecret& ASecret) {
  // With settings already alive both arguments are ignored. ASecret is held by reference and must
  // outlive the settings, whose destructor still protects the password.
  if (!Instance) {
    Instance = new TSettings(std::move(AEnvironment), ASecret);
    // Registered after ASecret was made: a process that ends with the settings alive (exit()
    // of a command run) frees them before the secret is destroyed, and they free the engine.
    std::atexit(&FreeSettings);
  }
  return *Instance;
}

void FreeSettings() {
  // The pointer is cleared before the destructor runs, so Settings() already answers null while
  // the last save is under way. A second call, such as the one at process exit, deletes null and
  // does nothing.
  delete std::exchange(Instance, nullptr);
}

// Handed out by reference so that callers can both read and change it. It starts at 0 in each run
// and is not written to the ini file.
int& MissedTutorsShownCount() {
  static int count = 0;
  return count;
}

// Like the count above, this lasts for the process only and is shared by all callers.
int& DrillCutShown() {
  static int shown = 0;
  return shown;
}
