/*
 * Checks that XML parsing refuses documents that are too large, nested too deeply or too rich in
 * attributes, and that it decodes text as declared. Small builders produce documents exactly at a
 * bound or one past it, and ParseMessage turns the outcome into a text to compare, either the
 * error message or the Accepted marker. The later tests guard the counting itself: markup inside
 * comments or values must not count, and a change of encoding must not hide elements.
 */
#include "XmlLimits.h"
#include "TestSupport.h"
#include "ovXmlSerializer.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

const TXmlLimits Standard;
// Must equal the text that MessageOf gives when its callable raises nothing.
const QString Accepted = QStringLiteral("<nothing raised>");

QString DepthRefusal(int line, int limit) {
  return QStringLiteral("XML document refused at line %1: elements are nested deeper than the "
                        "limit of %2 levels")
      .arg(line)
      .arg(limit);
}

QString AttributeRefusal(int line, int limit) {
  return QStringLiteral(
             "XML document refused at line %1: an element has more than the limit of %2 attributes")
      .arg(line)
      .arg(limit);
}

// Elements nested `depth` deep around `inner`.
QByteArray Nested(int depth, const QByteArray& inner = {}) {
  // The inner part adds its own level: Nested(2, "<b/>") is three levels deep.
  return QByteArray("<a>").repeated(depth) + inner + QByteArray("</a>").repeated(depth);
}

// The names a0, a1 and so on differ because XML forbids repeating an attribute within an element.
QByteArray WithAttributes(int count) {
  QByteArray element = "<r";
  for (int i = 0; i < count; ++i)
    element += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + '"';
  return element + "/>";
}

QString ParseMessage(const QByteArray& document, const TXmlLimits& limits = Standard) {
  return MessageOf([&] { ParseXmlDocument(document, limits); });
}

TEST(XmlLimits, DocumentsAtEachBoundParseAndJustPastItAreRefused) {
  const TXmlLimits small{.MaxBytes = 4096, .MaxDepth = 3, .MaxAttributes = 2};
  // 4 + 4092 bytes make exactly the 4096 allowed by the small limits. White space after the root
  // element is legal, so size is all that this document tests.
  const QByteArray padded = QByteArray("<r/>") + QByteArray(4092, ' ');
  struct TCase {
    const char* Name;
    QByteArray Document;
    TXmlLimits Limits;
    QString Message;
  } cases[] = {
      {"depth at the bound", Nested(Standard.MaxDepth), Standard, Accepted},
      {"depth past the bound", Nested(Standard.MaxDepth + 1), Standard,
       DepthRefusal(1, Standard.MaxDepth)},
      {"empty element at the bound", Nested(Standard.MaxDepth - 1, "<b/>"), Standard, Accepted},
      {"empty element past the bound", Nested(Standard.MaxDepth, "<b/>"), Standard,
       DepthRefusal(1, Standard.MaxDepth)},
      {"attributes at the bound", WithAttributes(Standard.MaxAttributes), Standard, Accepted},
      {"attributes past the bound", WithAttributes(Standard.MaxAttributes + 1), Standard,
       AttributeRefusal(1, Standard.MaxAttributes)},
      {"small bounds: depth", Nested(3), small, Accepted},
      {"small bounds: depth past", Nested(4), small, DepthRefusal(1, 3)},
      {"small bounds: attributes", "<r a='1' b=\"2\"/>", small, Accepted},
      {"small bounds: attributes past", "<r a='1' b=\"2\" c='3'/>", small, AttributeRefusal(1, 2)},
      {"size at the bound", padded, small, Accepted},
      {"size past the bound", padded + ' ', small,
       "XML document refused: it is larger than the limit of 4096 bytes"},
      {"stray end tags hide no nesting", "</a></a></a>" + Nested(4), small, DepthRefusal(1, 3)},
      {"the line of the element past the bound", "<r>\n<a>\n<b>\n\n<c x='1'\n>", small,
       DepthRefusal(5, 3)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ParseMessage(c.Document, c.Limits), c.Message);
  }
  // The standard size bound, checked before anything else reads the bytes.
  EXPECT_EQ(ParseMessage(QByteArray("<r/>") + QByteArray(Standard.MaxBytes - 3, ' ')),
            QStringLiteral("XML document refused: it is larger than the limit of %1 bytes")
                .arg(Standard.MaxBytes));
}

TEST(XmlLimits, OnlyMarkupThatTheParserReadsAsElementsAndAttributesCounts) {
  const TXmlLimits tight{.MaxBytes = 1 << 20, .MaxDepth = 2, .MaxAttributes = 1};
  // A naive count of "<" or "=" would refuse several of these. The sixth shows that closing an
  // element gives its level back, so siblings do not add up, and that attributes are counted per
  // element.
  const char* accepted[] = {
      "<r><!-- <a><a><a x='1' y='2'> --><x/></r>",
      "<r><![CDATA[<a><a><a x='1' y='2'>]]></r>",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><?pi <a><a><a>?><r/>",
      "<r a=\"'>' &quot; /\"/>",
      "<r>a > b, c/d 'e' \"f\"</r>",
      "<r><a/><a></a><a x='1'/></r>",
      "<r\n  a = '1' ></r >",
  };
  for (const char* document : accepted) {
    SCOPED_TRACE(document);
    EXPECT_EQ(ParseMessage(document, tight), Accepted);
  }
}

TEST(XmlLimits, TheBoundsHoldInEveryEncodingTheParserReads) {
  const TXmlLimits tight{.MaxBytes = 1 << 20, .MaxDepth = 2, .MaxAttributes = 1};
  // Three levels against a limit of two, so each encoding below must give the same refusal.
  const QString deep = QStringLiteral("<a><a><a/></a></a>");
  // No byte-order mark is written by default, so the parser has to recognise the encoding from the
  // bytes themselves.
  QByteArray utf16le = QStringEncoder(QStringConverter::Utf16LE).encode(deep);
  QByteArray utf32be = QStringEncoder(QStringConverter::Utf32BE).encode(deep);
  struct TCase {
    const char* Name;
    QByteArray Document;
  } cases[] = {
      {"UTF-16 with a byte-order mark",
       QStringEncoder(QStringConverter::Utf16, QStringConverter::Flag::WriteBom).encode(deep)},
      {"UTF-16 without a byte-order mark", utf16le},
      {"UTF-32 without a byte-order mark", utf32be},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + deep.toUtf8()},
      // "+ADw-" is "<" and "+AD4-" is ">" in UTF-7: no byte "<" marks the nested elements.
      {"UTF-7 as declared", "<?xml version=\"1.0\" encoding=\"UTF-7\"?>"
                            "+ADw-a+AD4-+ADw-a+AD4-+ADw-a/+AD4-+ADw-/a+AD4-+ADw-/a+AD4-"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ParseMessage(c.Document, tight), DepthRefusal(1, 2));
  }
}

TEST(XmlLimits, TheTextIsDecodedAsTheDocumentSaysOrRefused) {
  const QString cyrillic = QStringLiteral("Дата");
  // The Cyrillic bytes are joined in already encoded, so they come out right only if the
  // declaration is obeyed.
  const QByteArray windows1251 = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><r a=\"" +
                                 QStringEncoder("windows-1251").encode(cyrillic) + "\"/>";
  EXPECT_EQ(ParseXmlDocument(windows1251).documentElement().attribute("a"), cyrillic);
  const QByteArray utf16 =
      QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom)
          .encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r a=\"%1\"/>")
                      .arg(cyrillic));
  EXPECT_EQ(ParseXmlDocument(utf16).documentElement().attribute("a"), cyrillic);
  // C3 opens a two-byte sequence that 28 cannot continue. With no declaration the text counts as
  // UTF-8, and it is refused rather than repaired.
  EXPECT_EQ(ParseMessage("<r a=\"\xC3\x28\"/>"), "XML error: the text is not valid UTF-8");
  EXPECT_EQ(ParseMessage("<?xml version='1.0' encoding='no-such-code'?><r/>"),
            "XML error: the encoding no-such-code is not supported");
}

} // namespace
