/*
 * Runs a CRM document against a cache in a temporary folder, with pages of JSON in place of a real
 * service. The usual path is OpenAccountCache, which creates or checks the SQLite file, then
 * PrepareSQL, which loads the tables named in the query and fills in the user fields, and then
 * ExecSQLAndFillGridArray, which reads the result into a grid whose row 0 holds the titles.
 * Further tests cover the daily refresh marks, full updates, errors carried over from threads,
 * user field selection and column labels. Time comes from a fixed clock that the tests move by
 * hand.
 */
#include "TestCrmDocument.h"

#include "CacheRows.h"
#include "KDXDataSource.h"
#include "Project.h"
#include "RecordingDesktop.h"
#include "TemporarySettings.h"
#include "TestSupport.h"
#include "ovClock.h"
#include "ovDBHelpers.h"
#include "ovDateUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

const QString Account = QStringLiteral("portal.example.com");
// PrepareSQL replaces &MacroUserFields with the selected user fields. Their values lie in LeadsUF,
// hence the join, and it is a left join so that a lead without custom fields stays in the result.
const QString LeadsQuery = QStringLiteral(
    "select l.name, &MacroUserFields from Leads l left join LeadsUF on LeadsUF.id = l.id "
    "order by l.id");

// Holds the cache folder, the settings that point to it and the clock. Documents are made inside
// the tests and so are gone before these members are.
class CrmDocumentBaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FCacheRoot.isValid());
    FSettings->SetCachePath(FCacheRoot.path());
    SetClock(FClock);
  }
  // The clock is set for the whole process, so it is given back here; otherwise later tests would
  // go on with the fixed time.
  void TearDown() override { SetClock(nullptr); }

  // A document of the scheme version with the fixture pages of the leads and their fields.
  std::unique_ptr<TTestCrmDocument> NewDocument(int AVersion = 1) {
    // The version ends up in the name of the cache file and in its System table, so two documents
    // with the same version and account share one cache.
    auto document = std::make_unique<TTestCrmDocument>(*FSettings, AVersion);
    document->AddPage("CustomFields", R"([
      {"id": 10, "name": "Budget [net]", "field_type": 2, "type": "leads"},
      {"id": 11, "name": "Tags", "field_type": 5, "type": "leads"}
    ])");
    // Leads come in two pages of two and one rows, so that a failure between pages can be told
    // from one at the start. The field ids 10 and 11 reappear as the columns UF_10 and UF_11. The
    // second lead has no custom fields at all.
    document->AddPage("Leads", R"([
      {"id": 1, "name": "First", "updated_at": 1700000000,
       "custom_fields": [{"id": 10, "values": [{"value": 1.5}]},
                         {"id": 11, "values": [{"value": "a"}, {"value": "b"}]}]},
      {"id": 2, "name": "Second", "updated_at": 1700000100}
    ])");
    document->AddPage("Leads", R"([{"id": 3, "name": "Third", "updated_at": 1700000200}])");
    return document;
  }

  QString CacheFolder() const { return FCacheRoot.path() + "/Cache/TestCrm/"; }

  // A selected user field of the project, as stored.
  static void SelectField(TTestCrmDocument& ADocument, const QString& AName,
                          const QString& ATitle) {
    auto fields = ADocument.Params()->UserFields();
    // A project has no list until its first selection, so the list is created on demand and later
    // calls add to it.
    if (!fields) {
      fields = std::make_shared<TKDXUserFields>();
      ADocument.Params()->SetUserFields(fields);
    }
    auto field = std::make_shared<TKDXUserField>();
    field->Name = AName;
    field->Title = ATitle;
    field->IsSelected = true;
    fields->Add(field);
  }

  // Declared first and therefore destroyed last: the folder is deleted only after the settings
  // that refer to it are gone.
  QTemporaryDir FCacheRoot;
  TTemporarySettings FSettings;
  // One hour before midnight on the last day of a month, so that a small step crosses both a day
  // and a month.
  std::shared_ptr<TFixedClock> FClock =
      std::make_shared<TFixedClock>(EncodeDateTime(2026, 1, 31, 23, 0, 0, 0));
};

} // namespace

TEST_F(CrmDocumentBaseTest, FirstLoadCreatesTheCacheWithItsVersionAndFillsTheTable) {
  const auto document = NewDocument(7);
  document->OpenAccountCache(Account);
  // The file name is made of the account, an underscore and the scheme version.
  const QString file = CacheFolder() + "portal.example.com_7.sdb";
  ASSERT_TRUE(QFileInfo::exists(file));
  EXPECT_EQ(CacheRows(document->Cache(), "select [KEY], VALUE from System"),
            QStringList({"Version/7"}));

  // Selected before PrepareSQL, because that call writes the selected fields into the query.
  SelectField(*document, "UF_10", "Budget [net]");
  SelectField(*document, "UF_11", "Tags");
  ASSERT_TRUE(document->ExecSQLAndFillGridArray(document->PrepareSQL(LeadsQuery)));
  // The field definitions are loaded ahead of the leads, though the query names only Leads and
  // LeadsUF.
  EXPECT_EQ(document->ProcRuns, QStringList({"CustomFields", "Leads"}));
  const TStringTable& data = document->GetData();
  // Three leads and the row of titles.
  ASSERT_EQ(data.RowCount(), 4);
  ASSERT_EQ(data.ColumnCount(), 3);
  // The title becomes an alias inside square brackets, so its own square brackets turn into round
  // ones; otherwise the first ] would end the alias early.
  EXPECT_EQ(data.Cell(0, 1).toString(), "Budget (net)");
  // The title's kind mark makes the column one of several values.
  EXPECT_EQ(data.Cell(0, 2).toString(), "Tags");
  EXPECT_EQ(document->GetColumnTypes()[2], TFieldType::ftisMultiple);
  EXPECT_EQ(data.Cell(1, 0).toString(), "First");
  // The values of a multiple field are joined with a bar.
  EXPECT_EQ(data.Cell(1, 2).toString(), "a|b");
  EXPECT_EQ(data.Cell(3, 0).toString(), "Third");
}

TEST_F(CrmDocumentBaseTest, WithoutSelectedUserFieldsTheMacroColumnIsLeftOut) {
  const auto document = NewDocument();
  document->OpenAccountCache(Account);
  const QString sql = document->PrepareSQL(LeadsQuery);
  EXPECT_TRUE(sql.contains("'MacroUserFields(Empty)'")) << sql.toStdString();
  ASSERT_TRUE(document->ExecSQLAndFillGridArray(sql));
  // The placeholder text is selected like a column but dropped from the grid, which leaves only
  // the name.
  ASSERT_EQ(document->GetData().ColumnCount(), 1);
  EXPECT_EQ(document->GetData().Cell(0, 0).toString(), "name");
}

// Each round uses two documents: the first fills a cache and alters its stored version, the second
// opens the same file. The second loads nothing, so a Leads table found afterwards can only be the
// one that was kept.
TEST_F(CrmDocumentBaseTest, AStoredVersionOfAnotherSchemeDropsEveryTable) {
  const struct {
    const char* Label;
    const char* StoredVersion; // nullptr: a System table without a "Version" row
    bool ClearAsked;
    bool KeepsTables;
  } cases[] = {
      {"same version", "1", false, true}, {"other version", "2", false, false},
      {"no number", "one", false, false}, {"no version row", nullptr, false, true},
      {"clear asked", "1", true, false},
  };
  for (const auto& c : cases) {
    {
      // The inner block ends the life of this document, and with it its hold on the cache, before
      // the next one opens the file.
      const auto document = NewDocument();
      document->OpenAccountCache(Account);
      document->PrepareSQL(LeadsQuery);
      // A null version removes the rows of System but not the table. That counts as unknown rather
      // than different, and the tables are kept.
      if (c.StoredVersion)
        document->Cache().Exec(
            QStringLiteral("UPDATE System SET VALUE = '%1' WHERE [KEY] = 'Version'")
                .arg(c.StoredVersion));
      else
        document->Cache().Exec("DELETE FROM System");
    }
    const auto document = NewDocument();
    document->Params()->IsClearCache = c.ClearAsked;
    document->OpenAccountCache(Account);
    EXPECT_EQ(TableExists(document->Cache(), "Leads"), c.KeepsTables) << c.Label;
    // Whichever way the opening went, the current version is written, also where the row was
    // missing.
    EXPECT_EQ(CacheRows(document->Cache(), "select VALUE from System where [KEY] = 'Version'"),
              QStringList({"1"}))
        << c.Label;
    // The rounds share one file name, so the tables kept by this one must not reach the next.
    document->ClearCache();
  }
}

TEST_F(CrmDocumentBaseTest, ASecondQueryLoadsNothing) {
  const auto document = NewDocument();
  document->OpenAccountCache(Account);
  document->PrepareSQL(LeadsQuery);
  document->PrepareSQL(LeadsQuery);
  // The list still has one run per table after two calls.
  EXPECT_EQ(document->ProcRuns, QStringList({"CustomFields", "Leads"}));

  // Nor does the next document on the same cache within half an hour.
  FClock->SetNow(FClock->Now() + 10.0 / (24 * 60));
  // Ten minutes have passed on the clock, whose times count in days. A new document has no memory
  // of the earlier load, so it can only go by what the cache file holds.
  const auto next = NewDocument();
  next->OpenAccountCache(Account);
  next->PrepareSQL(LeadsQuery);
  EXPECT_TRUE(next->ProcRuns.isEmpty()) << next->ProcRuns.join(',').toStdString();
  EXPECT_EQ(TableRowCount(next->Cache(), "Leads"), 3);
}

TEST_F(CrmDocumentBaseTest, AFailingPageKeepsWrittenRowsAndTheErrorSurfacesOnTheMainThread) {
  const auto document = NewDocument();
  // Pages count from 0, so this is the second one, and the two leads of the first are already
  // written.
  document->FailAtPage("Leads", 1, "Bad Gateway on page 2");
  document->OpenAccountCache(Account);
  // An exception that leaves a thread function ends the program. It is therefore caught inside,
  // stored in the document and raised again by CheckAsyncException on the calling thread.
  std::thread background([&] {
    try {
      document->PrepareSQL(LeadsQuery);
    } catch (...) {
      document->StoreAsyncException();
    }
  });
  // The join comes before the checks, so the load is over when the rows are counted.
  background.join();
  EXPECT_EQ(TableRowCount(document->Cache(), "Leads"), 2);
  EXPECT_EQ(MessageOf([&] { document->CheckAsyncException(); }), "Bad Gateway on page 2");
  // Raised once: the failure is forgotten.
  EXPECT_EQ(MessageOf([&] { document->CheckAsyncException(); }), "<nothing raised>");
}

// Eight threads store their failures at the same time, so this also shows that none gets lost when
// StoreAsyncException is called in parallel.
TEST_F(CrmDocumentBaseTest, FailuresOfSeveralThreadsJoinIntoOneMessage) {
  const auto document = NewDocument();
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&document, i] {
      try {
        // Odd numbers raise a standard exception and even ones an EAbort, four of each.
        if (i % 2)
          throw std::runtime_error("std " + std::to_string(i));
        throw EAbort();
      } catch (...) {
        document->StoreAsyncException();
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  const QString message = MessageOf([&] { document->CheckAsyncException(); });
  // Eight failures have seven gaps between them. The order of the threads is not fixed, so the
  // checks go by counts and content and not by position.
  EXPECT_EQ(message.count("\r\n\r\n"), 7) << message.toStdString();
  for (int i = 1; i < 8; i += 2)
    EXPECT_TRUE(message.contains(QStringLiteral("std %1").arg(i))) << message.toStdString();
  // The first failure stands without its class name, the later ones after it. If a standard
  // exception came first, all four EAborts carry the name; if an EAbort came first, only the other
  // three do.
  EXPECT_EQ(message.count("EAbort:\r\n"), message.startsWith("std") ? 4 : 3);
}

// Slashes, backslashes, colons and blanks become underscores, and so does a dot at the start.
// "../../etc/passwd" first reads ".._.._etc_passwd" and then "_._.._etc_passwd". Letters of other
// alphabets, @ and inner dots are kept.
TEST_F(CrmDocumentBaseTest, TheAccountBecomesOneFileNameInsideTheCacheFolder) {
  const struct {
    const char* Account;
    const char* FileName;
  } cases[] = {
      {"user@mail.example", "user@mail.example"},
      {"../../etc/passwd", "_._.._etc_passwd"},
      {"..", "_."},
      {"a b:c\\d/e", "a_b_c_d_e"},
      {"Портал-1", "Портал-1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TCrmDocumentBase::AccountFileName(c.Account), c.FileName) << c.Account;
    const auto document = NewDocument();
    document->OpenAccountCache(c.Account);
    EXPECT_TRUE(QFileInfo::exists(CacheFolder() + c.FileName + "_1.sdb")) << c.Account;
  }
  // The root must hold nothing but Cache, so no account name has created a file beside it. An
  // empty name is refused, as it would leave only the version for a file name.
  EXPECT_EQ(QDir(FCacheRoot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList({"Cache"}));
  EXPECT_EQ(MessageOf([] { TCrmDocumentBase::AccountFileName(""); }), "The account name is empty");
}

TEST_F(CrmDocumentBaseTest, TemplateSQLOnlyReadsTheCache) {
  const auto document = NewDocument();
  document->OpenAccountCache(Account);
  document->PrepareSQL(LeadsQuery);
  const QString other = FCacheRoot.filePath("other.sdb");
  const QString refused[] = {
      QStringLiteral("ATTACH DATABASE '%1' AS other").arg(other),
      "DELETE FROM Leads",
      "DROP TABLE Leads",
      "CREATE TABLE Spy(x)",
      "select load_extension('/tmp/none')",
      "PRAGMA writable_schema = 1",
  };
  for (const QString& sql : refused) {
    const QString message = MessageOf([&] { document->ExecSQLAndFillGridArray(sql); });
    EXPECT_TRUE(message.endsWith(" SQL:\r\n" + sql)) << message.toStdString();
  }
  // An error alone does not prove that nothing happened, so the file, the rows and the table are
  // checked as well.
  EXPECT_FALSE(QFileInfo::exists(other));
  EXPECT_EQ(TableRowCount(document->Cache(), "Leads"), 3);
  EXPECT_FALSE(TableExists(document->Cache(), "Spy"));
  // The program's own statements are not restricted afterwards.
  document->Cache().Exec("CREATE TABLE Own(x); DROP TABLE Own;");
}

TEST_F(CrmDocumentBaseTest, TablesOfSQLFindsRegisteredNamesAfterABlankOutsideBrackets) {
  const auto document = NewDocument();
  // Registered without a loader, since only the names matter here. "L.ads" would also match Leads
  // if names were used as patterns without escaping the dot.
  for (const char* name : {"Deals", "StatusChanges", "L.ads", "Products"})
    document->TableRegService().AddOrSetValue(name, {});
  const struct {
    const char* Sql;
    QStringList Tables;
  } cases[] = {
      {"select * from StatusChanges s join Leads l on 1", {"Leads", "StatusChanges"}},
      {"select [Deals], x as [ Deals], Deals] from Leads", {"Leads"}},
      {"Deals join\tUsers join Products", {"Products", "Users"}},
      // The main tables come by name, each before those found earlier.
      {"select * from Leads, Deals, Contacts", {"Leads", "Deals", "Contacts"}},
      {"select * from LeadsX", {}},
  };
  // A name counts only as a whole word after a blank or tab. Deals at the very start is therefore
  // missed, Users after a tab is found, and LeadsX is not Leads. Inside brackets even a name after
  // a blank is ignored, as it belongs to an alias.
  for (const auto& c : cases) {
    QStringList tables;
    // The qualified call runs the base class's version, whatever the test document does in its
    // own.
    document->TCrmDocumentBase::TablesOfSQL(c.Sql, tables);
    EXPECT_EQ(tables, c.Tables) << c.Sql;
  }
}

TEST_F(CrmDocumentBaseTest, StatusesFillTheFunnelOnceWithTheirColoursAndPhases) {
  const auto document = NewDocument();
  document->OpenAccountCache(Account);
  // Without a Statuses table the call leaves the funnel empty and raises nothing.
  document->SetStatusesFunnel();
  EXPECT_TRUE(document->StatusesFunnel().empty());
  document->Cache().Exec(
      "CREATE TABLE Statuses(name TEXT, sort INTEGER, Phase TEXT, color TEXT);"
      "INSERT INTO Statuses VALUES ('New', 10, 'Opened', '#1a2B3c'), ('Won', 90, 'Won', ''),"
      "('Lost', 80, 'Lost', '#12'), ('Odd', 50, 'Other', 'zzzzzzz'), ('New', 5, 'Lost', "
      "'#ffffff');");
  // An entry that the table does not have, to show that filling adds to the funnel and does not
  // empty it first.
  document->StatusesFunnel()["Kept"] = TStatusInfo{1, 2, TCrmStatusPhase::Won};
  document->SetStatusesFunnel();
  const std::map<QString, TStatusInfo>& funnel = document->StatusesFunnel();
  // New, Won, Lost, Odd and Kept. The second New row does not count: the entry keeps the sort 10
  // and the phase of the first.
  ASSERT_EQ(funnel.size(), 5u);
  EXPECT_EQ(funnel.at("New").Sort, 10);
  // A colour of # and six hex digits becomes opaque, with FF put in front. An empty, short or
  // malformed one gives 0, and an unknown phase becomes Unknown, without an error.
  EXPECT_EQ(funnel.at("New").Color, 0xFF1A2B3Cu);
  EXPECT_EQ(funnel.at("New").Phase, TCrmStatusPhase::Opened);
  EXPECT_EQ(funnel.at("Won").Color, 0u);
  EXPECT_EQ(funnel.at("Won").Phase, TCrmStatusPhase::Won);
  EXPECT_EQ(funnel.at("Lost").Color, 0u);
  EXPECT_EQ(funnel.at("Odd").Color, 0u);
  EXPECT_EQ(funnel.at("Odd").Phase, TCrmStatusPhase::Unknown);
  EXPECT_EQ(funnel.at("Kept").Sort, 1);
}

TEST_F(CrmDocumentBaseTest, TheDailyMarkIsWrittenAfterALoadAndReadOnceADay) {
  const auto document = NewDocument();
  document->OpenAccountCache(Account);
  const QString key = "Users.LastUpdated";
  // Asking twice gives the same answer, because the question itself stores nothing in the cache.
  EXPECT_TRUE(document->NeedDailyRefresh(key));
  // Only a load that ended writes the mark.
  EXPECT_TRUE(document->NeedDailyRefresh(key));
  document->MarkDailyRefreshed(key);
  EXPECT_EQ(
      CacheRows(document->Cache(), "select VALUE from System where [KEY] = 'Users.LastUpdated'"),
      QStringList({"2026-01-31T23:00:00"}));
  EXPECT_FALSE(document->NeedDailyRefresh(key));
  // The next day, across the month's end.
  FClock->SetNow(EncodeDateTime(2026, 2, 1, 0, 30, 0, 0));
  // Only ninety minutes have passed since the mark, yet the key is due: the calendar day counts,
  // not a span of 24 hours.
  EXPECT_TRUE(document->NeedDailyRefresh(key));

  const struct {
    const char* Label;
    QString Stored;
    bool Due;
  } cases[] = {
      {"older text in the user's format, same day",
       DateTimeToStr(EncodeDateTime(2026, 2, 1, 0, 10, 0, 0), FSettings->FormatSet()), false},
      {"older text in the user's format, day before",
       DateTimeToStr(EncodeDateTime(2026, 1, 31, 23, 50, 0, 0), FSettings->FormatSet()), true},
      {"unreadable counts as now", "yesterday", false},
  };
  // It is now 00:30 on the first of February. A mark from 00:10 is of the same day, one from 23:50
  // is of the day before and due, though just forty minutes old. A text that cannot be read is
  // taken as now, so it does not force a load.
  for (const auto& c : cases) {
    TSQLiteStatement store(document->Cache(), "REPLACE INTO System([KEY], VALUE) VALUES (?, ?)");
    store.Bind(1, key);
    store.Bind(2, c.Stored);
    store.Execute();
    EXPECT_EQ(document->NeedDailyRefresh(key), c.Due) << c.Label;
  }
  document->FullUpdate();
  // The last case left the key not due, so the answer here can only come from the full update
  // under way.
  document->OnSilentLoad = [&] { EXPECT_TRUE(document->NeedDailyRefresh(key)); };
  document->FullUpdate();
}

TEST_F(CrmDocumentBaseTest, FullUpdateEndsWithTheFlagsClearedAlsoWhenTheReloadFails) {
  const auto document = NewDocument();
  document->OnSilentLoad = [&] {
    // The reload must see the flag in the settings. If it stayed set after the exception, later
    // loads would be full ones too.
    EXPECT_TRUE(FSettings->IsFullUpdate());
    throw Exception("reload failed");
  };
  EXPECT_EQ(MessageOf([&] { document->FullUpdate(); }), "reload failed");
  EXPECT_TRUE(document->FullUpdateSeen);
  EXPECT_FALSE(document->IsFullUpdate());
  EXPECT_FALSE(FSettings->IsFullUpdate());
}

// The selected fields carry no table name, as in old projects, so AddMacroUserFields looks for a
// table of the query that has the column. It takes phone and writes the table into the field. A
// table's first column is not accepted, which rules out id, and fax exists nowhere; both are
// removed from the selection.
TEST_F(CrmDocumentBaseTest, UserFieldsOfOldProjectsWithoutTablesFindTheirTable) {
  const auto document = NewDocument();
  document->OpenAccountCache(Account);
  document->Cache().Exec("CREATE TABLE Contacts(id TEXT, name TEXT, phone TEXT);");
  document->Params()->SQL = "select id, &MacroUserFields from Contacts";
  SelectField(*document, "phone", "Phone [work]");
  SelectField(*document, "id", "First column only");
  SelectField(*document, "fax", "Gone");
  EXPECT_EQ(document->AddMacroUserFields(), "\"Contacts\".\"phone\" AS [Phone (work)]");
  const TKDXUserFields& fields = *document->Params()->UserFields();
  ASSERT_EQ(fields.Count(), 1);
  EXPECT_EQ(fields.Item(0)->TableName, "Contacts");

  // A selection the project holds already is kept as it is.
  document->SaveUserFields();
  ASSERT_EQ(document->Params()->UserFields()->Count(), 1);
  EXPECT_EQ(document->Params()->UserFields()->Item(0)->Name, "phone");
}

TEST_F(CrmDocumentBaseTest, SaveUserFieldsStoresTheColumnsOfTheUserFieldTables) {
  const auto document = NewDocument();
  document->OpenAccountCache(Account);
  document->PrepareSQL(LeadsQuery);
  // The project has no selection yet, so the columns of the loaded user field table are stored as
  // its fields. The title keeps its square brackets here, since they are replaced only when the
  // alias is written.
  document->SaveUserFields();
  const TKDXUserFields& fields = *document->Params()->UserFields();
  ASSERT_EQ(fields.Count(), 2);
  EXPECT_EQ(fields.Item(0)->Name, "UF_10");
  EXPECT_EQ(fields.Item(0)->Title, "Budget [net]");
  EXPECT_EQ(fields.Item(1)->Name, "UF_11");
}

TEST_F(CrmDocumentBaseTest, WhatAConnectorMustSupplyRaisesNotImplemented) {
  const auto document = NewDocument();
  auto report = std::make_shared<TRLTReport>(FormatSettings());
  report->SetName("Sales");
  // LoadData looks up the template before anything else, so index 0 needs one; with index 1 the
  // call stops at the missing template instead.
  document->ReportTemplates().Templates().Add(report);
  const struct {
    std::function<void()> Call;
    const char* Message;
  } cases[] = {
      {[&] { document->LoadData(0); },
       "TTestCrm.LoadData(ATemplate: TRLTReport) is not implemented"},
      {[&] { document->EntityBundleToTableName({}); },
       "TTestCrm.EntityBundleToTableName is not implemented"},
      {[&] { document->SetApiParams("p", "u", "s"); },
       "TTestCrm.SetApiParams(const APortal, AUserName, ASecret: String is not implemented"},
      {[&] { document->StepStateConnected(); }, "TTestCrm.StepStateConnected is not implemented"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MessageOf(c.Call), c.Message);
  EXPECT_EQ(document->ReportTemplates().TemplateIndex(), 0);
  EXPECT_EQ(MessageOf([&] { document->LoadData(1); }), "There is no report template 1");
}

// Arguments are pasted into the SQL as they stand, so texts bring their own quotes and NULL is a
// real SQL null. Array positions count from 0, so a[1] is y. A null argument, broken JSON and a
// missing path all give the text "not found" instead of an error.
TEST_F(CrmDocumentBaseTest, JsonValueReadsATextAtAPath) {
  const auto document = NewDocument();
  document->OpenAccountCache(Account);
  const struct {
    const char* Json;
    const char* Path;
    const char* Value;
  } cases[] = {
      {"'{\"a\": {\"b\": \"text\"}}'", "'a.b'", "text"},
      {"'{\"a\": [\"x\", \"y\"]}'", "'a[1]'", "y"},
      {"'{\"a\": 5}'", "'a'", "5"},
      {"NULL", "'a'", "not found"},
      {"'{\"a\": 5}'", "NULL", "not found"},
      {"'not json'", "'a'", "not found"},
      {"'{\"a\": 5}'", "'b'", "not found"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CacheRows(document->Cache(),
                        QStringLiteral("select JsonValue(%1, %2)").arg(c.Json, c.Path)),
              QStringList({c.Value}))
        << c.Json << " " << c.Path;
}

TEST_F(CrmDocumentBaseTest, DownloadStructureUserFieldsReadsTheFieldsOfTheLinkedTables) {
  const auto document = NewDocument();
  document->OpenAccountCache(Account);
  document->Params()->SQL = LeadsQuery;
  document->TableRegService().AddOrSetValue("LeadsUF", {});
  // Nothing links Leads to a table of user fields yet, so there is no structure to report.
  EXPECT_FALSE(document->DownloadStructureUserFields(false));

  document->LinkedUserFields()["Leads"] = "LeadsUF";
  document->PrepareSQL(LeadsQuery);
  ASSERT_TRUE(document->DownloadStructureUserFields(false));
  // One run per table over all the calls: the structure is read from what PrepareSQL has loaded
  // already.
  EXPECT_EQ(document->ProcRuns, QStringList({"CustomFields", "Leads"}));
  const auto& map = document->UFManager().Map();
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.front().first, "Leads");
  ASSERT_EQ(map.front().second.size(), 2u);
  // The title starts with the table it belongs to, which keeps fields of the same name in several
  // tables apart.
  EXPECT_EQ(map.front().second[0]->Title, "Leads: Budget [net]");
}

TEST_F(CrmDocumentBaseTest, TheScoringReportOfBitrix24SelectsTheEvaluationFieldOnce) {
  const auto document = NewDocument();
  // The rule asks for both the class name and the report name, so the test document takes on the
  // name of the connector.
  document->SetClassName("TBitrix24");
  document->OpenAccountCache(Account);
  document->Cache().Exec("CREATE TABLE DealUserFields(ID INTEGER, UF_CRM_CORVEXEVALUATION REAL)");
  auto report = std::make_shared<TRLTReport>(FormatSettings());
  report->SetName("Scoring");
  document->ReportTemplates().Templates().Add(report);
  document->ReportTemplates().SetTemplateIndex(0);
  // The second run finds the field already selected and must not add it again, or the query would
  // hold the column twice.
  for (int run = 0; run < 2; ++run)
    EXPECT_EQ(document->AddMacroUserFields(),
              "\"DealUserFields\".\"UF_CRM_CORVEXEVALUATION\" AS [Corvex scoring evaluation]");
  const TKDXUserFields& fields = *document->Params()->UserFields();
  ASSERT_EQ(fields.Count(), 1);
  EXPECT_EQ(fields.Item(0)->FromTableName, "DealFields");
  EXPECT_EQ(fields.Item(0)->FieldType, "double");

  // Another report, or another connector, leaves the selection alone.
  const struct {
    const char* ClassName;
    const char* ReportName;
  } others[] = {{"TBitrix24", "Sales"}, {"TTestCrm", "Scoring"}};
  for (const auto& c : others) {
    const auto other = NewDocument();
    other->SetClassName(c.ClassName);
    other->OpenAccountCache(Account);
    // The cache file may already hold the table from the document above, hence IF NOT EXISTS.
    other->Cache().Exec("CREATE TABLE IF NOT EXISTS DealUserFields(ID, UF_CRM_CORVEXEVALUATION)");
    report->SetName(c.ReportName);
    other->ReportTemplates().Templates().Add(report);
    other->ReportTemplates().SetTemplateIndex(0);
    EXPECT_EQ(other->AddMacroUserFields(), "'MacroUserFields(Empty)'") << c.ClassName;
  }
}

TEST_F(CrmDocumentBaseTest, ColumnsTakeTheTitlesOfTheFieldsTheyComeFrom) {
  const auto document = NewDocument();
  document->OpenAccountCache(Account);
  document->PrepareSQL(LeadsQuery);
  // A title belongs to a table and field, or to a bare alias for a computed column such as total.
  // It goes by the source of the column, so l.id gets its title although the query calls it Ref,
  // while price has none and keeps its name.
  document->FieldTitles().SetTitle("Leads.name", "Lead name");
  document->FieldTitles().SetTitle("Leads.id", "Lead number");
  document->FieldTitles().SetTitle("total", "Total");
  ASSERT_TRUE(document->ExecSQLAndFillGridArray(
      "select l.name, l.price, l.id as Ref, 1 + 1 as total from Leads l order by l.id"));
  EXPECT_EQ(TableTitles(document->GetData()),
            QStringList({"Lead name", "price", "Lead number", "Total"}));
  EXPECT_EQ(document->GetData().Cell(1, 0).toString(), "First");

  const struct {
    const char* Table;
    const char* Title;
    bool Found;
    const char* Name;
  } cases[] = {
      {"Leads", "Lead number", true, "Leads.id"}, {"Lea", "Lead name", true, "Leads.name"},
      {"leads", "Lead name", false, ""},          {"Leads", "lead name", false, ""},
      {"Deals", "Lead name", false, ""},
  };
  for (const auto& c : cases) {
    // Filled beforehand to show that a failed search empties the name instead of leaving the old
    // one. The search respects case, and the beginning of a table name is enough, as "Lea" shows.
    QString name = "stale";
    EXPECT_EQ(document->FieldTitles().TryNameByTitle(c.Table, c.Title, name), c.Found)
        << c.Table << " " << c.Title;
    EXPECT_EQ(name, c.Name) << c.Table << " " << c.Title;
  }
}

TEST_F(CrmDocumentBaseTest, ColumnLabelsGiveLocalizedTitlesFieldsTablesAndKinds) {
  const auto document = NewDocument();
  document->OpenAccountCache(Account);
  document->PrepareSQL(LeadsQuery);
  TGridArrayWrapper& table = document->GetDataObj();
  // From here a label is read as table, colon and field, with an optional kind mark after #. The
  // hidden prefix drops "Leads: " from the titles, while other tables keep theirs, and joined
  // words are split, as in "Deal Price".
  table.SetAliasIsFieldPath(true);
  table.SetHiddenTablePrefix("Leads");
  // A title set for a source field is read by the same rules as an alias in the query, so this
  // column ends up under Contacts.
  document->FieldTitles().SetTitle("Leads.responsible_user_id", "Contacts:OwnerName");
  ASSERT_TRUE(document->ExecSQLAndFillGridArray(
      "select l.id as [Leads:ID], l.id as [Deals:ID], l.price as [Contacts:DealPrice #ftMoney], "
      "l.name as [LeadName], l.responsible_user_id from Leads l order by l.id"));
  EXPECT_EQ(TableTitles(document->GetData()),
            QStringList(
                {"ID", "Deals: ID", "Contacts: Deal Price", "Lead Name", "Contacts: Owner Name"}));
  // The first two columns both read l.id, yet they get different kinds, because the kind of an ID
  // follows the table in its label.
  const struct {
    int Column;
    const char* Table;
    const char* Field;
    TFieldType Kind;
  } cases[] = {
      {0, "Leads", "ID", TFieldType::ftIndexLeads},
      {1, "Deals", "ID", TFieldType::ftIndexDeals},
      {2, "Contacts", "DealPrice", TFieldType::ftMoney},
      // A text column gets no kind of its own.
      {3, "", "LeadName", TFieldType::ftUnknown},
      {4, "Contacts", "OwnerName", TFieldType::ftInteger},
  };
  for (const auto& c : cases) {
    const TUserFieldColumn& column = table.ColumnParams()[c.Column];
    EXPECT_EQ(column.Table, c.Table) << c.Column;
    EXPECT_EQ(column.Name, c.Field) << c.Column;
    EXPECT_EQ(document->GetColumnTypes()[c.Column], c.Kind) << c.Column;
  }
  EXPECT_EQ(document->GetData().Cell(1, 2).toString(), "");
  EXPECT_EQ(document->GetData().Cell(3, 3).toString(), "Third");

  // The next query's columns keep nothing of the last one's.
  ASSERT_TRUE(document->ExecSQLAndFillGridArray("select l.name, l.id from Leads l"));
  EXPECT_EQ(TableTitles(document->GetData()), QStringList({"name", "id"}));
  EXPECT_EQ(table.ColumnParams()[0].Table, "");
  EXPECT_EQ(document->GetColumnTypes()[0], TFieldType::ftString);
  EXPECT_EQ(document->GetColumnTypes()[1], TFieldType::ftInteger);
}

TEST_F(CrmDocumentBaseTest, ADailyKeyIsMarkedWhenTheWalkThatAskedForItSucceeds) {
  const auto document = NewDocument();
  document->OpenAccountCache(Account);
  // Leaves out the version row, so an empty list means that no daily mark has been written.
  const auto marks = [&] {
    return CacheRows(document->Cache(),
                     "select [KEY], VALUE from System where [KEY] <> 'Version' order by [KEY]");
  };
  // Replaces the loader of Leads by one that asks for its key and then fails. DoLoadTables
  // remembers the keys asked for during a walk and writes their marks only when the walk has ended
  // without an exception.
  document->TableRegService().AddOrSetValue("Leads", [&] {
    EXPECT_TRUE(document->NeedDailyRefresh("Leads.LastUpdated"));
    throw Exception("leads failed");
  });
  document->TableRegService().AddOrSetValue("Users", [&] {
    EXPECT_TRUE(document->NeedDailyRefresh("Users.LastUpdated"));
    EXPECT_TRUE(marks().isEmpty());
    // A walk inside the walk leaves the mark to the outer one.
    document->DoLoadTables({"Contacts"});
    // The inner walk succeeded, but the Users load is still running and could fail, so nothing may
    // be marked yet.
    EXPECT_TRUE(marks().isEmpty());
  });

  EXPECT_EQ(MessageOf([&] { document->DoLoadTables({"Leads"}); }), "leads failed");
  EXPECT_TRUE(marks().isEmpty());
  // The key of the failed walk is not marked by a later one.
  document->DoLoadTables({"Users"});
  EXPECT_EQ(marks(), QStringList({"Users.LastUpdated/2026-01-31T23:00:00"}));
  EXPECT_FALSE(document->NeedDailyRefresh("Users.LastUpdated"));
  EXPECT_TRUE(document->NeedDailyRefresh("Leads.LastUpdated"));

  // A cancelled walk marks nothing either.
  document->TableRegService().AddOrSetValue("CustomFields", [&] {
    EXPECT_TRUE(document->NeedDailyRefresh("CustomFields.LastUpdated"));
    throw EAbort();
  });
  // A cancel passes through to the caller like any other exception, and the single mark is still
  // that of Users.
  EXPECT_THROW(document->DoLoadTables({"CustomFields"}), EAbort);
  EXPECT_EQ(marks(), QStringList({"Users.LastUpdated/2026-01-31T23:00:00"}));
}

TEST_F(CrmDocumentBaseTest, OpeningTheCacheRegistersTheConnectorsOwnFunctions) {
  const auto document = NewDocument(3);
  // SQLite functions belong to an open connection, so there is nothing to register before the
  // cache is open.
  EXPECT_EQ(document->FunctionRegistrations, 0);
  document->OpenAccountCache(Account);
  EXPECT_EQ(document->FunctionRegistrations, 1);
  // Version 3 differs from the default, so the 3 shows that the function answers for this very
  // document.
  EXPECT_EQ(CacheRows(document->Cache(), "select TestCrmCacheVersion(), StripTags('<b>x</b>')"),
            QStringList({"3/x"}));
}

TEST_F(CrmDocumentBaseTest, ThePathOfTheDocumentOpensNoFile) {
  // Records the messages that would otherwise be shown to the user.
  const TScopedRecordingDesktop desktop;
  const auto document = NewDocument();
  const QString path = FCacheRoot.filePath("stray.sdb");
  document->SetFullPath(path);
  EXPECT_FALSE(document->Reload());
  EXPECT_FALSE(document->LoadFromFile(path));
  // SQLite creates a missing file when it opens one for writing, so a stray file would show that
  // the path had been used.
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_FALSE(document->Cache().IsOpen());
  // Both calls are refused but only one message appears. The check is fatal because the next line
  // reads the first entry.
  ASSERT_EQ(desktop->Messages.size(), 1u);
  EXPECT_TRUE(desktop->Messages.front().Text.contains("is not a file of a CRM account"));
}
