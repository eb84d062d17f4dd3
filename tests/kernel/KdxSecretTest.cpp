/*
 * Follows passwords, keys and session ids through loading and saving. Clear values in a file are
 * accepted and come back out protected, while a value protected for another user reads as empty.
 * Each test inspects the saved XML as well as the model, since the getters return clear text and
 * cannot show how a secret is stored.
 */
#include "KDXKdxFile.h"
#include "KdxTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class KdxSecretTest : public ::testing::Test {
protected:
  QString TempFile(const QString& name) const { return FDir.filePath(name); }

  QTemporaryDir FDir;
};

TEST_F(KdxSecretTest, ClearSecretsOfAnOlderFileAreReadAndSavedProtected) {
  TKDXKdxFile model;
  model.LoadFromFile(KdxFixture("rich.kdx"));
  const TKDXParams& params = *model.Params();
  EXPECT_EQ(params.Password(), "pa&ss");
  EXPECT_EQ(params.ApiKey(), "key-123");
  EXPECT_EQ(params.SessionId(), "sess-9");
  EXPECT_EQ(model.EMail()->Password(), "mail-secret");

  model.SaveToFile(TempFile("saved.kdx"));
  const QByteArray text = ReadBytes(TempFile("saved.kdx"));
  const QDomElement root = ParsedRoot(text);
  const QDomElement stored =
      root.firstChildElement("DataSources").firstChildElement("Source").firstChildElement("Params");
  // IsProtected looks at the stored text itself, before any getter has turned it back into the
  // clear value.
  for (const char* attribute : {"Password", "ApiKey", "SessionId"})
    EXPECT_TRUE(TSecret::IsProtected(stored.attribute(attribute))) << attribute;
  EXPECT_TRUE(TSecret::IsProtected(root.firstChildElement("EMail").attribute("Password")));
  // The password contains &, which XML writes as &amp;, so the search uses the escaped form that a
  // clear password would have in the file.
  for (const char* clear : {"pa&amp;ss", "key-123", "sess-9", "mail-secret"})
    EXPECT_FALSE(text.contains(clear)) << clear;

  TKDXKdxFile again;
  again.LoadFromFile(TempFile("saved.kdx"));
  EXPECT_EQ(again.Params()->Password(), "pa&ss");
  EXPECT_EQ(again.Params()->ApiKey(), "key-123");
  EXPECT_EQ(again.Params()->SessionId(), "sess-9");
  EXPECT_EQ(again.EMail()->Password(), "mail-secret");
}

TEST_F(KdxSecretTest, ASecretProtectedForAnotherUserReadsEmpty) {
  QTemporaryDir otherUser;
  // Protects with another user's directory, so the model under test cannot turn the two values
  // back into clear text.
  TSecret other(otherUser.path(), false);
  const QByteArray text = R"(<KdxFile KdxVersion="43"><DataSources><Source><Params Password=")" +
                          other.Protect("theirs").toUtf8() +
                          R"(" UserName="anna"/></Source></DataSources><EMail Password=")" +
                          other.Protect("mail").toUtf8() + R"("/></KdxFile>)";
  WriteBytes(TempFile("other.kdx"), text);

  TKDXKdxFile model;
  model.LoadFromFile(TempFile("other.kdx"));
  EXPECT_EQ(model.Params()->Password(), "");
  // The unreadable password does not fail the load, and the attribute beside it is still read.
  EXPECT_EQ(model.Params()->UserName, "anna");
  EXPECT_EQ(model.EMail()->Password(), "");
  // Nothing is written for the secret that could not be read.
  EXPECT_FALSE(
      ParsedRoot(model.AsText().toUtf8()).firstChildElement("EMail").hasAttribute("Password"));
}

TEST_F(KdxSecretTest, EmptySecretsAreNotWritten) {
  TKDXKdxFile model;
  model.DataSources()->Add(std::make_shared<TKDXSource>());
  const QDomElement params = ParsedRoot(model.AsText().toUtf8())
                                 .firstChildElement("DataSources")
                                 .firstChildElement("Source")
                                 .firstChildElement("Params");
  // Asking a null element for an attribute also answers false, so the checks below mean something
  // only if Params was really written.
  EXPECT_FALSE(params.isNull());
  for (const char* attribute : {"Password", "ApiKey", "SessionId"})
    EXPECT_FALSE(params.hasAttribute(attribute)) << attribute;
}

} // namespace
