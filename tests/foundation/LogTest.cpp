/*
 * Starts the log in a temporary folder, writes through it and reads the file back from disk while
 * the log is still alive. The tests therefore count on each message reaching the file at once.
 * They cover the line layout, the file's permissions, the levels, joined values, rolling into a
 * backup and a failed start. The log is also the process-wide instance for as long as the returned
 * pointer lives, so each test keeps it in a local variable and leaves nothing installed for the
 * next.
 */
#include "TestSupport.h"
#include "ovDbgReports.h"
#include "ovFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class LogTest : public ::testing::Test {
protected:
  // Neither of the two levels exists in the fresh temporary folder, so starting the log has to
  // create both.
  QString Folder() const { return FTemp.filePath(QStringLiteral("Documents/Corvex")); }
  QString LogFile() const { return Folder() + QStringLiteral("/Log.txt"); }

  QStringList Lines() const {
    // A file ending in a newline splits into one extra empty piece, and an empty file into a
    // single empty piece; dropping it makes the list size the number of lines.
    QStringList lines = QString::fromUtf8(FileBytes(LogFile())).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
      lines.removeLast();
    return lines;
  }
  // The message part of a line, after "[TOvLog] - ".
  static QString Message(const QString& ALine) {
    // The 4 is the length of "] - ".
    return ALine.mid(ALine.indexOf(QStringLiteral("] - ")) + 4);
  }

  QTemporaryDir FTemp;
};

TEST_F(LogTest, FirstLineFollowsTheLayout) {
  const auto log = TOvLog::Initialize(Folder());
  EXPECT_EQ(log->LogFilePath(), LogFile());
  EXPECT_EQ(log->Directory(), Folder() + u'/');
  const QStringList lines = Lines();
  ASSERT_EQ(lines.size(), 1);
  const QRegularExpression layout(
      QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} info \[TOvLog\] - (.*)$)"));
  const auto match = layout.match(lines[0]);
  ASSERT_TRUE(match.hasMatch()) << lines[0].toStdString();
  EXPECT_EQ(match.captured(1), QStringLiteral("Starting. Version: ") + GetAppVersion());
}

// The old file is first opened to group and others, so the permission check cannot pass merely
// because a new file was created with narrow rights.
TEST_F(LogTest, FileIsTheOwnersOnlyAndBeginsAnewAtEachStart) {
  QDir().mkpath(Folder());
  QFile old(LogFile());
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("line of the previous run\n");
  old.close();
  old.setPermissions(old.permissions() | QFileDevice::ReadOther | QFileDevice::ReadGroup);

  const auto log = TOvLog::Initialize(Folder());
  EXPECT_FALSE(FileBytes(LogFile()).contains("previous run"));
  // Qt reports the current user's rights beside the owner's, so both pairs appear for a file the
  // user owns.
  EXPECT_EQ(QFileInfo(LogFile()).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadUser | QFileDevice::WriteUser);
}

TEST_F(LogTest, LevelsFromDebugUpAreWrittenByName) {
  const auto log = TOvLog::Initialize(Folder());
  log->Trace(QStringLiteral("t"));
  log->Debug(QStringLiteral("d"));
  log->Info(QStringLiteral("i"));
  log->Warn(QStringLiteral("w"));
  log->Error(QStringLiteral("e"));
  log->Fatal(QStringLiteral("f"));
  const QStringList lines = Lines();
  // Six lines are the start line plus five levels; the trace message is left out.
  ASSERT_EQ(lines.size(), 6);
  const QStringList expected{"debug [TOvLog] - d", "info [TOvLog] - i", "warn [TOvLog] - w",
                             "error [TOvLog] - e", "fatal [TOvLog] - f"};
  // Index 0 holds the start line, hence the shift by one. The leading space makes the level match
  // as a whole word.
  for (int i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(lines[i + 1].endsWith(u' ' + expected[i])) << lines[i + 1].toStdString();
}

TEST_F(LogTest, ValueFormsJoinTheirValuesWithTabs) {
  const auto log = TOvLog::Initialize(Folder());
  // Empty values before the first text leave no tab, so this gives "x", while one between two
  // texts keeps its place and gives "a", two tabs and "b".
  log->WarnValues({QString(), "x"});
  log->WarnValues({"a", QString(), "b"});
  log->Info({"rows", 3, 1.5});
  log->DebugValues({"d", 1});
  log->ErrorValues({"e"});
  log->FatalValues({QString(), QString(), "f"});
  const QStringList lines = Lines();
  ASSERT_EQ(lines.size(), 7);
  const struct {
    const char* Level;
    QString Message;
  } expected[] = {{"warn", "x"},     {"warn", "a\t\tb"}, {"info", "rows\t3\t1.5"},
                  {"debug", "d\t1"}, {"error", "e"},     {"fatal", "f"}};
  for (size_t i = 0; i < std::size(expected); ++i) {
    const QString& line = lines[qsizetype(i) + 1];
    EXPECT_TRUE(line.contains(QStringLiteral(" %1 [TOvLog]").arg(expected[i].Level)))
        << line.toStdString();
    EXPECT_EQ(Message(line), expected[i].Message);
  }
}

TEST_F(LogTest, RollsIntoOneBackupPastTenMebibytes) {
  const auto log = TOvLog::Initialize(Folder());
  const QString filler(1000, u'x');
  const QString backup = LogFile() + QStringLiteral(".1");
  int written = 0;
  // One line takes about 1048 bytes, so ten mebibytes fill after some 10,000 lines. The cap of
  // 20000 ends the loop if no roll ever happens.
  while (!QFileInfo::exists(backup) && written < 20000) {
    log->Info(QStringLiteral("%1 ").arg(written, 6) + filler);
    ++written;
  }
  ASSERT_TRUE(QFileInfo::exists(backup));
  const qint64 backupSize = QFileInfo(backup).size();
  // The line that crosses the limit still goes into the old file, so the backup is over the limit
  // by less than one line. The new file stays empty until the next message.
  EXPECT_GT(backupSize, TLogRollingFileAppender::DefaultMaxFileSize);
  EXPECT_LT(backupSize, TLogRollingFileAppender::DefaultMaxFileSize + 1100);
  EXPECT_TRUE(FileBytes(backup).contains("Starting. Version: "));
  EXPECT_EQ(QFileInfo(LogFile()).size(), 0);

  log->Info(QStringLiteral("after the roll"));
  EXPECT_TRUE(FileBytes(LogFile()).contains("after the roll"));
  EXPECT_EQ(QFileInfo(backup).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions());

  // A second roll replaces the backup: there is only ever one.
  for (int i = 0; i < written; ++i)
    log->Info(QStringLiteral("second %1 ").arg(i, 6) + filler);
  // These lines are a little longer than those of the first round, so the same number of them
  // passes the limit again. The start line was in the first backup, so its absence shows that the
  // backup was replaced.
  EXPECT_TRUE(FileBytes(backup).contains("second"));
  EXPECT_FALSE(FileBytes(backup).contains("Starting."));
  EXPECT_FALSE(QFileInfo::exists(LogFile() + QStringLiteral(".2")));
}

TEST_F(LogTest, IsTheProcessWideLoggerWhileItLives) {
  EXPECT_EQ(TOvLog::Instance(), nullptr);
  {
    const auto log = TOvLog::Initialize(Folder());
    EXPECT_EQ(TOvLog::Instance(), log.get());
  }
  EXPECT_EQ(TOvLog::Instance(), nullptr);
}

TEST_F(LogTest, RaisesWhenTheFolderCannotBeMade) {
  QFile blocker(FTemp.filePath(QStringLiteral("Documents")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
  blocker.close();
  EXPECT_THROW(TOvLog::Initialize(Folder()), Exception);
  // A start that throws must not leave an instance behind.
  EXPECT_EQ(TOvLog::Instance(), nullptr);
}

} // namespace
