/*
 * Checks that load handlers run in the order their requirements dictate and that a stalled load is
 * reported. The tests set stages or plan handlers, then compare the resulting stages, the error
 * text and the log that recording handlers leave behind. Only a requirement at stage Done counts
 * as met, so a failed or absent one holds back whatever waits for it. The last test covers the
 * service that keeps procedures and handler stages together.
 */
#include "CrmLoadingStages.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using enum TLoadingHandlerStage;

class CrmLoadingStagesTest : public ::testing::Test {
protected:
  // A handler that records its run.
  TLoadingHandlerProc Recorder(const QString& AName) {
    // The name is copied because the handler runs later, inside InvokePlanned; the captured
    // fixture must still be alive then.
    return [this, AName](const TovEntityBundle& ABundle) {
      FRuns << AName + u'/' + ABundle.GetReportTitle(false);
    };
  }

  TLoadingHandlers FHandlers;
  QStringList FRuns;
};

} // namespace

TEST_F(CrmLoadingStagesTest, PlannedHandlersRunOnceTheirRequirementsAreDone) {
  // Funnel is planned before Statuses, which it needs, so the expected run order can come only
  // from the requirements: Leads, then Statuses, then Funnel.
  FHandlers.Plan("Funnel", Recorder("Funnel"), {"Statuses", "Leads"},
                 TovEntityBundle::Create(TovEntityType::Leads));
  FHandlers.Plan("Statuses", Recorder("Statuses"), {"Leads"},
                 TovEntityBundle::Create(TovEntityType::Deals, TovEntityType::StatusesBitrix));
  EXPECT_EQ(FHandlers.GetStage("Funnel"), Planned);
  EXPECT_EQ(FHandlers.GetStage("Leads"), Absent);
  FHandlers.SetStage("Leads", Done);
  FHandlers.InvokePlanned();
  EXPECT_EQ(FRuns, QStringList({"Statuses/Deals StatusesBitrix", "Funnel/Leads"}));
  EXPECT_EQ(FHandlers.GetStage("Funnel"), Done);

  // A handler that ran is not planned again; its requirements are added once.
  FHandlers.Plan("Funnel", Recorder("Again"), {"Leads", "Contacts"}, {});
  EXPECT_EQ(FHandlers.GetStage("Funnel"), Done);
  // Contacts is still Absent, yet this call does not raise, because a handler that is already Done
  // no longer waits for anything.
  FHandlers.InvokePlanned();
  EXPECT_EQ(FRuns.size(), 2);
}

TEST_F(CrmLoadingStagesTest, RequirementsAreDoneOnlyWhenEveryOneIsDone) {
  FHandlers.SetStage("Leads", Done);
  FHandlers.SetStage("Users", Failed);
  FHandlers.SetStage("Contacts", TableRegServiceNoProc);
  // An empty list counts as met, while a single Failed, unknown or otherwise unfinished name makes
  // the whole list unmet.
  const std::pair<QStringList, bool> cases[] = {
      {{}, true},
      {{"Leads"}, true},
      {{"Leads", "Users"}, false},
      {{"Contacts"}, false},
      {{"Unknown"}, false},
  };
  for (const auto& [requirements, done] : cases)
    EXPECT_EQ(FHandlers.CheckRequirmentsDone(requirements), done) << requirements.join(u',').toStdString();
}

TEST_F(CrmLoadingStagesTest, TheHaltedListNamesEveryUnfinishedHandler) {
  const struct {
    const char* Label;
    std::function<void(TLoadingHandlers&)> Arrange;
    QString Message;
  } cases[] = {
      {"requirement nobody provides",
       [this](TLoadingHandlers& AHandlers) { AHandlers.Plan("Funnel", Recorder("Funnel"), {"Deals"}, {}); },
       "Funnel"},
      {"circle",
       [this](TLoadingHandlers& AHandlers) {
         AHandlers.Plan("A", Recorder("A"), {"B"}, {});
         AHandlers.Plan("B", Recorder("B"), {"A"}, {});
       },
       "A,B"},
      {"still started, structure only, waiting behind a failure",
       [this](TLoadingHandlers& AHandlers) {
         // Deals stays off the list because Failed counts as finished. Ready runs before the error
         // is raised, and Funnel comes first although it was planned after Leads and Users were
         // set.
         AHandlers.SetStage("Leads", Started);
         AHandlers.SetStage("Users", StructureCreated);
         AHandlers.SetStage("Deals", Failed);
         AHandlers.Plan("Funnel", Recorder("Funnel"), {"Deals"}, {});
         AHandlers.Plan("Ready", Recorder("Ready"), {}, {});
       },
       "Funnel,Leads,Users"},
  };
  for (const auto& c : cases) {
    TLoadingHandlers handlers;
    c.Arrange(handlers);
    EXPECT_EQ(MessageOf([&] { handlers.InvokePlanned(); }),
              "TLoadingHandlers.InvokePlanned No requirments handler or circular. Halted: " +
                  c.Message)
        << c.Label;
  }
  EXPECT_EQ(FRuns, QStringList({"Ready/"}));
}

TEST_F(CrmLoadingStagesTest, AHandlerThatRaisesIsMarkedFailed) {
  FHandlers.Plan("Broken", [](const TovEntityBundle&) { throw Exception("no statuses"); }, {}, {});
  FHandlers.Plan("After", Recorder("After"), {"Broken"}, {});
  EXPECT_EQ(MessageOf([&] { FHandlers.InvokePlanned(); }), "no statuses");
  EXPECT_EQ(FHandlers.GetStage("Broken"), Failed);
  // Broken is not run again; After is halted because its requirement ended as Failed.
  EXPECT_EQ(MessageOf([&] { FHandlers.InvokePlanned(); }),
            "TLoadingHandlers.InvokePlanned No requirments handler or circular. Halted: After");
  EXPECT_TRUE(FRuns.isEmpty());
}

TEST(CrmTableRegService, ClearForgetsProceduresAndStages) {
  TTableRegService service;
  int runs = 0;
  service.AddOrSetValue("Leads", [&] { ++runs; });
  // The second procedure replaces the first, so one call gives 10, not 11.
  service.AddOrSetValue("Leads", [&] { runs += 10; });
  service.AddOrSetValue("Users", {});
  service.Handlers().SetStage("Leads", Done);
  ASSERT_NE(service.Find("Leads"), nullptr);
  (*service.Find("Leads"))();
  EXPECT_EQ(runs, 10);
  // An empty procedure is stored too: Find returns a non-null pointer, and the procedure itself
  // has to be tested before a call.
  EXPECT_FALSE(bool(*service.Find("Users")));
  EXPECT_EQ(service.Find("leads"), nullptr);
  service.Clear();
  EXPECT_EQ(service.Find("Leads"), nullptr);
  EXPECT_EQ(service.Handlers().GetStage("Leads"), Absent);
}
