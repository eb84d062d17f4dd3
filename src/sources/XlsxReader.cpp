/*
 * Turns an xlsx package into a TWorkbook by following relationships: from the package root to the
 * workbook part, from there to shared strings, styles and sheets, and from a sheet to its tables.
 * TXlsxReader streams each part through ReadEntry, which hands an XML reader to a lambda and
 * raises EWorkbookError for damaged data or broken XML. Strings, styles and the date system go
 * into the workbook before the sheets, because cells are converted as they are met. The free
 * functions handle entry names, escapes, cell references and attributes.
 */
#include "XlsxReader.h"

#include "ovDateUtils.h"

#include <QDateTime>
#include <QHash>
#include <QXmlStreamReader>
#include <functional>
#include <optional>

namespace {

struct TRelationship {
  QString Type;   // the last part of the type address, such as "worksheet"
  QString Target; // the entry in the package
};
using TRelationships = QHash<QString, TRelationship>;

// Keeps the trailing slash, so a name can be appended directly; an entry at the package root gives
// an empty string.
QString EntryFolder(const QString& AEntry) {
  const qsizetype slash = AEntry.lastIndexOf(u'/');
  return slash < 0 ? QString() : AEntry.left(slash + 1);
}

// A relationship target as an entry name: relative to the source's folder, or from the package
// root when it starts with "/".
QString ResolveTarget(const QString& AFolder, const QString& ATarget) {
  // For example, "../tables/table1.xml" seen from "xl/worksheets/" drops "worksheets" and becomes
  // "xl/tables/table1.xml".
  QStringList parts;
  const QString path = ATarget.startsWith(u'/') ? ATarget.mid(1) : AFolder + ATarget;
  for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
    if (part == u"..") {
      // A ".." above the package root is ignored, so the result holds no ".." parts.
      if (!parts.isEmpty())
        parts.removeLast();
    } else if (part != u".") {
      parts << part;
    }
  }
  return parts.join(u'/');
}

// Strings in the package escape characters that XML cannot hold as "_xHHHH_".
QString Unescaped(QString AText) {
  if (!AText.contains(QLatin1String("_x")))
    return AText;
  QString text;
  for (qsizetype i = 0; i < AText.size(); ++i) {
    // The last index needed is i + 6, the closing underscore: "_x000D_" is seven characters and
    // becomes one carriage return. Anything that does not fit the pattern is copied as it stands.
    if (AText[i] == u'_' && i + 6 < AText.size() && AText[i + 1] == u'x' && AText[i + 6] == u'_') {
      bool ok = false;
      const ushort code = AText.mid(i + 2, 4).toUShort(&ok, 16);
      if (ok) {
        text += QChar(code);
        // Together with the loop's own step this passes all seven characters. The decoded
        // character is not looked at again, so "_x005F_x000D_" gives the literal text "_x000D_".
        i += 6;
        continue;
      }
    }
    text += AText[i];
  }
  return text;
}

// Serves a single Read call, which fills FBook and then gives it away.
class TXlsxReader {
public:
  TXlsxReader(const QString& AFileName, const FormatSettings& ASettings, TZipLimits ALimits)
      : FZip(AFileName, ALimits), FBook(std::make_unique<TWorkbook>(ASettings)) {}

  std::unique_ptr<TWorkbook> Read();

private:
  using TBody = std::function<void(QXmlStreamReader&)>;
  // Streams an entry through ABody; false when the package has no such entry.
  bool ReadEntry(const QString& AEntry, const TBody& ABody);
  TRelationships ReadRelationships(const QString& ASource);
  void ReadSharedStrings(const QString& AEntry);
  void ReadStyles(const QString& AEntry);
  void ReadSheet(const QString& AEntry, TSheetCells& ACells);
  void ReadCell(QXmlStreamReader& AXml, int ARow, int ACol, TSheetCells& ACells);
  TSheetRange ReadTableRange(const QString& AEntry);

  TZipArchive FZip;
  std::unique_ptr<TWorkbook> FBook;
  // Workbook string ids in the order of the shared string part; a cell of type "s" stores a
  // position in this list.
  std::vector<uint32_t> FSharedStrings;
};

// The text of an element made of runs ("t" elements, directly or inside "r"), phonetic runs
// left out; the reader stands on the element's start and ends on its end.
QString ReadRunText(QXmlStreamReader& AXml) {
  QString text;
  // Counts the open elements, beginning with the one the reader stands on. "t" and "rPh" are
  // consumed with their end tags and so leave the count alone; an XML error ends the loop and is
  // left for ReadEntry to raise.
  int level = 1;
  while (level > 0 && AXml.readNext() != QXmlStreamReader::Invalid) {
    if (AXml.isStartElement()) {
      if (AXml.name() == u"t") {
        text += AXml.readElementText(QXmlStreamReader::IncludeChildElements);
      } else if (AXml.name() == u"rPh") {
        AXml.skipCurrentElement();
      } else {
        ++level;
      }
    } else if (AXml.isEndElement()) {
      --level;
    }
  }
  return Unescaped(text);
}

// "AB12" as row 12, column 28; empty for a text that is no cell reference.
std::optional<std::pair<int, int>> ParseCellReference(QStringView ARef) {
  qsizetype i = 0;
  qint64 col = 0;
  if (i < ARef.size() && ARef[i] == u'$')
    ++i;
  // Letters are digits in base 26 with A as 1: "AB" gives 1, then 1 * 26 + 2 = 28. The loop stops
  // once the column is past the limit, so a long run of letters cannot overflow the number.
  for (; i < ARef.size() && ARef[i].isLetter() && col <= SheetMaxCols; ++i) {
    const char16_t c = ARef[i].toUpper().unicode();
    if (c < u'A' || c > u'Z')
      return std::nullopt;
    col = col * 26 + (c - u'A' + 1);
  }
  if (i < ARef.size() && ARef[i] == u'$')
    ++i;
  bool ok = false;
  const int row = ARef.mid(i).toInt(&ok);
  // The digit test refuses a sign such as "A+5", which toInt would accept. It comes last because a
  // reference that ends after its letters has no character at i; toInt has then already failed and
  // the condition stops there.
  if (!ok || col < 1 || col > SheetMaxCols || row < 1 || row > SheetMaxRows || !ARef[i].isDigit())
    return std::nullopt;
  return std::pair{row, int(col)};
}

// Corners may come in either order: "D9:B2" gives rows 2 to 9 and columns 2 to 4. A reference
// without a colon is a range of one cell.
TSheetRange ParseRange(QStringView ARef) {
  const qsizetype colon = ARef.indexOf(u':');
  const auto first = ParseCellReference(colon < 0 ? ARef : ARef.left(colon));
  const auto last = colon < 0 ? first : ParseCellReference(ARef.mid(colon + 1));
  if (!first || !last)
    throw EWorkbookError(QStringLiteral("%1 is no cell range").arg(ARef));
  return {std::min(first->first, last->first), std::min(first->second, last->second),
          std::max(first->first, last->first), std::max(first->second, last->second)};
}

// An attribute by its local name, whatever its namespace.
QStringView Attribute(const QXmlStreamReader& AXml, QLatin1StringView AName) {
  // Matching the local name finds "r:id" under "id" whichever prefix the file uses. The result is
  // a view, so callers use it or copy it into a QString before the reader moves on.
  for (const QXmlStreamAttribute& attribute : AXml.attributes())
    if (attribute.name() == AName)
      return attribute.value();
  return {};
}

// A missing attribute reads as empty text, which toInt refuses, so it gets the default just as a
// malformed number does.
int IntAttribute(const QXmlStreamReader& AXml, QLatin1StringView AName, int ADefault) {
  bool ok = false;
  const int value = Attribute(AXml, AName).toInt(&ok);
  return ok ? value : ADefault;
}

bool TXlsxReader::ReadEntry(const QString& AEntry, const TBody& ABody) {
  std::unique_ptr<QIODevice> device = FZip.Open(AEntry);
  if (!device)
    return false;
  QXmlStreamReader xml(device.get());
  // With namespaces processed, name() gives the local name, so the comparisons with plain names
  // also hold for files that prefix their elements.
  xml.setNamespaceProcessing(true);
  xml.setEntityExpansionLimit(0);
  ABody(xml);
  // The rest of the entry is read for its well-formedness.
  while (!xml.atEnd())
    xml.readNext();
  // Comes before the XML check because a failed device looks to the parser like a document cut
  // short; the limit or damage message would otherwise be hidden behind a syntax error.
  TZipArchive::CheckRead(*device);
  if (xml.hasError())
    throw EWorkbookError(
        QStringLiteral("%1, line %2: %3").arg(AEntry).arg(xml.lineNumber()).arg(xml.errorString()));
  return true;
}

// The relationships of "xl/workbook.xml" lie in "xl/_rels/workbook.xml.rels", and those of the
// package itself, asked for with an empty source, in "_rels/.rels". A part without such an entry
// gives an empty map.
TRelationships TXlsxReader::ReadRelationships(const QString& ASource) {
  const QString folder = EntryFolder(ASource);
  TRelationships relationships;
  ReadEntry(
      folder + QStringLiteral("_rels/") + ASource.mid(folder.size()) + QStringLiteral(".rels"),
      [&](QXmlStreamReader& AXml) {
        while (!AXml.atEnd() && !AXml.hasError()) {
          if (AXml.readNext() != QXmlStreamReader::StartElement || AXml.name() != u"Relationship")
            continue;
          // An external target is an address outside the package, so resolving it as an entry name
          // would be meaningless.
          if (Attribute(AXml, QLatin1StringView("TargetMode")) == u"External")
            continue;
          const QStringView type = Attribute(AXml, QLatin1StringView("Type"));
          relationships.insert(
              Attribute(AXml, QLatin1StringView("Id")).toString(),
              {type.mid(type.lastIndexOf(u'/') + 1).toString(),
               ResolveTarget(folder, Attribute(AXml, QLatin1StringView("Target")).toString())});
        }
      });
  return relationships;
}

void TXlsxReader::ReadSharedStrings(const QString& AEntry) {
  ReadEntry(AEntry, [&](QXmlStreamReader& AXml) {
    // Each "si" adds one id, even for an empty text, since cells refer to strings by position and
    // a skipped item would shift all later ones.
    while (!AXml.atEnd() && !AXml.hasError())
      if (AXml.readNext() == QXmlStreamReader::StartElement && AXml.name() == u"si")
        FSharedStrings.push_back(FBook->AddString(ReadRunText(AXml)));
  });
}

void TXlsxReader::ReadStyles(const QString& AEntry) {
  QHash<int, QString> customCodes;
  std::vector<int> formatIds;
  ReadEntry(AEntry, [&](QXmlStreamReader& AXml) {
    // "xf" elements also occur in other lists of the style part, such as "cellStyleXfs". Only
    // those in "cellXfs" count, because a cell's "s" attribute is a position in that list.
    bool inCellFormats = false;
    while (!AXml.atEnd() && !AXml.hasError()) {
      AXml.readNext();
      if (AXml.isStartElement()) {
        if (AXml.name() == u"numFmt")
          customCodes.insert(IntAttribute(AXml, QLatin1StringView("numFmtId"), -1),
                             Attribute(AXml, QLatin1StringView("formatCode")).toString());
        else if (AXml.name() == u"cellXfs")
          inCellFormats = true;
        else if (inCellFormats && AXml.name() == u"xf")
          formatIds.push_back(IntAttribute(AXml, QLatin1StringView("numFmtId"), 0));
      } else if (AXml.isEndElement() && AXml.name() == u"cellXfs") {
        inCellFormats = false;
      }
    }
  });
  FBook->SetCellFormats(formatIds, customCodes);
}

// Expects the reader on the start of a "c" element and leaves it on the end, so ReadSheet can go
// on with the next one. Children are gathered first and interpreted afterwards, as the type
// decides which of them matters.
void TXlsxReader::ReadCell(QXmlStreamReader& AXml, int ARow, int ACol, TSheetCells& ACells) {
  const QString type = Attribute(AXml, QLatin1StringView("t")).toString();
  const int format = IntAttribute(AXml, QLatin1StringView("s"), 0);
  bool formula = false;
  // Optional keeps an absent element apart from an empty one: an empty "v" in a "str" cell is an
  // empty text, while no "v" means no value.
  std::optional<QString> value;
  std::optional<QString> inlineText;
  while (AXml.readNextStartElement()) {
    if (AXml.name() == u"v")
      value = AXml.readElementText();
    else if (AXml.name() == u"is")
      inlineText = ReadRunText(AXml);
    else {
      // The formula text is not kept, only the fact that there is one; the value comes from the
      // cached result in "v".
      formula = formula || AXml.name() == u"f";
      AXml.skipCurrentElement();
    }
  }
  // The values may be incomplete after an XML error. Nothing is added, and ReadEntry raises the
  // error once the body returns.
  if (AXml.hasError())
    return;
  auto number = [&](const QString& AText) {
    bool ok = false;
    const double result = AText.trimmed().toDouble(&ok);
    if (!ok)
      throw EWorkbookError(
          QStringLiteral("Cell %1:%2 holds no number: %3").arg(ARow).arg(ACol).arg(AText));
    return result;
  };
  auto add = [&](TSheetValueKind AKind, double ANumber, uint32_t AStringId) {
    ACells.Add(ARow, ACol, AKind, formula, format, ANumber, AStringId);
  };
  if (type == u"inlineStr") {
    if (inlineText)
      add(TSheetValueKind::Text, 0, FBook->AddString(*inlineText));
    return;
  }
  // A cell that carries only a format, or a formula without a cached result, adds nothing to the
  // sheet.
  if (!value)
    return;
  if (type == u"s") {
    const qint64 index = qint64(number(*value));
    if (index < 0 || index >= qint64(FSharedStrings.size()))
      throw EWorkbookError(
          QStringLiteral("Cell %1:%2 names a missing shared string").arg(ARow).arg(ACol));
    add(TSheetValueKind::Text, 0, FSharedStrings[size_t(index)]);
  } else if (type == u"str") {
    add(TSheetValueKind::Text, 0, FBook->AddString(Unescaped(*value)));
  } else if (type == u"b") {
    add(TSheetValueKind::Boolean, number(*value) != 0 ? 1 : 0, 0);
  } else if (type == u"e") {
    add(TSheetValueKind::Error, 0, FBook->AddString(*value));
  } else if (type == u"d") {
    const QDateTime moment = QDateTime::fromString(value->trimmed(), Qt::ISODateWithMs);
    if (!moment.isValid())
      throw EWorkbookError(
          QStringLiteral("Cell %1:%2 holds no date: %3").arg(ARow).arg(ACol).arg(*value));
    const TDateTime days = QDateTimeToDateTime(moment);
    // Converts days counted from 30 December 1899 to the workbook's own serials. The 1904 system
    // starts 1462 days later, so 1 January 1904 becomes 0. The 1900 system counts a 29 February
    // 1900 that never existed: 1 March 1900 is 61 in both counts, but 28 February is 60 here and
    // 59 there, so earlier days lose one.
    const double serial = FBook->Date1904() ? days - 1462 : days < 61 ? days - 1 : days;
    add(TSheetValueKind::Number, serial, 0);
  } else if (!value->trimmed().isEmpty()) {
    // Reached by cells without a type and by any type not named above; a blank value adds nothing
    // instead of failing as a bad number.
    add(TSheetValueKind::Number, number(*value), 0);
  }
}

// Fills ACells in one pass over the sheet. FSharedStrings and the date system must already be set,
// since ReadCell uses both at once.
void TXlsxReader::ReadSheet(const QString& AEntry, TSheetCells& ACells) {
  const TRelationships relationships = ReadRelationships(AEntry);
  QStringList tableEntries;
  ReadEntry(AEntry, [&](QXmlStreamReader& AXml) {
    int row = 0;
    int col = 0;
    while (!AXml.atEnd() && !AXml.hasError()) {
      if (AXml.readNext() != QXmlStreamReader::StartElement)
        continue;
      const QStringView name = AXml.name();
      if (name == u"row") {
        // A row without a number follows the previous one, and the first such row is 1 because the
        // count starts at 0.
        row = IntAttribute(AXml, QLatin1StringView("r"), row + 1);
        col = 0;
      } else if (name == u"c") {
        const QStringView ref = Attribute(AXml, QLatin1StringView("r"));
        // A cell without a reference stands right of the previous one: after C5 it is column 4 of
        // row 5. An explicit reference sets both row and column, overriding the row element.
        if (ref.isEmpty()) {
          ++col;
        } else if (const auto cell = ParseCellReference(ref)) {
          std::tie(row, col) = *cell;
        } else {
          throw EWorkbookError(QStringLiteral("%1 is no cell reference").arg(ref));
        }
        ReadCell(AXml, row, col, ACells);
      } else if (name == u"mergeCell") {
        ACells.AddMerged(ParseRange(Attribute(AXml, QLatin1StringView("ref"))));
      } else if (name == u"autoFilter") {
        ACells.SetAutoFilter(ParseRange(Attribute(AXml, QLatin1StringView("ref"))));
      } else if (name == u"tablePart") {
        // An unknown id yields an empty relationship, whose type is not "table", so it is passed
        // over.
        const TRelationship table =
            relationships.value(Attribute(AXml, QLatin1StringView("id")).toString());
        if (table.Type == u"table")
          tableEntries << table.Target;
      }
    }
  });
  // The sheet names its tables only by relationship; each range is in a part of its own, read once
  // the sheet's stream is closed.
  for (const QString& entry : tableEntries)
    ACells.AddTable(ReadTableRange(entry));
  ACells.Finish();
}

TSheetRange TXlsxReader::ReadTableRange(const QString& AEntry) {
  std::optional<TSheetRange> range;
  ReadEntry(AEntry, [&](QXmlStreamReader& AXml) {
    if (AXml.readNextStartElement() && AXml.name() == u"table")
      range = ParseRange(Attribute(AXml, QLatin1StringView("ref")));
  });
  // The range stays unset when the entry is absent or its root is not "table".
  if (!range)
    throw EWorkbookError(QStringLiteral("The table %1 is missing or has no range").arg(AEntry));
  return *range;
}

std::unique_ptr<TWorkbook> TXlsxReader::Read() {
  // The usual place of the workbook, kept when the package names no main document.
  QString workbookEntry = QStringLiteral("xl/workbook.xml");
  for (const TRelationship& relationship : ReadRelationships(QString()))
    if (relationship.Type == u"officeDocument")
      workbookEntry = relationship.Target;
  const TRelationships parts = ReadRelationships(workbookEntry);
  // The map has no fixed order, which does no harm here because neither part needs the other. Both
  // must be done before the sheets are read.
  for (const TRelationship& part : parts) {
    if (part.Type == u"sharedStrings")
      ReadSharedStrings(part.Target);
    else if (part.Type == u"styles")
      ReadStyles(part.Target);
  }
  struct TSheetPart {
    QString Name;
    QString Entry;
  };
  std::vector<TSheetPart> sheets;
  int active = 0;
  const bool found = ReadEntry(workbookEntry, [&](QXmlStreamReader& AXml) {
    while (!AXml.atEnd() && !AXml.hasError()) {
      if (AXml.readNext() != QXmlStreamReader::StartElement)
        continue;
      if (AXml.name() == u"workbookPr") {
        const QStringView date1904 = Attribute(AXml, QLatin1StringView("date1904"));
        FBook->SetDate1904(date1904 == u"1" || date1904 == u"true");
      } else if (AXml.name() == u"workbookView") {
        active = IntAttribute(AXml, QLatin1StringView("activeTab"), 0);
      } else if (AXml.name() == u"sheet") {
        // An id without a relationship gives an empty target, which is refused here before any
        // sheet is read.
        const TRelationship part = parts.value(Attribute(AXml, QLatin1StringView("id")).toString());
        if (part.Target.isEmpty())
          throw EWorkbookError(QStringLiteral("The sheet %1 has no part")
                                   .arg(Attribute(AXml, QLatin1StringView("name"))));
        sheets.push_back({Attribute(AXml, QLatin1StringView("name")).toString(), part.Target});
      }
    }
  });
  if (!found)
    throw EWorkbookError(QStringLiteral("The package holds no workbook"));
  if (sheets.empty())
    throw EWorkbookError(QStringLiteral("The workbook has no sheets"));
  // Sheets wait until the workbook part is finished, because its "date1904" setting decides how
  // date cells are converted.
  for (const TSheetPart& sheet : sheets) {
    TSheetCells& cells = FBook->AddSheet(sheet.Name);
    // Asked beforehand because ReadSheet ignores the result of ReadEntry, and a missing part would
    // pass for an empty sheet.
    if (FZip.Contains(sheet.Entry))
      ReadSheet(sheet.Entry, cells);
    else
      throw EWorkbookError(QStringLiteral("The sheet %1 is missing").arg(sheet.Name));
  }
  FBook->SetActiveSheet(active);
  // A member is not moved implicitly on return, and a unique_ptr cannot be copied. FBook is null
  // afterwards.
  return std::move(FBook);
}

} // namespace

std::unique_ptr<TWorkbook> ReadXlsx(const QString& AFileName, const FormatSettings& ASettings,
                                    TZipLimits ALimits) {
  return TXlsxReader(AFileName, ASettings, ALimits).Read();
}
