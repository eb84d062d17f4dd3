/*
 * Checks that texts sealed by TSecret open again with the same key and with no other. The key
 * lives in a file in the folder given to the constructor, so a second TSecret on the same folder
 * stands for the next start of the program, and one on another folder for another user. Damaged or
 * foreign values read as empty text, whereas a key that cannot be stored makes Protect raise.
 */
#include "ovSecret.h"

#include "FileSizeLimit.h"
#include "QtPrinters.h"
#include "TestSupport.h"
#include "ovException.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SecretTest : public testing::Test {
protected:
  QString KeyFile() const { return QDir(FFolder.path()).filePath(TSecret::KeyFileName); }

  // Without a session bus no desktop keyring is asked.
  TScopedEnv FNoBus{"DBUS_SESSION_BUS_ADDRESS", QByteArray()};
  // Members are built in the order declared: the bus address is cleared and the folder made before
  // FSecret, which takes the folder's path.
  QTemporaryDir FFolder;
  TSecret FSecret{FFolder.path(), true};
};

} // namespace

TEST_F(SecretTest, ProtectedTextsOpenAgain) {
  // Covers letters beyond ASCII, the separators "=" and ";" and a line break.
  for (const char* text : {"p@ss", "пароль", "a=b;c=d\nline two"}) {
    SCOPED_TRACE(text);
    const QString clear = QString::fromUtf8(text);
    const QString stored = FSecret.Protect(clear);
    EXPECT_TRUE(TSecret::IsProtected(stored));
    EXPECT_FALSE(stored.contains(clear));
    EXPECT_EQ(FSecret.Unprotect(stored), clear);
  }
  EXPECT_EQ(FSecret.Unprotect(FSecret.Protect(QStringLiteral("x"))), "x");
  const QString longText(5000, u'z');
  EXPECT_EQ(FSecret.Unprotect(FSecret.Protect(longText)), longText);
  // Empty text is not sealed; it stays empty in both directions.
  EXPECT_EQ(FSecret.Protect(QString()), "");
  EXPECT_EQ(FSecret.Unprotect(QString()), "");
}

TEST_F(SecretTest, TheSameTextIsSealedDifferentlyEachTime) {
  // Equal texts cannot be recognised by comparing their stored forms.
  EXPECT_NE(FSecret.Protect(QStringLiteral("secret")), FSecret.Protect(QStringLiteral("secret")));
}

TEST_F(SecretTest, ClearValuesOfOlderFilesReadUnchanged) {
  EXPECT_FALSE(TSecret::IsProtected(QStringLiteral("old password")));
  // A value without the prefix is returned as it is, so passwords written in clear keep working.
  EXPECT_EQ(FSecret.Unprotect(QStringLiteral("old password")), "old password");
}

TEST_F(SecretTest, ValuesThatDoNotOpenReadEmpty) {
  const QString stored = FSecret.Protect(QStringLiteral("secret"));
  QString flipped = stored;
  const qsizetype middle = TSecret::Prefix.size() + 30;
  // Swapping between A and B is sure to change the character and still leaves valid Base64, so it
  // is the content that fails to open, not the decoding.
  flipped[middle] = flipped[middle] == u'A' ? u'B' : u'A';
  // In order: one changed character, a cut end, text that is not Base64, the prefix with nothing
  // after it, and three bytes, too few to be a sealed value.
  for (const QString& damaged :
       {flipped, stored.left(stored.size() - 8), TSecret::Prefix + QStringLiteral("not base64 !"),
        TSecret::Prefix, TSecret::Prefix + QStringLiteral("AAAA")}) {
    SCOPED_TRACE(damaged.toStdString());
    EXPECT_EQ(FSecret.Unprotect(damaged), "");
  }
  QTemporaryDir otherUser;
  TSecret other(otherUser.path(), false);
  EXPECT_EQ(other.Unprotect(stored), "");
}

TEST_F(SecretTest, TheKeyFileIsMadeOnFirstUseForTheUserAlone) {
  // The constructor makes no file; the first Protect does.
  EXPECT_FALSE(QFile::exists(KeyFile()));
  const QString stored = FSecret.Protect(QStringLiteral("secret"));
  ASSERT_TRUE(QFile::exists(KeyFile()));
  EXPECT_EQ(QFile::permissions(KeyFile()), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadUser | QFileDevice::WriteUser);
  TSecret later(FFolder.path(), false);
  EXPECT_EQ(later.Unprotect(stored), "secret");
}

TEST_F(SecretTest, AKeyFileOpenToOthersIsClosedAgain) {
  // Makes the key file exist, so that its permissions can be widened next.
  FSecret.Protect(QStringLiteral("secret"));
  QFile::setPermissions(KeyFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ReadOther | QFileDevice::ReadGroup);
  TSecret later(FFolder.path(), false);
  // A new object has to read the file again, and using it narrows the permissions.
  later.Protect(QStringLiteral("secret"));
  EXPECT_FALSE(QFile::permissions(KeyFile()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup));
}

TEST_F(SecretTest, ADamagedKeyFileIsReplaced) {
  QFile file(KeyFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("damaged");
  file.close();
  const QString stored = FSecret.Protect(QStringLiteral("secret"));
  // A fresh object knows just what is on disk, so this proves that the replacement was written and
  // not merely held in memory.
  EXPECT_EQ(TSecret(FFolder.path(), false).Unprotect(stored), "secret");
}

TEST_F(SecretTest, AKeyThatCannotBeWrittenWholeIsNeitherKeptNorUsed) {
  QFile file(KeyFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("damaged");
  file.close();
  {
    // The new key's text is longer than the disk lets the file grow.
    const TFileSizeLimit limit(16);
    const QString message = MessageOf([&] { FSecret.Protect(QStringLiteral("secret")); });
    EXPECT_TRUE(message.startsWith("The secret key cannot be kept in")) << message.toStdString();
  }
  // The old content is still there, so the new key is not written over the file in place.
  EXPECT_EQ(QString::fromLatin1(FileBytes(KeyFile())), "damaged")
      << "the file that was there stays whole";
  EXPECT_EQ(QDir(FFolder.path()).entryList(QDir::Files), QStringList{TSecret::KeyFileName})
      << "no temporary file is left behind";

  // With room on the disk a key is made, and the next start reads it.
  const QString stored = FSecret.Protect(QStringLiteral("secret"));
  EXPECT_EQ(TSecret(FFolder.path(), false).Unprotect(stored), "secret");
}

TEST_F(SecretTest, NoKeyMeansNoProtectedValue) {
  // The key folder cannot be made below a plain file.
  QFile plain(QDir(FFolder.path()).filePath(QStringLiteral("plain")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  TSecret secret(plain.fileName() + QStringLiteral("/Corvex"), false);
  EXPECT_THROW(secret.Protect(QStringLiteral("secret")), Exception);
  // Opening a properly sealed value without a key gives empty text and does not raise, unlike
  // Protect.
  EXPECT_EQ(secret.Unprotect(FSecret.Protect(QStringLiteral("secret"))), "");
}

TEST_F(SecretTest, AKeyringThatDoesNotAnswerLeavesTheKeyInTheFile) {
  // The address names a socket that does not exist in the temporary folder, so connecting to the
  // bus fails.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(FFolder.path()) + "/no-bus");
  const QString stored = FSecret.Protect(QStringLiteral("secret"));
  EXPECT_TRUE(QFile::exists(KeyFile()));
  // Reading with a new object shows that the key used above is the one in the file.
  EXPECT_EQ(TSecret(FFolder.path(), false).Unprotect(stored), "secret");
}
