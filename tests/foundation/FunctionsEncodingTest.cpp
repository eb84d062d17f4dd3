/*
 * Checks how a stream's encoding is guessed from its marks or from a limited probe of its first
 * bytes. Each sample is wrapped in a memory buffer, and the answer is compared with the expected
 * kind. Plain ASCII and empty input count as teAnsi.
 */
#include "ovFunctions.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

TTextEncoding Detect(const QByteArray& ABytes) {
  // QBuffer takes a pointer to a modifiable array, hence the copy, which must outlive the buffer.
  QByteArray bytes = ABytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return DetectStreamEncoding(buffer);
}

TEST(Functions, DetectStreamEncoding) {
  // The samples cut at the end are 128 bytes long (126+2, 125+3, 124+4), and an unfinished last
  // character must not spoil the answer. An impossible start still does: after E0 the second byte
  // must be at least A0, so E0 80 is refused.
  const QByteArray ascii126(126, 'a');
  const struct {
    const char* Name;
    QByteArray Bytes;
    TTextEncoding Expected;
  } cases[] = {
      {"empty", "", TTextEncoding::teAnsi},
      {"pure ASCII", "Date;Sum\r\n2024-01-01;5\r\n", TTextEncoding::teAnsi},
      {"UTF-8 mark",
       "\xEF\xBB\xBF"
       "abc",
       TTextEncoding::teUtf8},
      {"UTF-16 LE mark",
       QByteArray("\xFF\xFE"
                  "a\0",
                  4),
       TTextEncoding::teUtf16LE},
      {"UTF-16 BE mark", QByteArray("\xFE\xFF\0a", 4), TTextEncoding::teUtf16BE},
      {"Cyrillic UTF-8", "Сумма;Дата", TTextEncoding::teUtf8},
      {"Cyrillic windows-1251", "\xD1\xF3\xEC\xEC\xE0;\xC4\xE0\xF2\xE0", TTextEncoding::teAnsi},
      {"Latin-1 accent", "caf\xE9 ok", TTextEncoding::teAnsi},
      {"overlong form", "\xC0\xAF", TTextEncoding::teAnsi},
      {"surrogate", "\xED\xA0\x80", TTextEncoding::teAnsi},
      {"lead byte before ASCII",
       "\xD0"
       "a",
       TTextEncoding::teAnsi},
      {"two bytes cut at the end", ascii126 + "\xD0\x9F", TTextEncoding::teUtf8},
      {"three bytes cut at the end", ascii126.left(125) + "\xE2\x82\xAC", TTextEncoding::teUtf8},
      {"four bytes cut at the end", ascii126.left(124) + "\xF0\x9F\x98\x80", TTextEncoding::teUtf8},
      {"invalid byte at the end", ascii126 + "\xFF", TTextEncoding::teAnsi},
      {"cut second byte out of range", ascii126.left(125) + "\xE0\x80", TTextEncoding::teAnsi},
      {"multi-byte text beyond the probe", QByteArray(200, 'a') + "Сумма", TTextEncoding::teAnsi},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Detect(c.Bytes), c.Expected) << c.Name;
}

TEST(Functions, DetectStreamEncodingLeavesTheStreamAtTheStart) {
  QByteArray bytes = "Сумма;Дата\n1;2\n";
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  // Offset 5 is the second byte of a Cyrillic letter. Probing from there would meet a stray
  // continuation byte, so teUtf8 shows that the probe starts at 0.
  buffer.seek(5);
  EXPECT_EQ(DetectStreamEncoding(buffer), TTextEncoding::teUtf8);
  EXPECT_EQ(buffer.pos(), 0);
}

} // namespace
