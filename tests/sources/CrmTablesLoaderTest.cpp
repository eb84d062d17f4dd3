/*
 * Feeds a connector with canned JSON pages and checks which table procedures run, in what order,
 * and which stage each table is left in. The tests start a walk with LoadTablesOfSQL or
 * DoLoadTables, then read the stages from the handler registry and the runs and counts that the
 * connector recorded. ProcRuns grows over a whole test unless it is cleared, so a later
 * expectation also covers the earlier walks. Planned handlers have stages in the same registry and
 * run once the tables they wait for are loaded.
 */
#include "TestCrmConnector.h"

#include "RecordingDesktop.h"
#include "SystemThreadingAsynAwait.h"
#include "TestSupport.h"
#include "ovClock.h"
#include "ovDateUtils.h"

#include <gtest/gtest.h>

namespace {

using enum TLoadingHandlerStage;

// LeadsUF never shows up in ProcRuns: its rows are written when Leads is loaded.
const char* const LeadsQuery = "select l.name, u.UF_10 from Leads l left join LeadsUF u on u.id = l.id";

class CrmTablesLoaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetClock(FClock);
    FConnector.AddPage("CustomFields", R"([
      {"id": 10, "name": "Budget", "field_type": 2, "type": "leads"},
      {"id": 11, "name": "Phone", "field_type": 1, "type": "contacts"}
    ])");
    // Only the first lead has custom fields, so LeadsUF ends up with one row. The second id does
    // not fit into 32 bits. The latest updated_at, 1700003600, is on this page and not on the last
    // one, so the start of the next load has to be a maximum, not the value read last.
    FConnector.AddPage("Leads", R"([
      {"id": 1, "name": "First", "price": 10, "updated_at": 1700000000,
       "custom_fields": [{"id": 10, "values": [{"value": 1.5}]}]},
      {"id": 3000000000, "name": "Big id", "updated_at": 1700003600}
    ])");
    // Each call adds one more page under the name: Leads has three, with 2 + 1 + 1 = 4 rows.
    FConnector.AddPage("Leads", R"([{"id": 2, "name": "Second", "updated_at": 1700000100}])");
    FConnector.AddPage("Leads", R"([{"id": 4, "name": "Fourth", "updated_at": 1700000200}])");
    FConnector.AddPage("Contacts", R"([{"id": "5_1", "name": "Ann"}])");
  }

  void TearDown() override { SetClock(nullptr); }

  TLoadingHandlerStage Stage(const QString& AName) {
    return FConnector.TableRegService().Handlers().GetStage(AName);
  }

  // Moves the clock on by whole minutes.
  void Advance(int AMinutes) { FClock->SetNow(FClock->Now() + AMinutes / (24.0 * 60)); }

  // A TDateTime counts days: + 0.5 is noon, and Advance(29) adds 29 / 1440 of a day.
  std::shared_ptr<TFixedClock> FClock = std::make_shared<TFixedClock>(EncodeDate(2024, 5, 1) + 0.5);
  TTestCrmConnector FConnector;
};

} // namespace

TEST_F(CrmTablesLoaderTest, AQueryLoadsItsTablesOnceFromTheirPages) {
  FConnector.LoadTablesOfSQL(LeadsQuery);
  // The query does not name CustomFields, yet it runs first: the columns of LeadsUF depend on its
  // rows.
  EXPECT_EQ(FConnector.ProcRuns, QStringList({"CustomFields", "Leads"}));
  EXPECT_EQ(FConnector.RowCount("Leads"), 4);
  EXPECT_EQ(FConnector.RowCount("LeadsUF"), 1);
  EXPECT_EQ(FConnector.RowCount("Contacts"), -1);
  EXPECT_EQ(Stage("Leads"), Done);
  EXPECT_EQ(FConnector.FunnelCount, 1);
  EXPECT_EQ(FConnector.UpdateSince, std::vector<TDateTime>({0, 0}));

  FConnector.LoadTablesOfSQL(LeadsQuery);
  FConnector.LoadTablesOfSQL("select * from Contacts c join Leads l on l.name = c.name");
  EXPECT_EQ(FConnector.ProcRuns, QStringList({"CustomFields", "Leads", "Contacts"}));
}

TEST_F(CrmTablesLoaderTest, ATableLoadedLessThanHalfAnHourAgoIsNotLoadedAgain) {
  FConnector.LoadTablesOfSQL(LeadsQuery);
  // The minutes add up from case to case. Leads is loaded at 12:00. At 12:29 it is too fresh, but
  // the full update loads it anyway. At 13:00 that load is 31 minutes old and is repeated; at
  // 13:10 the last one is 10 minutes old and stands.
  const struct {
    const char* Label;
    int Minutes;
    bool FullUpdate;
    bool LoadsLeads;
  } cases[] = {
      {"29 minutes later", 29, false, false},
      {"29 minutes later, full update", 0, true, true},
      {"31 minutes after the full update", 31, false, true},
      {"10 minutes after that", 10, false, false},
  };
  for (const auto& c : cases) {
    Advance(c.Minutes);
    FConnector.SetFullUpdate(c.FullUpdate);
    // A fresh registry forgets the stages but not the cached tables. Without it Leads would still
    // be Done and be skipped for that reason, whatever its age.
    FConnector.TableRegService().Clear();
    FConnector.RegisterTableProcs();
    FConnector.ProcRuns.clear();
    FConnector.LoadTablesOfSQL(LeadsQuery);
    EXPECT_EQ(FConnector.ProcRuns.contains("Leads"), c.LoadsLeads) << c.Label;
    EXPECT_EQ(Stage("Leads"), Done) << c.Label;
  }
  // A load starts from the last change of the cached rows.
  EXPECT_NEAR(FConnector.UpdateSince.back(), *TryUnixSecondsToDateTime(1700003600), 1e-6);
}

TEST_F(CrmTablesLoaderTest, AFailingPageKeepsTheWrittenRowsAndTheErrorReachesTheMainThread) {
  // The page index counts from 0, so 2 is the third page; the 2 + 1 rows of the pages before it
  // stay.
  FConnector.FailAtPage("Leads", 2, "Bad Gateway on page 3");
  const std::thread::id mainThread = std::this_thread::get_id();
  EXPECT_EQ(MessageOf([&] {
              CreateAwaitable([&] { FConnector.LoadTablesOfSQL(LeadsQuery); })->Wait();
            }),
            "Bad Gateway on page 3");
  EXPECT_EQ(std::this_thread::get_id(), mainThread);
  ASSERT_FALSE(FConnector.ProcThreads.empty());
  EXPECT_NE(FConnector.ProcThreads.back(), mainThread);
  EXPECT_EQ(FConnector.RowCount("Leads"), 3);
  EXPECT_EQ(FConnector.RowCount("LeadsUF"), 1);
  EXPECT_EQ(Stage("CustomFields"), Done);
  EXPECT_EQ(Stage("Leads"), Failed);
  EXPECT_EQ(FConnector.FunnelCount, 0);

  // A failed table is not retried within the same registry.
  FConnector.LoadTablesOfSQL(LeadsQuery);
  // The list is still that of the first walk: CustomFields is Done and Leads is Failed, so neither
  // runs again.
  EXPECT_EQ(FConnector.ProcRuns, QStringList({"CustomFields", "Leads"}));
}

TEST_F(CrmTablesLoaderTest, ACancelIsReportedAsACancelAndLeavesTheRestForLater) {
  bool funnelBuilt = false;
  FConnector.TableRegService().Handlers().Plan(
      "Funnel", [&](const TovEntityBundle&) { funnelBuilt = true; }, {"Leads", "Contacts"}, {});
  FConnector.CancelAfter("Leads");
  const QStringList tables{"CustomFields", "Leads", "Contacts", "Users"};
  EXPECT_THROW(FConnector.DoLoadTables(tables), EAbort);
  // The cancel takes effect after the procedure has finished, so Leads is Done, while Contacts has
  // not been started and Funnel keeps waiting for it.
  EXPECT_EQ(Stage("Leads"), Done);
  EXPECT_EQ(Stage("Contacts"), Absent);
  EXPECT_EQ(Stage("Funnel"), Planned);
  EXPECT_FALSE(funnelBuilt);
  // The depth must return to 0 also when a walk ends by an exception. Otherwise the next walk
  // would pass for a nested one and leave the planned handlers alone.
  EXPECT_EQ(FConnector.TableRegService().LoadTablesRecursion(), 0);

  FConnector.SetCanceled(false);
  FConnector.CancelAfter({});
  FConnector.DoLoadTables(tables);
  // ProcRuns was not cleared, so each name standing once shows that the second walk ran just
  // Contacts and Users.
  EXPECT_EQ(FConnector.ProcRuns, QStringList({"CustomFields", "Leads", "Contacts", "Users"}));
  EXPECT_TRUE(funnelBuilt);
}

TEST_F(CrmTablesLoaderTest, AProcedureThatIsCancelledLeavesItsTableToALaterWalk) {
  int runs = 0;
  FConnector.TableRegService().AddOrSetValue("Contacts", [&] {
    if (++runs == 1)
      throw EAbort();
  });
  EXPECT_THROW(FConnector.DoLoadTables({"Contacts"}), EAbort);
  // A cancel leaves the stage Absent and not Failed, as a failed table would not be run again.
  EXPECT_EQ(Stage("Contacts"), Absent);
  FConnector.DoLoadTables({"Contacts"});
  EXPECT_EQ(Stage("Contacts"), Done);
  EXPECT_EQ(runs, 2);
}

TEST_F(CrmTablesLoaderTest, UnregisteredTablesAreReportedOncePerWalk) {
  TScopedRecordingDesktop desktop;
  FConnector.DoLoadTables({"Tasks", "Contacts"});
  FConnector.DoLoadTables({"Tasks"});
  // One message from each of the two walks; in the first, Contacts is still loaded after Tasks was
  // reported.
  ASSERT_EQ(desktop->Messages.size(), 2u);
  EXPECT_EQ(desktop->Messages[0].Text, "Handler for table [Tasks] is not registered.");
  EXPECT_EQ(FConnector.RowCount("Contacts"), 1);
  EXPECT_EQ(Stage("Tasks"), Absent);
}

TEST_F(CrmTablesLoaderTest, UsersRefreshTheUserListAlsoWithoutAProcedure) {
  FConnector.TableRegService().AddOrSetValue("Users", {});
  FConnector.DoLoadTables({"Users"});
  EXPECT_EQ(Stage("Users"), TableRegServiceNoProc);
  EXPECT_EQ(FConnector.FillUsersCount, 1);
  EXPECT_TRUE(FConnector.ProcRuns.isEmpty());
}

TEST_F(CrmTablesLoaderTest, NestedWalksLeaveThePlannedHandlersToTheOutermostOne) {
  QStringList order;
  FConnector.TableRegService().Handlers().Plan(
      "Report", [&](const TovEntityBundle&) { order << "Report"; }, {"Leads", "Users"}, {});
  // The nested walk loads Users and meets Leads while it is still running; starting it again would
  // recurse without end. Report cannot run there, as Leads is not finished, so it follows after
  // the outer procedure has returned.
  FConnector.TableRegService().AddOrSetValue("Leads", [&] {
    FConnector.DoLoadTables({"Users", "Leads"});
    order << "Leads";
  });
  FConnector.DoLoadTables({"Leads"});
  EXPECT_EQ(order, QStringList({"Leads", "Report"}));
  EXPECT_EQ(FConnector.ProcRuns, QStringList({"Users"}));
  EXPECT_EQ(FConnector.FunnelCount, 2);
}

TEST_F(CrmTablesLoaderTest, AFailingPlannedHandlerIsMarkedFailedNotTheLastTable) {
  FConnector.TableRegService().Handlers().Plan(
      "Report", [](const TovEntityBundle&) { throw Exception("no pipeline"); }, {"Users"}, {});
  // Users is loaded before Report runs, so its stage is already settled when the error comes, and
  // the error is charged to the handler.
  EXPECT_EQ(MessageOf([&] { FConnector.DoLoadTables({"Users"}); }), "no pipeline");
  EXPECT_EQ(Stage("Users"), Done);
  EXPECT_EQ(Stage("Report"), Failed);
}
