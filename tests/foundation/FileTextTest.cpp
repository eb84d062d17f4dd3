#include "FileText.h"

#include "ovException.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct TDecodeCase {
  const char* Name;
  QByteArray Bytes;
  const char* Encoding;
  QString Text;
};

void PrintTo(const TDecodeCase& c, std::ostream* os) {
  *os << c.Name;
}

class FileTextDecoding : public testing::TestWithParam<TDecodeCase> {};

TEST_P(FileTextDecoding, ByMarkOrValidity) {
  const TFileText text = TFileText::FromBytes(GetParam().Bytes, TFileText::DefaultLegacyCodePage);
  EXPECT_EQ(text.EncodingName(), GetParam().Encoding);
  EXPECT_EQ(text.ToString(), GetParam().Text);
}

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
                    "UTF-8", "a\ufffd"},
        TDecodeCase{"windows-1251", "\xc3\xee", "windows-1251", "Го"},
        TDecodeCase{"UTF-16LE", QByteArray("\xff\xfe\x13\x04\x3e\x04", 6), "UTF-16LE", "Го"},
        TDecodeCase{"UTF-16BE", QByteArray("\xfe\xff\x04\x13\x04\x3e", 6), "UTF-16BE", "Го"}));

TEST(FileText, UnknownLegacyCodePageIsAnError) {
  EXPECT_THROW(TFileText::FromBytes("\xff;\xfe\n", "no-such-code-page"), Exception);
}

TEST(FileText, ReadsOnlyRegularFiles) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("pipe.csv");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  try {
    TFileText::FromFile(fifo, TFileText::DefaultLegacyCodePage);
    FAIL() << "a FIFO was read";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot read file \"%1\": not a regular file").arg(fifo));
  }
  EXPECT_THROW(TFileText::FromFile("/dev/zero", TFileText::DefaultLegacyCodePage), Exception);
  EXPECT_THROW(TFileText::FromFile(dir.path(), TFileText::DefaultLegacyCodePage), Exception);
  EXPECT_THROW(TFileText::FromFile(dir.filePath("missing.csv"), TFileText::DefaultLegacyCodePage),
               Exception);
}

} // namespace
