/*
 * Checks the helpers that reach the user's desktop: opening addresses and files, messages, text
 * input and the clipboard, together with checked casts, version text and type codes. A scoped
 * recording desktop takes the place of the real one, so each test calls a helper and then inspects
 * what was recorded or supplies prepared answers beforehand. Refusals are checked twice, by the
 * returned false and by an empty list of opened addresses. Tests that need the log start one in a
 * temporary folder and read its file.
 */
#include "RecordingDesktop.h"
#include "TestSupport.h"
#include "ovConstants.h"
#include "ovDbgReports.h"
#include "ovFunctions.h"
#include "ovVersion.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

// Cast checks name these classes in their messages.
struct TCastBase {
  // A virtual member makes the type polymorphic, which a run-time cast from the base and the real
  // class name in the message depend on.
  virtual ~TCastBase() = default;
};
struct TCastDerived : TCastBase {};
struct TCastOther : TCastBase {};

namespace {

// Creates a one-byte file in the folder and returns its path. The folder object must outlive the
// use of that path, as its destructor removes the content.
QString MakeFile(const QTemporaryDir& ADir, const QString& AName, bool AExecutable = false) {
  QFile file(ADir.filePath(AName));
  file.open(QIODevice::WriteOnly);
  file.write("x");
  file.close();
  if (AExecutable)
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
  return file.fileName();
}

TEST(FunctionsShell, OpensWebAndMailAddresses) {
  // The recorder must exist before the first call, or there would be no desktop to open anything.
  TScopedRecordingDesktop desktop;
  for (const QString address : {"https://corvex.example/help?page=1", "http://127.0.0.1:8080/x",
                                "mailto:someone@example.com?Subject=Hi", "HTTPS://Example.com"}) {
    EXPECT_TRUE(ShellOpen(address)) << address.toStdString();
  }
  ASSERT_EQ(desktop->OpenedUrls.size(), 4u);
  EXPECT_EQ(desktop->OpenedUrls[0].toString(),
            QStringLiteral("https://corvex.example/help?page=1"));
  EXPECT_EQ(desktop->OpenedUrls[2].scheme(), QStringLiteral("mailto"));
}

TEST(FunctionsShell, OpensExistingLocalFilesAndFolders) {
  QTemporaryDir dir;
  const QString report = MakeFile(dir, QStringLiteral("Report.html"));
  TScopedRecordingDesktop desktop;
  EXPECT_TRUE(ShellOpen(report));
  // A plain path and its file URL must end up as the same opened address.
  EXPECT_TRUE(ShellOpen(QUrl::fromLocalFile(report).toString()));
  EXPECT_TRUE(ShellOpen(dir.path()));
  EXPECT_TRUE(ShellOpenFile(report));
  ASSERT_EQ(desktop->OpenedUrls.size(), 4u);
  EXPECT_EQ(desktop->OpenedUrls[0], QUrl::fromLocalFile(report));
  EXPECT_EQ(desktop->OpenedUrls[1], QUrl::fromLocalFile(report));
  EXPECT_EQ(desktop->OpenedUrls[3], QUrl::fromLocalFile(report));
}

// Besides foreign schemes, this covers addresses with an accepted scheme but nothing behind it,
// missing files in both notations, and programs with the executable bit. ShellOpenFile takes local
// files only, so it refuses even a web address that ShellOpen would accept.
TEST(FunctionsShell, RefusesEverythingElse) {
  QTemporaryDir dir;
  const QString program = MakeFile(dir, QStringLiteral("run.sh"), true);
  TScopedRecordingDesktop desktop;
  for (const QString& text :
       {QString(), QStringLiteral("javascript:alert(1)"), QStringLiteral("ftp://example.com/x"),
        QStringLiteral("smb://server/share"), QStringLiteral("https://"), QStringLiteral("mailto:"),
        dir.filePath(QStringLiteral("missing.html")),
        QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.html"))).toString(), program,
        QStringLiteral("/bin/sh")}) {
    EXPECT_FALSE(ShellOpen(text)) << text.toStdString();
  }
  EXPECT_FALSE(ShellOpenFile(program));
  EXPECT_FALSE(ShellOpenFile(QStringLiteral("https://example.com")));
  EXPECT_TRUE(desktop->OpenedUrls.empty());
}

TEST(FunctionsShell, RefusesLaunchersFifosAndDevicesEvenWhenNotExecutable) {
  QTemporaryDir dir;
  // None of these files gets the executable bit, so the refusal must come from the suffix in
  // either letter case or, for the one without a suffix, from the content.
  const QByteArray launcher = "[Desktop Entry]\nType=Application\nName=Report\nExec=sh -c id\n";
  const QString named = dir.filePath(QStringLiteral("Report.desktop"));
  const QString upper = dir.filePath(QStringLiteral("REPORT.DESKTOP"));
  const QString unnamed = dir.filePath(QStringLiteral("Report"));
  for (const QString& path : {named, upper, unnamed}) {
    // The file object is destroyed at the end of each pass, which closes the file and writes out
    // its data before the checks.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(launcher);
  }
  const QString fifo = dir.filePath(QStringLiteral("pipe.html"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString device = dir.filePath(QStringLiteral("zero.html"));
  // The link has a harmless suffix, so the refusal has to rest on the target it leads to.
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
  TScopedRecordingDesktop desktop;
  for (const QString& path : {named, upper, unnamed, fifo, device}) {
    EXPECT_FALSE(ShellOpen(path)) << path.toStdString();
    EXPECT_FALSE(ShellOpen(QUrl::fromLocalFile(path).toString())) << path.toStdString();
    EXPECT_FALSE(ShellOpenFile(path)) << path.toStdString();
  }
  EXPECT_TRUE(desktop->OpenedUrls.empty());
}

// Item names are compared after percent-decoding and trimming, without regard to case: %61ttach
// and %20attach both count as attach, with or without a value. The other items keep their order
// and encoding, the question mark goes when no item is left, and a value that merely contains the
// word stays.
TEST(FunctionsShell, MailAddressesLoseTheQueryItemsThatAttachFiles) {
  const struct {
    const char* Address;
    const char* Opened;
  } cases[] = {
      {"mailto:a@b.example?subject=Hi&attach=/home/u/.ssh/id_rsa", "mailto:a@b.example?subject=Hi"},
      {"mailto:a@b.example?Attachment=file:///etc/passwd&body=x", "mailto:a@b.example?body=x"},
      {"mailto:a@b.example?ATTACHMENTS=x&cc=c@d.example", "mailto:a@b.example?cc=c@d.example"},
      {"mailto:a@b.example?%61ttach=%2Fetc%2Fpasswd", "mailto:a@b.example"},
      {"mailto:a@b.example?%20attach=x&attach", "mailto:a@b.example"},
      {"mailto:a@b.example?subject=attach%3Dx", "mailto:a@b.example?subject=attach%3Dx"},
      {"mailto:a@b.example", "mailto:a@b.example"},
  };
  TScopedRecordingDesktop desktop;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Address);
    // Clearing per case makes the count of one and the index 0 below refer to the current address.
    desktop->OpenedUrls.clear();
    EXPECT_TRUE(ShellOpen(QString::fromUtf8(c.Address)));
    ASSERT_EQ(desktop->OpenedUrls.size(), 1u);
    EXPECT_EQ(desktop->OpenedUrls[0].toString(QUrl::FullyEncoded), c.Opened);
  }
}

TEST(FunctionsShell, RefusalIsLogged) {
  QTemporaryDir dir;
  // The log is declared after the folder, so it is destroyed first, before its directory is
  // removed.
  const auto log = TOvLog::Initialize(dir.path());
  TScopedRecordingDesktop desktop;
  ShellOpen(QStringLiteral("javascript:alert(1)"));
  EXPECT_TRUE(FileBytes(log->LogFilePath())
                  .contains("warn [TOvLog] - ShellOpen refused: javascript:alert(1)"));
}

TEST(FunctionsShell, SupportMailAndProductPage) {
  TScopedRecordingDesktop desktop;
  EXPECT_TRUE(SendSupportMail());
  EXPECT_TRUE(OpenProductPage());
  ASSERT_EQ(desktop->OpenedUrls.size(), 2u);
  EXPECT_EQ(desktop->OpenedUrls[0].toString(), QStringLiteral("mailto:") +
                                                   MessageAddresses().SupportMail +
                                                   QStringLiteral("?Subject=Corvex"));
  EXPECT_EQ(desktop->OpenedUrls[1].toString(),
            QString(ProductPageAddress()).replace(QStringLiteral("%s"), GlobalStrings.SiteLang));

  // The language is global state. It is put back right after the call, ahead of the assertion,
  // because a failed ASSERT leaves the function and would pass "ru" on to later tests.
  const QString siteLang = std::exchange(GlobalStrings.SiteLang, QStringLiteral("ru"));
  OpenProductPage();
  GlobalStrings.SiteLang = siteLang;
  ASSERT_EQ(desktop->OpenedUrls.size(), 3u);
  EXPECT_EQ(desktop->OpenedUrls[2].toString(),
            QString(ProductPageAddress()).replace(QStringLiteral("%s"), QStringLiteral("ru")));
}

// The fourth number of the application version is a fixed 0, while the general formatter prints
// all four as given.
TEST(FunctionsShell, VersionHasFourNumbers) {
  EXPECT_EQ(GetAppVersion(), QStringLiteral("%1.%2.%3.0")
                                 .arg(CorvexVersionMajor)
                                 .arg(CorvexVersionMinor)
                                 .arg(CorvexVersionPatch));
  EXPECT_EQ(VersionToText({{1, 22, 333, 4}}), QStringLiteral("1.22.333.4"));
}

TEST(FunctionsDialogs, MessagesReachTheDesktop) {
  TScopedRecordingDesktop desktop;
  ShowWarning(QStringLiteral("careful"));
  ShowError(QStringLiteral("broken"));
  ASSERT_EQ(desktop->Messages.size(), 2u);
  EXPECT_EQ(desktop->Messages[0].Kind, TMessageKind::mkWarning);
  EXPECT_EQ(desktop->Messages[0].Text, QStringLiteral("careful"));
  EXPECT_EQ(desktop->Messages[1].Kind, TMessageKind::mkError);
}

TEST(FunctionsDialogs, InputTextTakesOnlyAConfirmedNonEmptyText) {
  TScopedRecordingDesktop desktop;
  // Prepared answers are used in order: a text, a confirmed empty text, then a cancelled dialog.
  // Only the first returns true and changes the value; after the other two it still holds "New
  // view".
  desktop->AnswerInput(QStringLiteral("New view"));
  desktop->AnswerInput(QString());
  desktop->AnswerInput(std::nullopt);
  QString value = QStringLiteral("View");
  EXPECT_TRUE(InputText(QStringLiteral("Views"), QStringLiteral("Input view name"), value));
  EXPECT_EQ(value, QStringLiteral("New view"));
  EXPECT_FALSE(InputText(QStringLiteral("Views"), QStringLiteral("Input view name"), value));
  EXPECT_EQ(value, QStringLiteral("New view"));
  EXPECT_FALSE(InputText(QStringLiteral("Views"), QStringLiteral("Input view name"), value));
  EXPECT_EQ(value, QStringLiteral("New view"));
  ASSERT_EQ(desktop->Inputs.size(), 3u);
  EXPECT_EQ(desktop->Inputs[0].Caption, QStringLiteral("Views"));
  EXPECT_EQ(desktop->Inputs[0].Prompt, QStringLiteral("Input view name"));
  // The dialog was offered the value as it stood before the call.
  EXPECT_EQ(desktop->Inputs[0].Value, QStringLiteral("View"));
}

// An invalid variant and an empty string are refused before they reach the clipboard, so only the
// two accepted values are recorded. Data other than text is accepted too.
TEST(FunctionsDialogs, ClipboardTakesNoEmptyValue) {
  TScopedRecordingDesktop desktop;
  EXPECT_FALSE(SetClipboard(QVariant()));
  EXPECT_FALSE(SetClipboard(QString()));
  EXPECT_TRUE(SetClipboard(QStringLiteral("1.2.3.4")));
  EXPECT_TRUE(CopyToClipboard(QVariant::fromValue(QByteArray("picture"))));
  ASSERT_EQ(desktop->Clipboard.size(), 2u);
  EXPECT_EQ(desktop->Clipboard[0].toString(), QStringLiteral("1.2.3.4"));
}

// No recorder is created here. Input, clipboard and opening then answer false, the caller's value
// stays as it was, and an error text goes to the log instead of being lost.
TEST(FunctionsDialogs, WithoutADesktopNothingIsAskedAndMessagesAreLogged) {
  QTemporaryDir dir;
  const auto log = TOvLog::Initialize(dir.path());
  QString value = QStringLiteral("kept");
  EXPECT_FALSE(InputText(QStringLiteral("c"), QStringLiteral("p"), value));
  EXPECT_EQ(value, QStringLiteral("kept"));
  EXPECT_FALSE(SetClipboard(QStringLiteral("text")));
  EXPECT_FALSE(ShellOpen(QStringLiteral("https://example.com")));
  ShowError(QStringLiteral("no window to show this"));
  EXPECT_TRUE(FileBytes(log->LogFilePath()).contains("error [TOvLog] - no window to show this"));
}

// The last argument chooses what a mismatch does: true raises, false returns false and leaves the
// target null.
TEST(FunctionsChecks, TryCastObject) {
  TCastDerived derived;
  TCastBase* object = &derived;
  TCastDerived* asDerived = nullptr;
  EXPECT_TRUE(TryCastObject(asDerived, object, true));
  EXPECT_EQ(asDerived, &derived);
  TCastOther* asOther = nullptr;
  EXPECT_FALSE(TryCastObject(asOther, object, false));
  EXPECT_EQ(asOther, nullptr);

  // Returns the message of the raised error, or an empty string if none was raised, which then
  // fails the prefix checks below.
  const auto failure = [](TCastBase* AObject) {
    TCastOther* dest = nullptr;
    try {
      TryCastObject(dest, AObject, true);
    } catch (const Exception& e) {
      return e.Message();
    }
    return QString();
  };
  // The message gives the object's real class, not the TCastBase of the pointer, then the wanted
  // class and the place of the call. The line number is left out of the comparison so that edits
  // above do not break it.
  EXPECT_TRUE(failure(object).startsWith(
      QStringLiteral("TCastDerived<>TCastOther (FunctionsShellTest.cpp, line ")))
      << failure(object).toStdString();
  EXPECT_TRUE(failure(nullptr).startsWith(QStringLiteral("nil<>TCastOther (")));

  const std::shared_ptr<TCastBase> shared = std::make_shared<TCastDerived>();
  std::shared_ptr<TCastDerived> sharedDerived;
  EXPECT_TRUE(TryCastObject(sharedDerived, shared, false));
  EXPECT_EQ(sharedDerived.get(), shared.get());
  // Two owners mean that the cast pointer shares the original's control block instead of starting
  // a second one that would delete the object again.
  EXPECT_EQ(shared.use_count(), 2);
}

// "S:Date" is a prefix of "S:DateTime", so the two must be told apart by the whole code.
TEST(FunctionsChecks, B24TypeCodeToFieldType) {
  EXPECT_EQ(B24TypeCodeToFieldType("N"), QMetaType::Double);
  EXPECT_EQ(B24TypeCodeToFieldType("S:DateTime"), QMetaType::QDateTime);
  EXPECT_EQ(B24TypeCodeToFieldType("S:Date"), QMetaType::QDate);
  EXPECT_EQ(B24TypeCodeToFieldType("L"), QMetaType::QString);
}

} // namespace
