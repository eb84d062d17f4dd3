/*
 * Checks how TOnlineDocumentBase keeps sessions in the settings and how an online document reports
 * progress. A session's data lies under "Sessions/<system>/<id>/Data", and the tests work on it
 * from both ends: they save through the class and look at the raw stored text, or plant raw keys
 * and read them through the class. The OnlineDocument fixture holds temporary settings of its own,
 * so sessions do not pass from one test to the next. The last two tests use no settings: one
 * checks section names, the other sends progress through a dialog to a form that records it.
 */
#include "ovDataSourceOnline.h"

#include "SourceTestDoubles.h"
#include "TemporarySettings.h"
#include "TestSupport.h"
#include "ovSecret.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// A connection form that keeps the messages it is sent.
class TMessageForm final : public IDocumentDialog, public IFormMessages {
public:
  void SetDocument(std::shared_ptr<TDocument>) override {}
  std::shared_ptr<TDocument> GetDocument() const override { return nullptr; }
  bool Execute(bool) override { return false; }
  bool ExecuteAndLoadEntity(const TovEntityBundle&) override { return false; }
  bool Relogin() override { return false; }
  void Dispatch(const TMessageWithValue& AMessage) override { Messages.push_back(AMessage); }

  // Holds copies in order of arrival; a test clears the list before each call it wants to look at
  // alone.
  std::vector<TMessageWithValue> Messages;
};

// Equals the name "TTestOnline" without its leading T, so the static calls given this name and a
// document built with that type name reach the same settings group.
const QString System = QStringLiteral("TestOnline");

class OnlineDocument : public testing::Test {
protected:
  TTemporarySettings FSettings;
};

TEST_F(OnlineDocument, ASavedSessionIsStoredProtectedAndReadBack) {
  const QString data = QStringLiteral(R"({"access_token":"tok-4f9a","refresh_token":"ref-77c1"})");
  TOnlineDocumentBase::SaveSessionData(*FSettings, System, "portal.example.com", data);
  // The later save makes this portal the last one, which LastPortal must answer below.
  TOnlineDocumentBase::SaveSessionData(*FSettings, System, "second.example.com", "{}");

  const QString stored = FSettings.Stored("Sessions/TestOnline/portal.example.com/Data");
  EXPECT_TRUE(TSecret::IsProtected(stored)) << stored.toStdString();
  // The raw bytes of the whole file are searched, so a token left in clear under another key would
  // be caught as well.
  const QString file = QString::fromUtf8(FileBytes(FSettings.IniFile()));
  EXPECT_FALSE(file.contains("tok-4f9a"));
  EXPECT_FALSE(file.contains("ref-77c1"));

  QString loaded;
  EXPECT_TRUE(
      TOnlineDocumentBase::LoadSessionData(*FSettings, System, "portal.example.com", loaded));
  EXPECT_EQ(loaded, data);
  EXPECT_EQ(TOnlineDocumentBase::LastPortal(*FSettings, System), "second.example.com");
  QStringList ids;
  TTestOnlineDocument("TTestOnline").ReadSessionIds(*FSettings, ids);
  // Compared as sets because the order of the ids is not part of what is checked.
  EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()),
            (QSet<QString>{"portal.example.com", "second.example.com"}));
}

TEST_F(OnlineDocument, MissingSessionsAnswerEmpty) {
  // The group exists but has no Data key: it is listed as a session id, yet loading it fails.
  FSettings->Ini().setValue("Sessions/TestOnline/nodata.example.com/Other", "x");
  // The old text shows that a failed load empties its output instead of leaving it as it was.
  QString loaded = "stale";
  EXPECT_FALSE(
      TOnlineDocumentBase::LoadSessionData(*FSettings, System, "nodata.example.com", loaded));
  EXPECT_EQ(loaded, "");
  EXPECT_FALSE(
      TOnlineDocumentBase::LoadSessionData(*FSettings, System, "never.example.com", loaded));
  EXPECT_EQ(TOnlineDocumentBase::LastPortal(*FSettings, "Unknown"), "");

  // An existing group replaces the caller's list. Once "Sessions" is removed further down, the
  // list is left untouched, so "kept" survives there.
  QStringList ids{"kept"};
  TTestOnlineDocument("TTestOnline").ReadSessionIds(*FSettings, ids);
  EXPECT_EQ(ids, QStringList{"nodata.example.com"});
  FSettings->Ini().remove("Sessions");
  ids = QStringList{"kept"};
  TTestOnlineDocument("TTestOnline").ReadSessionIds(*FSettings, ids);
  EXPECT_EQ(ids, QStringList{"kept"});
}

TEST_F(OnlineDocument, ASessionStoredInClearReadsAsItIsAndIsStoredProtected) {
  const QString key = "Sessions/TestOnline/old.example.com/Data";
  FSettings->Ini().setValue(key, R"({"access_token":"clear-1"})");
  QString loaded;
  EXPECT_TRUE(TOnlineDocumentBase::LoadSessionData(*FSettings, System, "old.example.com", loaded));
  EXPECT_EQ(loaded, R"({"access_token":"clear-1"})");
  EXPECT_TRUE(TSecret::IsProtected(FSettings.Stored(key)));
  // The first load has rewritten the value in protected form, so this one reads that form and must
  // give the same text.
  EXPECT_TRUE(TOnlineDocumentBase::LoadSessionData(*FSettings, System, "old.example.com", loaded));
  EXPECT_EQ(loaded, R"({"access_token":"clear-1"})");
}

TEST_F(OnlineDocument, SessionIdsThatCouldLeaveTheirGroupAreRefused) {
  TOnlineDocumentBase::SaveSessionData(*FSettings, System, "kept.example.com", "{}");
  // One character beyond the longest id accepted, which is the 255 characters tried at the end of
  // this test.
  const QString tooLong(256, u'a');
  for (const QString& id :
       {QString(), QStringLiteral("a/b"), QStringLiteral("..\\Common"),
        QStringLiteral("../Common/Password"), QStringLiteral("x y"), QStringLiteral("line\nbreak"),
        QStringLiteral("portal.example.com/"), QStringLiteral("пример.рф"), tooLong}) {
    SCOPED_TRACE(id.toStdString());
    EXPECT_FALSE(TOnlineDocumentBase::IsValidSessionId(id));
    // Saving under a refused id throws, while loading under it only answers false.
    EXPECT_THROW(TOnlineDocumentBase::SaveSessionData(*FSettings, System, id, "{}"), Exception);
    QString loaded;
    EXPECT_FALSE(TOnlineDocumentBase::LoadSessionData(*FSettings, System, id, loaded));
  }
  // The refused saves must leave no trace: neither the last portal nor the list of ids has
  // changed.
  EXPECT_EQ(TOnlineDocumentBase::LastPortal(*FSettings, System), "kept.example.com");
  QStringList ids;
  TTestOnlineDocument("TTestOnline").ReadSessionIds(*FSettings, ids);
  EXPECT_EQ(ids, QStringList{"kept.example.com"});

  for (const QString& id :
       {QStringLiteral("portal.bitrix24.ru"), QStringLiteral("user@mail.example"),
        QStringLiteral("host.example:8443"), QStringLiteral("0f3a_b-c"), QString(255, u'z')}) {
    SCOPED_TRACE(id.toStdString());
    EXPECT_TRUE(TOnlineDocumentBase::IsValidSessionId(id));
  }
}

TEST_F(OnlineDocument, LastConnectorDefaultsByTheInterfaceLanguage) {
  struct Case {
    QString Language;
    // No value means that the key is absent. A stored -1 counts as no choice too and gives the
    // language's default: 1 for Russian, 0 otherwise.
    std::optional<int> Stored;
    int Expected;
  };
  for (const auto& c :
       {Case{"English", std::nullopt, 0}, Case{"Russian", std::nullopt, 1}, Case{"Русский", -1, 1},
        Case{"English", -1, 0}, Case{"Deutsch", std::nullopt, 0}, Case{"Russian", 2, 2},
        Case{"English", 0, 0}}) {
    SCOPED_TRACE(c.Language.toStdString());
    FSettings->SetLanguage(c.Language);
    // The cases share one settings object, so a value saved by an earlier case would otherwise
    // hide the default.
    FSettings->Ini().remove("Sessions/TestOnline/LastConnector");
    if (c.Stored)
      TOnlineDocumentBase::SaveLastConnector(*FSettings, System, *c.Stored);
    EXPECT_EQ(TOnlineDocumentBase::LastConnector(*FSettings, System), c.Expected);
  }
}

TEST_F(OnlineDocument, ConnectorDataNames) {
  // Only 0 and 2 have names of their own; numbers out of range, such as 3 and -1, fall back to the
  // name of 1.
  const std::pair<int, const char*> cases[] = {
      {0, "DataEn"}, {1, "Data"}, {2, "DataEx"}, {3, "Data"}, {-1, "Data"}};
  for (const auto& [connector, name] : cases)
    EXPECT_EQ(TOnlineDocumentBase::ConnectorToData(connector), name) << connector;
}

TEST_F(OnlineDocument, GeneratedSessionIdsAreNewLowerCaseDigests) {
  const QRegularExpression digest("^[0-9a-f]{32}$");
  QSet<QString> seen;
  for (int i = 0; i < 50; ++i) {
    const QString id = TOnlineDocumentBase::GenerateSessionId();
    EXPECT_TRUE(digest.match(id).hasMatch()) << id.toStdString();
    EXPECT_TRUE(TOnlineDocumentBase::IsValidSessionId(id));
    seen.insert(id);
  }
  // The set drops duplicates, so 50 entries mean that no id came twice.
  EXPECT_EQ(seen.size(), 50);
}

TEST(OnlineDocumentSections, AreNamedAfterTheType) {
  TTestOnlineDocument document("TTestOnline");
  EXPECT_EQ(document.GetSection(), "Sessions/TestOnline");
  EXPECT_EQ(document.GetUserReportSection(), "UserReports/TestOnline");
  EXPECT_EQ(document.PortalDomainGet(), "");
}

TEST(OnlineDocumentProgress, ReachesTheDialogTranslatedWithItsStep) {
  TScopedTranslation translation("Deutsch", "Loading deals=Lade Deals\n");
  // The factory gives the form away and keeps this plain pointer to it, which stays usable only
  // while the dialog holds the form.
  TMessageForm* form = nullptr;
  auto dialog =
      std::make_shared<TDocumentDialog>(TDialogClass{"TfmTest", [&] {
                                                       auto made = std::make_unique<TMessageForm>();
                                                       form = made.get();
                                                       return made;
                                                     }});
  auto document = std::make_shared<TTestOnlineDocument>("TTestOnline");
  // Progress without a dialog has nowhere to go and must simply pass.
  document->ShowProgress("Loading deals", 1, 1);
  document->SetDialog(dialog);
  ASSERT_NE(form, nullptr);

  struct Case {
    int Step, Total;
    const char* Expected;
  };
  // The counter depends on both numbers: step 3 of 0 shows "(3)", step 3 of 10 shows "(3/10)", and
  // a step of 0 or -1 shows the translated text alone.
  for (const auto& c : {Case{3, 0, "Lade Deals(3)"}, Case{3, 10, "Lade Deals(3/10)"},
                        Case{0, 10, "Lade Deals"}, Case{-1, -1, "Lade Deals"}}) {
    form->Messages.clear();
    document->ShowProgress("Loading deals", c.Step, c.Total);
    ASSERT_EQ(form->Messages.size(), 1u);
    EXPECT_EQ(form->Messages[0].MsgID, ProgressMessageID);
    EXPECT_EQ(form->Messages[0].Value.toString(), c.Expected);
  }

  form->Messages.clear();
  // The form is still attached here; the flag alone keeps the message from reaching it.
  document->SetIsShowDialog(false);
  document->ShowProgress("Loading deals", 3, 10);
  EXPECT_TRUE(form->Messages.empty());
}

} // namespace
