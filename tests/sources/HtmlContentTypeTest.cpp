/*
 * Checks GetHTMLContentType, which takes a file path and returns the file's text from the first
 * "content" up to the quote that closes the declared value. Without a type and charset declared
 * together the answer is an empty string. Each case writes its bytes to a fresh temporary
 * directory and compares the result exactly, so letter case and line breaks must come back as they
 * stood in the file.
 */
#include "HtmlContentType.h"

#include "QtPrinters.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct TContentCase {
  const char* Name;
  // A case holding NULs gives its length outright, since a plain literal would end at the first
  // zero byte.
  QByteArray Bytes;
  QString Expected;
};

void PrintTo(const TContentCase& c, std::ostream* os) {
  *os << c.Name;
}

class HtmlContentType : public testing::TestWithParam<TContentCase> {};

TEST_P(HtmlContentType, OfFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("report.xls");
  WriteBytes(path, GetParam().Bytes);
  EXPECT_EQ(GetHTMLContentType(path), GetParam().Expected);
}

QByteArray Utf16Le(const QString& text) {
  // The size counts UTF-16 code units, hence two bytes each. They are copied in the machine's own
  // byte order, which matches the mark FF FE on a little-endian machine.
  return "\xff\xfe" + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

const QString Page = QStringLiteral(
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
    "charset=windows-1251\"></head><body><table><tr><td>Город</td></tr></table></body></html>");

// The match starts at the first "content": the one in "Content-Type".
INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlContentType,
    testing::Values(TContentCase{"declared with a charset", Page.toUtf8(),
                                 "Content-Type\" content=\"text/html; charset=windows-1251"},
                    TContentCase{"any letter case, across lines",
                                 "<META CONTENT=\n'TEXT/HTML;charset=utf-8'>",
                                 "CONTENT=\n'TEXT/HTML;charset=utf-8"},
                    TContentCase{"nothing after the type", "<meta content=\"text/html\">", ""},
                    TContentCase{"only a charset", "<meta charset=\"utf-8\"><table></table>", ""},
                    TContentCase{"a NUL before the declaration",
                                 QByteArray("\xd0\xcf\x11\xe0\x00\x00", 6) + Page.toUtf8(), ""},
                    TContentCase{"UTF-16 with a byte-order mark", Utf16Le(Page),
                                 "Content-Type\" content=\"text/html; charset=windows-1251"},
                    TContentCase{"an empty file", "", ""}));

} // namespace
