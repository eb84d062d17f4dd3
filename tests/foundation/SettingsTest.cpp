/*
 * Checks how the settings are read from an ini file, filled with defaults and written back,
 * together with what hangs on them: protected passwords, recent documents, translations and the
 * desktop entry. A typical test puts raw values into the file with Store, builds a TSettings over
 * the same folder with Open, compares what the accessors answer, and reads the file again with
 * Stored or IniText. Ordinary values are looked up in the file after the settings object is gone,
 * so tests reset the pointer or close a block first. The last two tests use the one process-wide
 * instance instead.
 */
#include "ovSettings.h"

#include "FileSizeLimit.h"
#include "QtPrinters.h"
#include "TemporarySettings.h"
#include "TestSupport.h"
#include "ovConstants.h"
#include "ovDateUtils.h"
#include "ovSecret.h"
#include "ovTranslate.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// A temporary home: the settings, documents and desktop entries of the tests live there, and
// no desktop keyring is asked.
class SettingsTest : public testing::Test {
protected:
  QString Home() const { return FHome.Path(); }
  QString ConfigFolder() const { return FHome.ConfigFolder(); }
  QString IniFile() const { return ConfigFolder() + QStringLiteral("/Corvex.ini"); }
  QString DesktopEntry() const {
    // Must name the same folder as ApplicationsFolder in Environment, otherwise the tests look for
    // the entry where the settings do not put it.
    return Home() + QStringLiteral("/.local/share/applications/") + TSettings::DesktopEntryFileName;
  }
  QString Documents() const { return Home() + QStringLiteral("/Documents/Corvex/"); }
  static QString ProgramFolder() { return QStringLiteral(CORVEX_SOURCE_DIR "/resources"); }

  TSettingsEnvironment Environment(const QString& ASystemLanguage = QStringLiteral("en")) const {
    TSettingsEnvironment result;
    result.ConfigFolder = ConfigFolder();
    result.ApplicationsFolder = Home() + QStringLiteral("/.local/share/applications");
    result.ProgramFolder = ProgramFolder();
    result.ExecutableFile = QStringLiteral("/opt/Corvex Analytics/corvex");
    result.SystemLanguage = ASystemLanguage;
    return result;
  }

  // Each object reads the ini file anew and sees what an earlier one saved. In a statement such as
  // Open()->SetPassword(...) the object dies at the end of that statement, and its values are in
  // the file for the next.
  std::unique_ptr<TSettings> Open(const QString& ASystemLanguage = QStringLiteral("en")) {
    return std::make_unique<TSettings>(Environment(ASystemLanguage), FSecret);
  }

  // Writes values as an older version or the user left them, before the settings are opened.
  void Store(std::initializer_list<std::pair<const char*, QString>> AValues) const {
    // The QSettings object writes its changes when it goes out of scope, so the file is complete
    // before Open reads it.
    QSettings ini(IniFile(), QSettings::IniFormat);
    for (const auto& [key, value] : AValues)
      ini.setValue(QString::fromUtf8(key), value);
  }

  // An absent key reads as an empty string, just like a key stored with an empty value.
  QString Stored(const char* AKey) const {
    return QSettings(IniFile(), QSettings::IniFormat).value(QString::fromUtf8(AKey)).toString();
  }

  QString IniText() const { return QString::fromUtf8(FileBytes(IniFile())); }

  // Creates an empty file and answers its path.
  QString MakeFile(const QString& APath) const {
    QDir().mkpath(QFileInfo(APath).path());
    QFile file(APath);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << APath.toStdString();
    return APath;
  }

  // Has to stay before FSecret: members are initialized in the order of declaration, and the
  // initializer of FSecret calls ConfigFolder(), which reads FHome.
  TTemporaryHome FHome;
  TSecret FSecret{ConfigFolder(), false};
};

} // namespace

// Nothing is stored beforehand, so each accessor answers its built-in default. Times are fractions
// of a day: 9 of 24 hours is 0.375 and 18 of 24 is 0.75, the same hours that the file shows as
// 09.00 and 18.00.
TEST_F(SettingsTest, FirstRunGivesTheDefaults) {
  auto settings = Open();
  EXPECT_EQ(settings->Language(), "English");
  EXPECT_EQ(settings->Locale(), "en");
  EXPECT_EQ(settings->ShareForOthers2(), 0.01);
  EXPECT_EQ(settings->ClustersNumber(), 17);
  EXPECT_EQ(settings->ClustersNumberInTables(), 50);
  EXPECT_EQ(settings->Port(), 465);
  EXPECT_EQ(settings->DelayDashboarType(), TDelayDashBoard::H1);
  EXPECT_EQ(settings->DashBoardRotationPeriod(), TDelayDashBoard::S10);
  EXPECT_TRUE(settings->ShowTutorials());
  EXPECT_TRUE(settings->MaxSpeedCRM());
  EXPECT_FALSE(settings->ContexMenuEnabled());
  EXPECT_FALSE(settings->PassThrough());
  EXPECT_EQ(settings->WorkCalendar().StartWorkTime, 0.375);
  EXPECT_EQ(settings->WorkCalendar().EndWorkTime, 0.75);
  EXPECT_EQ(settings->Password(), "");
  settings.reset();

  struct Case {
    const char* Key;
    const char* Value;
  };
  // The defaults are written out, not just held in memory. Booleans are stored as 0 or 1 and the
  // delays as numbers: H1, read above, is 7 here, and S10 is 1.
  const Case cases[] = {
      {"Common/Language", "English"},
      {"Common/StartWorkTime", "09.00"},
      {"Common/EndWorkTime", "18.00"},
      {"Common/EveryYearHolidays", "01.01,04.07,01.11,25.12"},
      {"Common/AdditionalHolidays21", ""},
      {"Common/AddWorkDays21", ""},
      {"Common/WeekHolidays", "1,7"},
      {"Common/ShareForOthers2", "0.01"},
      {"Common/ClustersNumber", "17"},
      {"Common/ClustersNumberInTables", "50"},
      {"Common/OpenLastAutomatic", "0"},
      {"Common/HideHints", "0"},
      {"Common/ContexMenuEnabled", "0"},
      {"Common/ShowTutorials", "1"},
      {"Common/IsAutoUpdateDashboard", "0"},
      {"Common/IsDashboardRotation", "0"},
      {"Common/LoadDescriptions", "0"},
      {"Common/ListsB24Reload", "0"},
      {"Common/MinusHourUpdateB24", "0"},
      {"Common/IsFullUpdate", "0"},
      {"Common/MaxSpeedCRM", "1"},
      {"Common/DelayDashboarType", "7"},
      {"Common/DashBoardRotationPeriod", "1"},
      {"Common/SpreadSheetID", ""},
      {"Common/Host", ""},
      {"Common/Port", "465"},
      {"Common/EMail", ""},
      {"Common/Password", ""},
      {"Common/PassThrough", "0"},
      {"Common/CachePath", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Key);
    EXPECT_EQ(Stored(c.Key), QString::fromUtf8(c.Value));
  }
  // The default password is empty and is stored as it is, so nothing has asked the secret for a
  // key yet.
  EXPECT_FALSE(QFile::exists(ConfigFolder() + "/" + TSecret::KeyFileName))
      << "no key is made while nothing is protected";
}

TEST_F(SettingsTest, ValuesRoundTrip) {
  {
    auto settings = Open();
    settings->SetClustersNumber(25);
    settings->SetShareForOthers2(0.035);
    settings->SetDelayDashboarType(TDelayDashBoard::M30);
    settings->SetShowTutorials(false);
    settings->SetHost(QStringLiteral("smtp.example.com"));
    settings->SetPort(587);
    settings->SetCachePath(QStringLiteral("/data/cache"));
    TWorkCalendar calendar = settings->WorkCalendar();
    calendar.StartWorkTime = EncodeTime(8, 30, 0, 0);
    calendar.WeekHolidays = QStringLiteral("1");
    settings->SetWorkCalendar(calendar);
  }
  auto settings = Open();
  EXPECT_EQ(settings->ClustersNumber(), 25);
  EXPECT_EQ(settings->ShareForOthers2(), 0.035);
  EXPECT_EQ(settings->DelayDashboarType(), TDelayDashBoard::M30);
  EXPECT_FALSE(settings->ShowTutorials());
  EXPECT_EQ(settings->Host(), "smtp.example.com");
  EXPECT_EQ(settings->Port(), 587);
  EXPECT_EQ(settings->CachePath(), "/data/cache");
  // 8:30 is 8.5 / 24 = 0.354166..., which no double holds exactly, and the value has been through
  // its text form as hours and minutes, so a small difference is allowed.
  EXPECT_NEAR(settings->WorkCalendar().StartWorkTime, EncodeTime(8, 30, 0, 0), OneSecond);
  EXPECT_EQ(settings->WorkCalendar().WeekHolidays, "1");
}

// Values that do not fit must not stop the settings from opening. Both false and 0 read as False,
// a port that is no number gives the default 465, and 42 as a delay gives its default H1. The
// rotation period 9 reads as D1, not as its default S10.
TEST_F(SettingsTest, ValuesOfOlderKindsAndBadValuesRead) {
  Store({{"Common/ShowTutorials", QStringLiteral("false")},
         {"Common/MaxSpeedCRM", QStringLiteral("0")},
         {"Common/Port", QStringLiteral("not a number")},
         {"Common/DelayDashboarType", QStringLiteral("42")},
         {"Common/DashBoardRotationPeriod", QStringLiteral("9")}});
  auto settings = Open();
  EXPECT_FALSE(settings->ShowTutorials());
  EXPECT_FALSE(settings->MaxSpeedCRM());
  EXPECT_EQ(settings->Port(), 465);
  EXPECT_EQ(settings->DelayDashboarType(), TDelayDashBoard::H1);
  EXPECT_EQ(settings->DashBoardRotationPeriod(), TDelayDashBoard::D1);
}

TEST_F(SettingsTest, TheRussianGroupHasItsHolidays) {
  // Only the language is stored, so the calendar comes from defaults that depend on it. Ukrainian
  // gets this list, while an English first run gets 01.01,04.07,01.11,25.12.
  Store({{"Common/Language", QStringLiteral("Українська")}});
  auto settings = Open();
  EXPECT_EQ(settings->WorkCalendar().EveryYearHolidays,
            "1.01,2.01,3.01,4.01,5.01,6.01,7.01,8.01,23.02,8.03,1.05,9.05,12.06,4.11");
  EXPECT_TRUE(settings->WorkCalendar().AdditionalHolidays.startsWith("2.05.2019,3.05.2019"));
  EXPECT_TRUE(settings->WorkCalendar().AdditionalHolidays.endsWith("13.06.2022"));
  EXPECT_EQ(settings->WorkCalendar().AddWorkDays, "20.02.2021,5.03.2022");
}

// The part after the dot is a number of minutes, not a decimal fraction: 7.5 is five past seven
// and comes back as 07.05. Text that is no time, and an hour beyond the day such as 25.00, read as
// 0, which is written as 00.00.
TEST_F(SettingsTest, WorkHoursAreReadAndWrittenAsHoursDotMinutes) {
  struct Case {
    const char* Stored;
    TDateTime Read;
    const char* Written;
  };
  const Case cases[] = {
      {"9.0", 0.375, "09.00"},
      {"09.30", EncodeTime(9, 30, 0, 0), "09.30"},
      {"7.5", EncodeTime(7, 5, 0, 0), "07.05"},
      {"18.0", 0.75, "18.00"},
      {"x", 0, "00.00"},
      {"25.00", 0, "00.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stored);
    Store({{"Common/StartWorkTime", QString::fromUtf8(c.Stored)}});
    {
      // No setter is called: opening and closing the settings is enough to rewrite the value with
      // two digits on each side.
      auto settings = Open();
      EXPECT_NEAR(settings->WorkCalendar().StartWorkTime, c.Read, OneSecond);
    }
    EXPECT_EQ(Stored("Common/StartWorkTime"), QString::fromUtf8(c.Written));
  }
}

// English names in small letters are aliases and become the language's own name: german turns into
// Deutsch. Russian with a capital letter is no alias; it stays a language of its own with the
// locale en, but still counts as IsRussianOnly. An unknown stored name such as Klingon is kept,
// while an unknown system language such as xx gives English.
TEST_F(SettingsTest, LanguagesTheirAliasesAndFormats) {
  struct Case {
    const char* Stored;
    const char* System;
    const char* Language;
    const char* Locale;
    bool IsRussian;
    // Selects the folder of the examples independently of Locale: Українська has the locale ru and
    // yet uses Examples/en.
    bool IsRussianOnly;
    const char* FormatLocale; // empty: the user's own format settings
  };
  const Case cases[] = {
      {"English", "en", "English", "en", false, false, "en-US"},
      {"english", "en", "English", "en", false, false, "en-US"},
      {"russian", "en", "Русский", "ru", true, true, "ru-RU"},
      {"Русский", "en", "Русский", "ru", true, true, "ru-RU"},
      {"Russian", "en", "Russian", "en", false, true, ""},
      {"german", "en", "Deutsch", "en", false, false, "de-DE"},
      {"brazilianportuguese", "en", "Português", "en", false, false, "pt-BR"},
      {"portuguese", "en", "Português", "en", false, false, "pt-BR"},
      {"ukrainian", "en", "Українська", "ru", true, false, "uk-UA"},
      {"Қазақ", "en", "Қазақ", "ru", true, false, ""},
      {"Klingon", "en", "Klingon", "en", false, false, ""},
      {"", "pt", "Português", "en", false, false, "pt-BR"},
      {"", "ru", "Русский", "ru", true, true, "ru-RU"},
      {"", "de", "Deutsch", "en", false, false, "de-DE"},
      {"", "xx", "English", "en", false, false, "en-US"},
      {"", "C", "English", "en", false, false, "en-US"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Stored << " / " << c.System);
    // The previous pass saved its language, and a stored language wins over the system's, so the
    // cases with an empty Stored need the file gone.
    QFile::remove(IniFile());
    if (*c.Stored)
      Store({{"Common/Language", QString::fromUtf8(c.Stored)}});
    auto settings = Open(QString::fromUtf8(c.System));
    const QString language = QString::fromUtf8(c.Language);
    EXPECT_EQ(settings->Language(), language);
    EXPECT_EQ(settings->Locale(), QString::fromUtf8(c.Locale));
    EXPECT_EQ(settings->IsRussian(), c.IsRussian);
    EXPECT_EQ(settings->IsRussianOnly(), c.IsRussianOnly);
    EXPECT_EQ(settings->InitialDir(),
              Documents() + (c.IsRussianOnly ? "Examples/ru/" : "Examples/en/"));
    const FormatSettings expected =
        *c.FormatLocale ? FormatSettings::ForLocale(QLocale(QString::fromUtf8(c.FormatLocale)))
                        : UserFormatSettings();
    EXPECT_EQ(settings->FormatSet().ShortDateFormat, expected.ShortDateFormat);
    EXPECT_EQ(settings->FormatSet().DecimalSeparator, expected.DecimalSeparator);
    EXPECT_EQ(settings->TranslationFileName(),
              ProgramFolder() + "/Translations/" + language + ".txt");
    EXPECT_EQ(settings->Translate().Language(), language);
    EXPECT_EQ(settings->Translate().IsNeedTranslate(), language != "English");
    settings.reset();
    EXPECT_EQ(Stored("Common/Language"), language);
  }
}

TEST_F(SettingsTest, TheMessageTextsComeInTheLanguage) {
  ASSERT_EQ(TranslateInstance(), nullptr);
  Store({{"Common/Language", QStringLiteral("Русский")}});
  auto settings = Open();
  settings->TranslateConstants();
  EXPECT_EQ(GlobalStrings.Total, "Итого");
  EXPECT_EQ(GlobalStringsEnglish.Total, "Total");
  // Fills the process-wide GlobalStrings once more through the engine. It has to come before the
  // reset, which destroys that engine.
  FillGlobalStrings(settings->Translate(), TranslateBelowSection, true, GlobalStrings);
  settings.reset();
  EXPECT_EQ(TranslateInstance(), nullptr) << "the settings free the engine they made";
}

// Keys of the group Addresses replace the built-in addresses one by one, and texts that contain an
// address follow: DevMail ends with the SupportMail of the file.
TEST_F(SettingsTest, TheAddressesOfTheMessageTextsComeFromTheSettings) {
  const TMessageAddresses defaults;
  Store({{"Addresses/SupportMail", QStringLiteral("help@example.org")},
         {"Addresses/HelpOnline", QStringLiteral("example.org/manual")}});
  auto settings = Open();
  settings->TranslateConstants();
  EXPECT_EQ(MessageAddresses().SupportMail, "help@example.org");
  EXPECT_EQ(MessageAddresses().HelpOnline, "example.org/manual");
  EXPECT_EQ(MessageAddresses().VideoChannel, defaults.VideoChannel) << "an absent key keeps it";
  EXPECT_EQ(GlobalStrings.DevMail, "Email developers at help@example.org");
  EXPECT_EQ(GlobalStringsEnglish.HelpOnline, "example.org/manual");
  settings.reset();
  EXPECT_FALSE(IniText().contains("VideoChannel")) << "built-in addresses are not written";

  QFile::remove(IniFile());
  // The addresses and strings belong to the whole process, so those of the first settings are
  // still in place. Without stored keys this call has to bring the built-in ones back.
  Open()->TranslateConstants();
  EXPECT_EQ(MessageAddresses().SupportMail, defaults.SupportMail);
  EXPECT_EQ(GlobalStrings.DevMail, "Email developers at " + defaults.SupportMail);
}

TEST_F(SettingsTest, TranslationFilesAreTheLanguagesOnOffer) {
  QStringList languages;
  Open()->GetLanguages([&](const QString& AName) { languages << AName; });
  EXPECT_TRUE(languages.contains(QStringLiteral("Русский"))) << languages.join(u',').toStdString();
}

// An ini with nothing but a language still counts as a first run. The examples are entered in the
// file whether they exist or not, three for English and five for Russian, but the list in memory
// holds only the one that MakeFile created.
TEST_F(SettingsTest, AFirstRunListsTheExamplesThatExist) {
  struct Case {
    const char* Language;
    int StoredEntries;
    const char* Folder;
  };
  for (const Case& c : {Case{"English", 3, "Examples/en"}, Case{"Русский", 5, "Examples/ru"}}) {
    SCOPED_TRACE(c.Language);
    // Recent documents saved by the previous pass would make this a later run.
    QFile::remove(IniFile());
    Store({{"Common/Language", QString::fromUtf8(c.Language)}});
    const QString deals = MakeFile(Documents() + "Examples/en/Deals.kdx");
    auto settings = Open();
    QSettings stored(IniFile(), QSettings::IniFormat);
    stored.beginGroup(QStringLiteral("RecentDocs"));
    EXPECT_EQ(stored.childKeys().size(), c.StoredEntries);
    stored.endGroup();
    EXPECT_EQ(stored.value("RecentDocs/0").toString(), "2|" + deals);
    EXPECT_EQ(stored.value("RecentDocs/2").toString(),
              "2|" + Documents() + "Examples/en/CustomRatiosFilters.kdx");
    if (c.StoredEntries == 5) {
      EXPECT_EQ(stored.value("RecentDocs/3").toString(),
                "2|" + Documents() + "Examples/ru/Продажи.xls");
      EXPECT_EQ(stored.value("RecentDocs/4").toString(),
                "2|" + Documents() + "Examples/ru/Сделки.kdx");
    }
    ASSERT_EQ(settings->RecentDocs().size(), 1);
    EXPECT_EQ(settings->RecentDocs()[0].FullName, deals);
    // The type comes from the stored number 2 and not from the ending: AddRecentDocument gives a
    // .kdx path the type Kdx.
    EXPECT_EQ(settings->RecentDocs()[0].DocType, TDocType::Excel);
    EXPECT_EQ(settings->InitialOpenFolder(), Documents() + QString::fromUtf8(c.Folder));
  }
  EXPECT_EQ(Open()->InitialOpenFolder(), "") << "later runs seed nothing";
}

// Twelve entries are needed to show the order: sorted as text, the keys would come as 0, 1, 10,
// 11, 2. They are also written in reverse, so the order of writing cannot help.
TEST_F(SettingsTest, RecentEntriesAreReadInNumericOrder) {
  QStringList files;
  for (int i = 0; i < 12; ++i)
    files << MakeFile(Home() + QStringLiteral("/data/file%1.csv").arg(i));
  {
    QSettings ini(IniFile(), QSettings::IniFormat);
    for (int i = 11; i >= 0; --i)
      ini.setValue(QStringLiteral("RecentDocs/%1").arg(i), "3|" + files[i]);
  }
  auto settings = Open();
  ASSERT_EQ(settings->RecentDocs().size(), 12);
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(settings->RecentDocs()[i].FullName, files[i]);
}

// A file entry is kept only if its file exists, so Gone.csv is left out. Types 4 and 5 are
// database connections and stay, even though nothing creates /nowhere/sales.mdb. An entry without
// a numeric type or without a bar is dropped without an error.
TEST_F(SettingsTest, EntriesThatNameNoFileAreKeptOnlyForDatabases) {
  const QString existing = MakeFile(Home() + "/data/Sales.csv");
  const QString access = "4|Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/nowhere/sales.mdb;|"
                         "select * from Sales";
  const QString oneC = QStringLiteral("5|Srvr=\"server\";Ref=\"base\";|Sales");
  Store({{"RecentDocs/0", "3|" + existing},
         {"RecentDocs/1", "3|" + Home() + "/data/Gone.csv"},
         {"RecentDocs/2", access},
         {"RecentDocs/3", oneC},
         {"RecentDocs/4", QStringLiteral("x|not a type")},
         {"RecentDocs/5", QStringLiteral("no bar")}});
  auto settings = Open();
  QStringList kept;
  settings->RecentDocsList([&](int, const TTalDoc& ADoc) { kept << ADoc.ToString(); });
  EXPECT_EQ(kept, (QStringList{"3|" + existing, access, oneC}));
}

TEST_F(SettingsTest, AddingPutsInFrontOncePerFullPathAndKeepsThirty) {
  // The empty entry names no document, so the sizes below count only what the test adds.
  Store({{"RecentDocs/0", QString()}});
  auto settings = Open();
  QList<std::pair<QString, TCollectionNotification>> notified;
  int changes = 0;
  settings->SetOnNotifyRecentDoc([&](const TTalDoc& ADoc, TCollectionNotification AAction) {
    notified.append({ADoc.FullName, AAction});
  });
  settings->SetOnChangeDocList([&](const QList<TTalDoc>& AList) {
    ++changes;
    EXPECT_EQ(&AList, &settings->RecentDocs());
  });

  // The test creates none of these files. Adding accepts the path all the same; missing files are
  // dropped when the stored list is read.
  settings->AddRecentDocument(QStringLiteral("/a/Sales.csv"));
  settings->AddRecentDocument(QStringLiteral("/b/Sales.csv"));
  ASSERT_EQ(settings->RecentDocs().size(), 2) << "two files of one name in two folders";
  // A path already in the list moves to the front: the size stays 2, and the last notification is
  // the removal of the older entry. The list handler still runs once per add, so the count is 3.
  settings->AddRecentDocument(QStringLiteral("/a/Sales.csv"));
  ASSERT_EQ(settings->RecentDocs().size(), 2);
  EXPECT_EQ(settings->RecentDocs()[0].FullName, "/a/Sales.csv");
  EXPECT_EQ(settings->RecentDocs()[1].FullName, "/b/Sales.csv");
  EXPECT_EQ(notified.back(),
            (std::pair{QStringLiteral("/a/Sales.csv"), TCollectionNotification::cnRemoved}));
  EXPECT_EQ(changes, 3);

  // 2 + 29 = 31 entries, one more than the list keeps. The newest, file28, is at 0, file0 at 28,
  // and /a/Sales.csv, moved up before, is last at 29.
  for (int i = 0; i < 29; ++i)
    settings->AddRecentDocument(QStringLiteral("/c/file%1.kdx").arg(i));
  ASSERT_EQ(settings->RecentDocs().size(), 30);
  EXPECT_EQ(settings->RecentDocs()[0].FullName, "/c/file28.kdx");
  EXPECT_EQ(settings->RecentDocs()[0].DocType, TDocType::Kdx);
  EXPECT_EQ(settings->RecentDocs()[29].FullName, "/a/Sales.csv");
  EXPECT_EQ(notified.back(),
            (std::pair{QStringLiteral("/b/Sales.csv"), TCollectionNotification::cnRemoved}))
      << "the 31st entry, the oldest, goes";

  // 29 entries are left, at 0 to 28, so deleting at 29 raises instead of being ignored.
  settings->DeleteRecentDocument(0);
  EXPECT_EQ(settings->RecentDocs()[0].FullName, "/c/file27.kdx");
  EXPECT_THROW(settings->DeleteRecentDocument(29), Exception);
}

TEST_F(SettingsTest, TheRecentListRoundTrips) {
  const QString kdx = MakeFile(Home() + "/data/Deals.kdx");
  const QString csv = MakeFile(Home() + "/data/Продажи.csv");
  {
    auto settings = Open();
    settings->AddRecentDocument(kdx);
    settings->AddRecentDocument(csv);
    settings->AddRecentDocument(TTalDoc(TDocType::DB_ADO,
                                        QStringLiteral("Provider=X;Data Source=/db/a.sqlite;"),
                                        QStringLiteral("select a, b from t")));
  }
  // The last document added has the key 0. The connection has no password and is stored in clear,
  // as type, connection and query with bars between them.
  EXPECT_EQ(Stored("RecentDocs/0"), "4|Provider=X;Data Source=/db/a.sqlite;|select a, b from t");
  EXPECT_EQ(Stored("RecentDocs/1"), "3|" + csv);
  EXPECT_EQ(Stored("RecentDocs/2"), "1|" + kdx);
  auto settings = Open();
  ASSERT_EQ(settings->RecentDocs().size(), 3);
  EXPECT_EQ(settings->RecentDocs()[0].FullName, "/db/a.sqlite");
  EXPECT_EQ(settings->RecentDocs()[1].FullName, csv);
  EXPECT_EQ(settings->RecentDocs()[2].DocType, TDocType::Kdx);
}

TEST_F(SettingsTest, TheMailPasswordIsStoredProtected) {
  Open()->SetPassword(QStringLiteral("s3cret!"));
  const QString stored = Stored("Common/Password");
  EXPECT_TRUE(TSecret::IsProtected(stored));
  EXPECT_FALSE(IniText().contains(QStringLiteral("s3cret!")));
  EXPECT_EQ(Open()->Password(), "s3cret!");
}

TEST_F(SettingsTest, AClearPasswordOfAnOlderVersionIsProtectedAtOnce) {
  Store({{"Common/Password", QStringLiteral("old-secret")}});
  auto settings = Open();
  EXPECT_EQ(settings->Password(), "old-secret");
  // Checked while the settings are still open: opening alone has to replace the clear text,
  // without waiting for them to close.
  EXPECT_TRUE(TSecret::IsProtected(Stored("Common/Password")));
  EXPECT_FALSE(IniText().contains(QStringLiteral("old-secret")));
  settings.reset();
  EXPECT_EQ(Open()->Password(), "old-secret");
}

TEST_F(SettingsTest, APasswordOfAnotherKeyReadsEmpty) {
  Open()->SetPassword(QStringLiteral("s3cret!"));
  // Removes the key that protected the password. The TSecret made next on the same folder cannot
  // find it, so the password reads empty instead of raising or showing the protected text.
  QFile::remove(ConfigFolder() + "/" + TSecret::KeyFileName);
  TSecret newKey(ConfigFolder(), false);
  EXPECT_EQ(TSettings(Environment(), newKey).Password(), "");
}

TEST_F(SettingsTest, ConnectionStringsWithPasswordsAreStoredProtected) {
  // One entry spells its password as Password=, the other as Pwd=; both have to be recognised.
  const TTalDoc withPassword(
      TDocType::DB_ADO, QStringLiteral("Provider=X;Data Source=/db/sales.mdb;Password=abc123;"),
      QStringLiteral("select 1"));
  const TTalDoc oneC(TDocType::DB_1C,
                     QStringLiteral("Srvr=\"s\";Ref=\"b\";Usr=\"u\";Pwd=\"xyz789\";"),
                     QStringLiteral("Sales"));
  {
    auto settings = Open();
    settings->AddRecentDocument(withPassword);
    settings->AddRecentDocument(oneC);
  }
  // The check is on the whole value under the key. An entry without a password stays readable, as
  // TheRecentListRoundTrips shows.
  EXPECT_TRUE(TSecret::IsProtected(Stored("RecentDocs/0")));
  EXPECT_TRUE(TSecret::IsProtected(Stored("RecentDocs/1")));
  EXPECT_FALSE(IniText().contains(QStringLiteral("abc123")));
  EXPECT_FALSE(IniText().contains(QStringLiteral("xyz789")));
  auto settings = Open();
  ASSERT_EQ(settings->RecentDocs().size(), 2);
  EXPECT_EQ(settings->RecentDocs()[0].ToString(), oneC.ToString());
  EXPECT_EQ(settings->RecentDocs()[1].ToString(), withPassword.ToString());
}

TEST_F(SettingsTest, AClearConnectionPasswordOfAnOlderVersionIsProtectedAtOnce) {
  const QString entry = QStringLiteral("4|Data Source=/db/sales.mdb;Jet OLEDB:Database "
                                       "Password=abc123;|select 1");
  Store({{"RecentDocs/0", entry}});
  auto settings = Open();
  ASSERT_EQ(settings->RecentDocs().size(), 1);
  EXPECT_EQ(settings->RecentDocs()[0].ToString(), entry);
  EXPECT_FALSE(IniText().contains(QStringLiteral("abc123")));
}

TEST_F(SettingsTest, TheOpenWithEntryFollowsTheSetting) {
  {
    auto settings = Open();
    EXPECT_FALSE(QFile::exists(DesktopEntry()));
    // The setter writes or removes the desktop entry at once, without waiting for the settings to
    // be saved.
    settings->SetContexMenuEnabled(true);
    const QString text = QString::fromUtf8(FileBytes(DesktopEntry()));
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nName=Open with Talwaris\n"));
    // The path contains a space, so Exec needs it in quotes; %f is where the desktop puts the
    // chosen file.
    EXPECT_TRUE(text.contains("\nExec=\"/opt/Corvex Analytics/corvex\" %f\n"));
    settings->SetContexMenuEnabled(false);
    EXPECT_FALSE(QFile::exists(DesktopEntry()));
    settings->SetContexMenuEnabled(true);
  }
  QFile::remove(DesktopEntry());
  auto settings = Open();
  EXPECT_TRUE(settings->ContexMenuEnabled());
  EXPECT_TRUE(QFile::exists(DesktopEntry())) << "a stored True writes the entry again at start";
}

TEST_F(SettingsTest, AnOpenWithEntryThatCannotBeWrittenWholeLeavesTheOldOne) {
  const QByteArray old = "[Desktop Entry]\nExec=/old/corvex %f\n";
  MakeFile(DesktopEntry());
  QFile file(DesktopEntry());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(old);
  file.close();
  Store({{"Common/ContexMenuEnabled", QStringLiteral("1")}});
  {
    // The new entry is longer than the disk lets a file grow.
    const TFileSizeLimit limit(rlim_t(old.size()));
    // The limit equals the size of the old entry, so the longer new one cannot be written whole.
    // The setting stays True in spite of that, and the old text must survive.
    auto settings = Open();
    EXPECT_TRUE(settings->ContexMenuEnabled());
    EXPECT_EQ(QString::fromUtf8(FileBytes(DesktopEntry())), QString::fromUtf8(old));
  }
  EXPECT_EQ(QDir(QFileInfo(DesktopEntry()).path()).entryList(QDir::Files),
            QStringList{TSettings::DesktopEntryFileName})
      << "no temporary file is left behind";
}

// The user's Templates folder counts only once it has something in it: missing or empty, it gives
// way to the program's.
TEST_F(SettingsTest, TemplatesComeFromTheUserOrTheProgram) {
  auto settings = Open();
  const QString program = ProgramFolder() + "/Templates/";
  EXPECT_EQ(settings->TemplatesPath({}, true, {}), program) << "no user templates folder";
  QDir().mkpath(Documents() + "Templates");
  EXPECT_EQ(settings->TemplatesPath({}, true, {}), program) << "an empty one";
  MakeFile(Documents() + "Templates/Bitrix24/Deals.rlt");
  // With the user's folder filled, true answers a path in it here, and the call with false one in
  // the program's folder.
  EXPECT_EQ(settings->TemplatesPath(QStringLiteral("Bitrix24"), true, QStringLiteral("Deals")),
            Documents() + "Templates/Bitrix24/Deals.rlt");
  EXPECT_EQ(settings->TemplatesPath(QStringLiteral("AmoCRM"), false, QStringLiteral("Leads")),
            program + "AmoCRM/Leads.rlt");
}

TEST_F(SettingsTest, FoldersOfTheUser) {
  auto settings = Open();
  EXPECT_EQ(TSettings::GetUserDocumentsProgramPath(), Documents());
  EXPECT_EQ(TSettings::ExamplesPath(), Documents() + "Examples/");
  // No cache path is set yet, so the documents folder is answered. A cache path takes its place
  // and ends in one slash, whether set as /data or /data/.
  EXPECT_EQ(settings->UserDocumentsProgramPathNew(), Documents());
  settings->SetCachePath(QStringLiteral("/data"));
  EXPECT_EQ(settings->UserDocumentsProgramPathNew(), "/data/");
  settings->SetCachePath(QStringLiteral("/data/"));
  EXPECT_EQ(settings->UserDocumentsProgramPathNew(), "/data/");

  const TSettingsEnvironment user = TSettingsEnvironment::ForUser();
  EXPECT_EQ(user.ConfigFolder, ConfigFolder());
  EXPECT_EQ(user.ApplicationsFolder, Home() + "/.local/share/applications");
  EXPECT_TRUE(QFileInfo::exists(user.ProgramFolder + "/Translations"))
      << user.ProgramFolder.toStdString();
}

TEST_F(SettingsTest, WindowRectangles) {
  auto settings = Open();
  // A null rectangle is not saved at all, so the load below finds no keys and answers the
  // fallback.
  settings->SaveRect(QStringLiteral("Main"), QRect());
  EXPECT_FALSE(settings->Ini().contains(QStringLiteral("Main/Left")));
  const QRect fallback(1, 2, 300, 400);
  EXPECT_EQ(settings->LoadRect(QStringLiteral("Main"), fallback), fallback);
  settings->SaveRect(QStringLiteral("Main"), QRect(10, 20, 800, 600));
  settings.reset();
  EXPECT_EQ(Stored("Main/Width"), "800");
  EXPECT_EQ(Open()->LoadRect(QStringLiteral("Main"), fallback), QRect(10, 20, 800, 600));
}

// A command run that fails ends the process with exit code 1 while the settings are alive. The
// services are made in the program's order: the settings' slot is asked first, the secret is
// made after it, and the settings make the translation engine.
TEST_F(SettingsTest, AProcessEndingWithTheSettingsAliveSavesThemThroughLiveServices) {
  // A forked child, so that it works in the fixture's folders.
  GTEST_FLAG_SET(death_test_style, "fast");
  const TSettingsEnvironment environment = Environment();
  // Exit handlers run in reverse order, so the one registered first in the child runs last. It
  // ends the child with 1 when the settings' slot is already empty and with 2 when it is not, so
  // the expected code also tells that the settings were freed during std::exit.
  EXPECT_EXIT(
      {
        ASSERT_EQ(Settings(), nullptr);
        ASSERT_EQ(TranslateInstance(), nullptr);
        // Runs after the end handlers registered later, and ends the child before a leak check
        // that the threads a fork leaves behind would mislead.
        std::atexit([] { std::_Exit(Settings() == nullptr ? 1 : 2); });
        static TSecret secret(environment.ConfigFolder, false);
        TSettings& settings = CreateSettings(environment, secret);
        settings.SetPassword(QStringLiteral("secret"));
        settings.SetClustersNumber(21);
        std::exit(1);
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EQ(Stored("Common/ClustersNumber"), "21") << "saved at the end of the process";
  // A new TSecret is made after the child has ended, so it can load the key that the child
  // created.
  EXPECT_EQ(TSecret(ConfigFolder(), false).Unprotect(Stored("Common/Password")), "secret")
      << "protected by the secret while it was alive";
}

TEST_F(SettingsTest, TheProcessWideSettings) {
  EXPECT_EQ(Settings(), nullptr);
  // Fills the process-wide slot; a later CreateSettings() without arguments answers the same
  // object.
  TSettings& settings = CreateSettings(Environment(), FSecret);
  EXPECT_EQ(Settings(), &settings);
  EXPECT_EQ(&CreateSettings(), &settings) << "created only once";
  settings.SetClustersNumber(21);
  // Saves the settings and empties the slot. Left filled, it would fail a later test that begins
  // by expecting Settings() to be null.
  FreeSettings();
  EXPECT_EQ(Settings(), nullptr);
  EXPECT_EQ(Stored("Common/ClustersNumber"), "21") << "saved when freed";
}
