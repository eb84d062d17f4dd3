/*
 * Checks how raw bytes become text and how files are read. Decoding goes by a byte order mark
 * first, then by UTF-16 and UTF-8 patterns, and falls back to the legacy code page passed by the
 * caller; the result also tells whether the content is text at all. The parameterised suites feed
 * small byte samples, while the large cases build megabytes to cover work done in parts. File
 * reading is checked for completeness and for refusing anything but a regular file.
 */
#include "FileText.h"
#include "RegularFile.h"

#include "ovException.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

namespace {

struct TDecodeCase {
  const char* Name;
  QByteArray Bytes;
  const char* Encoding;
  QString Text;
  // Counts broken places, not replacement characters: the truncated sample expects 2 here although
  // its text holds three U+FFFD.
  qsizetype InvalidSequences = 0;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const TDecodeCase& c, std::ostream* os) {
  *os << c.Name;
}

class FileTextDecoding : public testing::TestWithParam<TDecodeCase> {};

TEST_P(FileTextDecoding, ByMarkOrValidity) {
  const TFileText text = TFileText::FromBytes(GetParam().Bytes, TFileText::DefaultLegacyCodePage);
  EXPECT_EQ(text.EncodingName(), GetParam().Encoding);
  EXPECT_EQ(text.ToString(), GetParam().Text);
  EXPECT_EQ(text.InvalidSequences(), GetParam().InvalidSequences);
  EXPECT_TRUE(text.IsText());
}

// Samples with NUL bytes pass an explicit length, as the constructor would otherwise stop at the
// first NUL. Some literals are split so that an escape does not swallow the next character, as
// "\0" followed by "1" would become "\01". In the valid pair sample, C4 B8 is well-formed UTF-8,
// but the five other non-ASCII bytes are not, so the legacy page wins. With four good pairs and
// one stray FF the text stays UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileTextDecoding,
    testing::Values(
        TDecodeCase{"ASCII", "a;b", "UTF-8", "a;b"},
        TDecodeCase{"UTF-8", "\xd0\x93\xd0\xbe", "UTF-8", "Го"},
        TDecodeCase{"UTF-8 with its mark", "\xef\xbb\xbf\xd0\x93", "UTF-8", "Г"},
        // A marked file with a broken sequence keeps its text, the bad byte replaced.
        TDecodeCase{"UTF-8 mark, invalid bytes",
                    "\xef\xbb\xbf"
                    "a\xff",
                    "UTF-8", "a\ufffd", 1},
        // Valid UTF-8 but for a few places stays UTF-8; the decoder may replace a place by more
        // than one U+FFFD.
        TDecodeCase{"UTF-8, one invalid byte", "\xd0\x94\xd0\xb0\xd1\x82\xd0\xb0;\xff;x", "UTF-8",
                    "Дата;\ufffd;x", 1},
        TDecodeCase{"UTF-8, truncated sequences",
                    "\xd0\x94\xd0\xb0\xd1\x82\xd0\xb0\xd0;\xd0\xa1\xd1\x83\xd0\xbc\xd0\xbc"
                    "\xd0\xb0\xe2\x82;\xd1\x82",
                    "UTF-8", "Дата\ufffd;Сумма\ufffd\ufffd;т", 2},
        // Legacy text is not valid UTF-8 in most of its non-ASCII bytes.
        TDecodeCase{"windows-1251 with a valid pair", "\xc4\xb8\xf0\xe0 \xe0\xe1\xe2",
                    "windows-1251", "Дёра абв"},
        TDecodeCase{"ASCII with one legacy byte", "caf\xe9;x", "windows-1251", "cafй;x"},
        TDecodeCase{"windows-1251", "\xc3\xee", "windows-1251", "Го"},
        TDecodeCase{"UTF-16LE", QByteArray("\xff\xfe\x13\x04\x3e\x04", 6), "UTF-16LE", "Го"},
        TDecodeCase{"UTF-16BE", QByteArray("\xfe\xff\x04\x13\x04\x3e", 6), "UTF-16BE", "Го"},
        // Without a mark: the NUL high bytes of the ASCII characters tell UTF-16.
        TDecodeCase{"unmarked UTF-16LE",
                    QByteArray("\x14\x04\x30\x04;\0"
                               "1\0\n\0",
                               10),
                    "UTF-16LE", "Да;1\n"},
        TDecodeCase{"unmarked UTF-16BE",
                    QByteArray("\x04\x14\x04\x30\0;\0"
                               "1\0\n",
                               10),
                    "UTF-16BE", "Да;1\n"},
        TDecodeCase{"unmarked UTF-16LE, ASCII", QByteArray("a\0;\0b\0", 6), "UTF-16LE", "a;b"}));

struct TTextCheckCase {
  const char* Name;
  QByteArray Bytes;
  bool IsText;
};

void PrintTo(const TTextCheckCase& c, std::ostream* os) {
  *os << c.Name;
}

QByteArray RandomBytes(qsizetype size) {
  // The fixed seed gives the same bytes on every run, so the verdict cannot vary.
  std::mt19937 random(24);
  QByteArray bytes(size, Qt::Uninitialized);
  for (char& b : bytes)
    b = char(random());
  return bytes;
}

class FileTextCheck : public testing::TestWithParam<TTextCheckCase> {};

TEST_P(FileTextCheck, TellsTextFromBinaryData) {
  EXPECT_EQ(TFileText::FromBytes(GetParam().Bytes, TFileText::DefaultLegacyCodePage).IsText(),
            GetParam().IsText);
}

// The limit is a share of the characters: 1 of 50 is 2% and passes, 2 of 50 is 4% and fails.
// Uniform random bytes fall below 0x20 about one time in eight, far above it. A mark settles the
// encoding but does not by itself make the content text.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileTextCheck,
    testing::Values(
        TTextCheckCase{"empty", "", true},
        TTextCheckCase{"tabs, line and form feeds", "a\tb\r\nc\f\v\n", true},
        // One binary control character in fifty is still text; more is not.
        TTextCheckCase{"one control in fifty", QByteArray(49, 'a') + '\x01', true},
        TTextCheckCase{"two controls in fifty", QByteArray(48, 'a') + "\x01\x02", false},
        TTextCheckCase{"random bytes", RandomBytes(100 * 1024), false},
        TTextCheckCase{"NUL bytes", QByteArray(64, '\0'), false},
        TTextCheckCase{"random bytes after a UTF-8 mark", "\xef\xbb\xbf" + RandomBytes(4096),
                       false},
        // Small 16-bit numbers look like unmarked UTF-16 and decode to control characters.
        TTextCheckCase{"16-bit numbers", QByteArray("\x01\0\x02\0\x03\0\x04\0", 8), false},
        TTextCheckCase{"marked UTF-16 of control characters", QByteArray("\xff\xfe\x01\0\x02\0", 6),
                       false}));

// Large texts are checked in parts; an invalid place is found in any of them.
TEST(FileText, LargeTextsAreCheckedWhole) {
  QByteArray bytes;
  // Each line takes 17 bytes and mixes characters of one to four bytes, so part borders can fall
  // inside a character.
  while (bytes.size() < 9 * 1024 * 1024)
    bytes += "Дата;€😀\n";
  EXPECT_TRUE(TFileText::FromBytes(bytes, TFileText::DefaultLegacyCodePage).IsUtf8());
  // The separators near the start, the middle and the end are broken in turn. Each is a whole
  // one-byte character, so replacing it makes exactly one invalid place and leaves its neighbours
  // intact.
  for (const qsizetype at :
       {bytes.indexOf(';'), bytes.indexOf(';', bytes.size() / 2), bytes.lastIndexOf(';')}) {
    SCOPED_TRACE(at);
    QByteArray broken = bytes;
    broken[at] = '\xff';
    const TFileText text = TFileText::FromBytes(broken, TFileText::DefaultLegacyCodePage);
    // One bad byte makes the strict check fail, yet the encoding is still reported as UTF-8.
    EXPECT_FALSE(text.IsUtf8());
    EXPECT_EQ(text.EncodingName(), "UTF-8");
    EXPECT_EQ(text.InvalidSequences(), 1);
  }
}

// Large files are read in parallel parts: every byte lands in its place, from the file position.
TEST(RegularFile, ReadsTheRestOfALargeFile) {
  QTemporaryDir dir;
  const QString name = dir.filePath("large.csv");
  // The extra 7 bytes make the size odd, so it does not divide into equal parts of any even size.
  QByteArray bytes(40 * 1024 * 1024 + 7, Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i)
    bytes[i] = char(i * 2654435761u >> 13);
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
  file.close();
  EXPECT_TRUE(ReadRegularFile(name) == bytes);
  TRegularFile regular(name);
  QByteArray start;
  // Reading 1000 bytes first moves the position, so the next call must return only the remainder,
  // and the one after it nothing.
  ASSERT_EQ(regular.ReadAppend(start, 1000), 1000);
  EXPECT_TRUE(start + regular.ReadAll() == bytes);
  EXPECT_TRUE(regular.ReadAll().isEmpty());
}

TEST(FileText, UnknownLegacyCodePageIsAnError) {
  // FF followed by a semicolon is no UTF-16 mark, and the bytes hold no valid UTF-8 sequence, so
  // decoding has to look up the legacy page by its name.
  EXPECT_THROW(TFileText::FromBytes("\xff;\xfe\n", "no-such-code-page"), Exception);
}

TEST(FileText, ReadsOnlyRegularFiles) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("pipe.csv");
  // Opening a FIFO for reading normally waits for a writer, and none comes here, so a reader that
  // did not refuse it would hang.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  try {
    TFileText::FromFile(fifo, TFileText::DefaultLegacyCodePage);
    FAIL() << "a FIFO was read";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot read file \"%1\": not a regular file").arg(fifo));
  }
  // This device never reaches an end, so reading it until the end would not finish.
  EXPECT_THROW(TFileText::FromFile("/dev/zero", TFileText::DefaultLegacyCodePage), Exception);
  EXPECT_THROW(TFileText::FromFile(dir.path(), TFileText::DefaultLegacyCodePage), Exception);
  EXPECT_THROW(TFileText::FromFile(dir.filePath("missing.csv"), TFileText::DefaultLegacyCodePage),
               Exception);
}

} // namespace
