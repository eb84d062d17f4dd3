/*
 * Drives the translation engine from a file on disk to the text it returns. The fixture writes a
 * dictionary into a temporary folder, an engine is built on that path, and SetLanguage decides
 * whether Text looks anything up. A lookup trims the text, swaps a registered system name for its
 * UI text, searches one section, and falls back to the given default or the trimmed text. The last
 * test uses the process-wide engine, which has to be absent at the start and is freed at the end.
 */
#include "TestSupport.h"
#include "ovDbgReports.h"
#include "ovTranslate.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

namespace {

const QString Russian = QStringLiteral("Русский");
const QString English = QStringLiteral("English");

// A translation file in a temporary folder.
class TranslateTest : public testing::Test {
protected:
  // The counter gives each call its own file, 1.txt, then 2.txt, so one test can hold several
  // dictionaries. The bytes go in unchanged, which lets a test choose the encoding. QFile closes
  // on return, so the content is on disk before an engine opens it.
  QString Write(const QByteArray& bytes) {
    const QString name = FDir.filePath(QStringLiteral("%1.txt").arg(++FCount));
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return name;
  }
  QString WriteUtf8(const QString& text) { return Write(text.toUtf8()); }

  // English is passed as the language that needs no translation; without the SetLanguage call the
  // engine would hand every text back untouched. The caller owns the result.
  std::unique_ptr<TTranslate> Russia(const QString& text) {
    auto engine = std::make_unique<TTranslate>(WriteUtf8(text), English);
    engine->SetLanguage(Russian);
    return engine;
  }

  // Removed with its files when the fixture is destroyed. Each test gets a new fixture, so folder
  // and counter start afresh.
  QTemporaryDir FDir;
  int FCount = 0;
};

// Sum stands in two sections with different values, one entry has no value, and the translation of
// the deal list line asks for %s where its key has %d. The tests below depend on these three.
const QString Dictionary = QStringLiteral(u"; comment\r\n"
                                          "[Translate Below]\r\n"
                                          "Sum=Сумма\r\n"
                                          "Deals=Сделки\r\n"
                                          "Next %d small=Следующие %d мелких\r\n"
                                          "Getting deal list(%d/%d)=Загрузка сделок (%s/%d)\r\n"
                                          "Empty entry=\r\n"
                                          "[SQL]\r\n"
                                          "Sum=Сумма в запросе\r\n");

TEST_F(TranslateTest, EnglishPassesTextsThroughUnchanged) {
  TTranslate engine(WriteUtf8(Dictionary), English);
  EXPECT_FALSE(engine.IsNeedTranslate());
  EXPECT_EQ(engine.Text(QStringLiteral("Sum")), "Sum");
  // Blanks survive only while translation is off; once it is on, even an unknown text comes back
  // trimmed.
  EXPECT_EQ(engine.Text(QStringLiteral("  Sum \t")), "  Sum \t");
  engine.SetLanguage(English);
  EXPECT_EQ(engine.Text(QStringLiteral(" Sum ")), " Sum ");
}

TEST_F(TranslateTest, LanguageSwitchesTranslationOnAndOff) {
  TTranslate engine(WriteUtf8(Dictionary), English);
  engine.SetLanguage(Russian);
  EXPECT_TRUE(engine.IsNeedTranslate());
  EXPECT_EQ(engine.Language(), Russian);
  EXPECT_EQ(engine.Text(QStringLiteral("Sum")), "Сумма");
  engine.SetLanguage(QStringLiteral("english"));
  EXPECT_TRUE(engine.IsNeedTranslate()) << "the language is compared case-sensitively";
  engine.SetLanguage(English);
  EXPECT_EQ(engine.Text(QStringLiteral("Sum")), "Sum");
}

TEST_F(TranslateTest, ReadsEveryEncoding) {
  const QString text = QStringLiteral(u"[Translate Below]\nSum=Сумма\nДа=Yes\n");
  auto encode = [&](QStringConverter::Encoding encoding, bool bom) {
    QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom
                                         : QStringConverter::Flag::Default);
    return QByteArray(encoder.encode(text));
  };
  // The last entry has no BOM and its bytes are not valid UTF-8, so the reader has to notice that
  // and take them as windows-1251. The second entry has no BOM either but must still be read as
  // UTF-8.
  const struct {
    const char* Name;
    QByteArray Bytes;
  } files[] = {
      {"UTF-8 with BOM", encode(QStringConverter::Utf8, true)},
      {"UTF-8 without BOM", encode(QStringConverter::Utf8, false)},
      {"UTF-16LE with BOM", encode(QStringConverter::Utf16LE, true)},
      {"UTF-16BE with BOM", encode(QStringConverter::Utf16BE, true)},
      {"windows-1251 without BOM", QByteArray("[Translate Below]\nSum=\xD1\xF3\xEC\xEC\xE0\n"
                                              "\xC4\xE0=Yes\n")},
  };
  for (const auto& file : files) {
    TTranslate engine(Write(file.Bytes), English);
    engine.SetLanguage(Russian);
    EXPECT_EQ(engine.Text(QStringLiteral("Sum")), "Сумма") << file.Name;
    // The file has the key with a capital letter, so case is ignored for Cyrillic as well as for
    // Latin letters.
    EXPECT_EQ(engine.Text(QStringLiteral("да")), "Yes") << file.Name;
  }
}

TEST_F(TranslateTest, MatchesKeysIgnoringCaseAndBlanks) {
  // Blanks stand before the section line, inside its brackets, and around key and value. None may
  // reach the lookup, and the requested text is trimmed the same way, line break included.
  const auto holder = Russia(QStringLiteral(u"  [ translate below ]  \n   sUM \t=   Сумма  \n"));
  const TTranslate& engine = *holder;
  EXPECT_EQ(engine.Text(QStringLiteral("Sum")), "Сумма");
  EXPECT_EQ(engine.Text(QStringLiteral("  SUM\r\n")), "Сумма");
}

TEST_F(TranslateTest, UntranslatedTextComesBackTrimmedOrAsItsDefault) {
  const auto holder = Russia(Dictionary);
  const TTranslate& engine = *holder;
  EXPECT_EQ(engine.Text(QStringLiteral("  Average  ")), "Average");
  EXPECT_EQ(engine.Text(QStringLiteral("Average"), QStringLiteral("Среднее")), "Среднее");
  EXPECT_EQ(engine.Text(QString()), QString());
  EXPECT_EQ(engine.Text(QStringLiteral("Empty entry")), "Empty entry")
      << "an empty translation never blanks a text";
  // A named section is searched alone: Sum gets its SQL wording, while Deals, found only under
  // [Translate Below], is not borrowed from there.
  EXPECT_EQ(engine.Text(QStringLiteral("Sum"), u"SQL", QString()), "Сумма в запросе");
  EXPECT_EQ(engine.Text(QStringLiteral("Deals"), u"SQL", QString()), "Deals");
  EXPECT_EQ(engine.Text(QStringLiteral("Sum"), u"No such section", QString()), "Sum");
}

TEST_F(TranslateTest, MissingFileTranslatesNothing) {
  TTranslate engine(FDir.filePath(QStringLiteral("missing.txt")), English);
  engine.SetLanguage(Russian);
  EXPECT_EQ(engine.Text(QStringLiteral(" Sum ")), "Sum");
}

TEST_F(TranslateTest, AFifoOrDeviceTranslatesNothingAndIsLoggedAtOnce) {
  // Opening a FIFO for reading waits for a writer, and /dev/zero has no end, so the kind of file
  // must be known before reading. The second is reached through a link, so the target's kind
  // counts.
  const QString fifo = FDir.filePath(QStringLiteral("pipe.txt"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString zero = FDir.filePath(QStringLiteral("zero.txt"));
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
  QTemporaryDir logDir;
  // Must exist before the engines are built, or their refusal would not reach the log file read
  // below.
  const auto log = TOvLog::Initialize(logDir.path());
  for (const QString& name : {fifo, zero}) {
    SCOPED_TRACE(name.toStdString());
    // An empty result means the time ran out, so a blocked read fails the test and does not hang
    // it. The name is captured by copy, which gives the call its own text even if it outlasts this
    // pass of the loop.
    const std::optional<QString> message = MessageWithin(std::chrono::seconds(10), [name] {
      TTranslate engine(name, English);
      engine.SetLanguage(Russian);
      // A wrong text is turned into an exception because the message is all that comes back from
      // the call; a correct one yields "<nothing raised>".
      if (engine.Text(QStringLiteral(" Sum ")) != QLatin1String("Sum"))
        throw Exception(QStringLiteral("translated"));
    });
    ASSERT_TRUE(message) << "still reading after 10 s";
    EXPECT_EQ(*message, "<nothing raised>");
    EXPECT_TRUE(
        FileBytes(log->LogFilePath())
            .contains(
                QStringLiteral("Cannot read file \"%1\": not a regular file").arg(name).toUtf8()));
  }
}

TEST_F(TranslateTest, SystemTextIsLookedUpAsItsUIText) {
  const auto holder = Russia(Dictionary);
  TTranslate& engine = *holder;
  engine.UITextRegister(QStringLiteral("Leads"), QStringLiteral("Deals"));
  // "Events" has no entry in the dictionary, so the lookup ends with the UI text and not with the
  // system name.
  engine.UITextRegister(QStringLiteral("AmoCRM_EventsAmoStyle_Leads"), QStringLiteral("Events"));
  EXPECT_EQ(engine.Text(QStringLiteral(" Leads ")), "Сделки");
  EXPECT_EQ(engine.Text(QStringLiteral("AmoCRM_EventsAmoStyle_Leads")), "Events");
  engine.UITextRegister(QStringLiteral("Leads"), QStringLiteral("Sum"));
  EXPECT_EQ(engine.Text(QStringLiteral("Leads")), "Сумма") << "a later mapping replaces";
}

TEST_F(TranslateTest, TranslationWithOtherPlaceholdersIsRefused) {
  const auto holder = Russia(Dictionary);
  const TTranslate& engine = *holder;
  EXPECT_EQ(engine.Text(QStringLiteral("Next %d small")), "Следующие %d мелких");
  // The first placeholder is %d in the key and %s in the translation, so the entry is treated as
  // if it were absent: the key comes back, or the default when one is given.
  EXPECT_EQ(engine.Text(QStringLiteral("Getting deal list(%d/%d)")), "Getting deal list(%d/%d)");
  EXPECT_EQ(engine.Text(QStringLiteral("Getting deal list(%d/%d)"), QStringLiteral("fallback")),
            "fallback");
  // Placeholders that ask for other room are other placeholders: a translation cannot blow a
  // message up to megabytes.
  const QString wide = QStringLiteral("%0:999999s").repeated(200);
  const auto widened = Russia(QStringLiteral("[Translate Below]\nFile %s not found!=") + wide +
                              QStringLiteral("\nLast %5d rows=Последние %5d строк\n"
                                             "Next %d small=Следующие %9d мелких\n"));
  EXPECT_EQ(widened->Text(QStringLiteral("File %s not found!")), "File %s not found!");
  // Width 5 on both sides is accepted; in the next check %9d against %d is refused though only the
  // width differs.
  EXPECT_EQ(widened->Text(QStringLiteral("Last %5d rows")), "Последние %5d строк");
  EXPECT_EQ(widened->Text(QStringLiteral("Next %d small")), "Next %d small");
}

TEST_F(TranslateTest, ProcessWideEngine) {
  ASSERT_EQ(TranslateInstance(), nullptr);
  // With no engine the text is returned as it is, blanks included.
  EXPECT_EQ(TranslateText(QStringLiteral(" Sum ")), " Sum ");
  TTranslate& engine = CreateTranslateInstance(WriteUtf8(Dictionary), English);
  // The empty path has no effect, since the engine already exists; Sum is still found in the first
  // dictionary below.
  EXPECT_EQ(&CreateTranslateInstance(QString(), English), &engine) << "created only once";
  engine.SetLanguage(Russian);
  EXPECT_EQ(TranslateInstance(), &engine);
  EXPECT_EQ(TranslateText(QStringLiteral("Sum")), "Сумма");
  // The engine is not tied to the fixture. Left in place, it would break tests in the same process
  // that require TranslateInstance() to be null.
  FreeTranslateInstance();
  EXPECT_EQ(TranslateInstance(), nullptr);
}

} // namespace
