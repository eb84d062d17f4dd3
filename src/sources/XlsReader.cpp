/*
 * Reads an Excel 97-2003 workbook into a TWorkbook. The workbook stream is copied out of its
 * compound file and walked as a chain of records: first the global part with sheet names, shared
 * strings and formats, then each worksheet at the offset the global part gave. The global part
 * must come first, because cells name shared strings by index. Records and their fields are views
 * into the stream held by the reader, so they must not outlive it. Damaged data raises
 * EWorkbookError instead of giving a partial workbook.
 */
#include "XlsReader.h"

#include <QHash>
#include <algorithm>
#include <cstring>
// glib names structure members "signals", a keyword of Qt's.
#undef signals
#include <gsf/gsf.h>

namespace {

// The workbook stream is read whole; no real workbook comes near this.
constexpr gsf_off_t MaxStreamBytes = gsf_off_t(1) << 30;

// The record types handled here; a record of any other type is passed over by its length.
enum : uint16_t {
  RecFormula = 0x0006,
  RecEof = 0x000A,
  RecExternSheet = 0x0017,
  RecName = 0x0018,
  RecDateMode = 0x0022,
  RecContinue = 0x003C,
  RecWindow1 = 0x003D,
  RecBoundSheet = 0x0085,
  RecMulRk = 0x00BD,
  RecXf = 0x00E0,
  RecMergedCells = 0x00E5,
  RecSst = 0x00FC,
  RecLabelSst = 0x00FD,
  RecNumber = 0x0203,
  RecLabel = 0x0204,
  RecBoolErr = 0x0205,
  RecString = 0x0207,
  RecRk = 0x027E,
  RecFormat = 0x041E,
  RecBof = 0x0809,
};

// Never returns, so the code after a failed check can rely on the checked condition.
[[noreturn]] void Damaged(const QString& AWhat) {
  throw EWorkbookError(QStringLiteral("The workbook stream is damaged: %1").arg(AWhat));
}

struct TRecord {
  uint16_t Type = 0;
  // A view into the stream, not a copy.
  QByteArrayView Data;
  qsizetype Offset = 0; // of the record header in the stream
};

// The records of the stream from an offset on, each length checked against the stream.
class TRecordReader {
public:
  TRecordReader(QByteArrayView AStream, qsizetype AOffset) : FStream(AStream), FAt(AOffset) {}

  bool Next(TRecord& ARecord) {
    // Fewer than four bytes left, too few for a header, count as the end of the stream; a header
    // whose body does not fit is damage.
    if (FAt + 4 > FStream.size())
      return false;
    const auto* p = reinterpret_cast<const uint8_t*>(FStream.data() + FAt);
    const uint16_t length = uint16_t(p[2] | p[3] << 8);
    if (FAt + 4 + length > FStream.size())
      Damaged(QStringLiteral("a record runs past the end"));
    // The header is the type and the body length, low byte first: 03 02 0E 00 is type 0x0203 with
    // 14 bytes, so the next record starts 18 bytes further on.
    ARecord = {uint16_t(p[0] | p[1] << 8), FStream.sliced(FAt + 4, length), FAt};
    FAt += 4 + length;
    return true;
  }
  // The next record without taking it.
  bool Peek(TRecord& ARecord) const {
    // The copy moves on in place of this reader, whose position stays.
    TRecordReader copy = *this;
    return copy.Next(ARecord);
  }

private:
  QByteArrayView FStream;
  qsizetype FAt;
};

// Little-endian fields of a record, each read checked; a record continued in CONTINUE records
// reads on across them, and a string's characters read on with the new width flag that
// starts each continuation.
class TFieldReader {
public:
  // There is always at least this one part, so FParts[FPart] is valid in every method.
  explicit TFieldReader(QByteArrayView AData) { FParts.push_back(AData); }
  void AddContinuation(QByteArrayView AData) { FParts.push_back(AData); }

  uint8_t U8() {
    NextPartIfAtEnd();
    // Reached at the end of the last part only, as the step before has moved past finished and
    // empty ones.
    if (FAt >= FParts[FPart].size())
      Damaged(QStringLiteral("a record is too short"));
    return uint8_t(FParts[FPart][FAt++]);
  }
  uint16_t U16() { return uint16_t(U8() | U8() << 8); }
  uint32_t U32() { return uint32_t(U16()) | uint32_t(U16()) << 16; }
  double F64() {
    uint64_t bits = 0;
    // The bytes are put together low byte first and then copied as bits, since a cast would
    // convert the integer's value instead.
    for (int i = 0; i < 8; ++i)
      bits |= uint64_t(U8()) << (8 * i);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // Goes byte by byte so that it crosses continuations and raises when the data ends first. Zero
  // or a negative count skips nothing.
  void Skip(qint64 ABytes) {
    for (; ABytes > 0; --ABytes)
      U8();
  }
  qsizetype Remaining() const {
    qsizetype remaining = FParts[FPart].size() - FAt;
    for (size_t i = FPart + 1; i < FParts.size(); ++i)
      remaining += FParts[i].size();
    return remaining;
  }

  // XLUnicodeString (16-bit length) or ShortXLUnicodeString (8-bit length); rich and
  // phonetic parts of a shared string are passed over.
  QString UnicodeString(bool AShortLength, bool ARich = false) {
    // The length counts characters, not bytes: each takes one byte or two depending on the lowest
    // flag bit.
    const int length = AShortLength ? U8() : U16();
    const uint8_t flags = U8();
    bool wide = flags & 0x01;
    // The count of formatting runs and the size of the phonetic data stand before the characters,
    // but the data itself follows them.
    const int runs = ARich && (flags & 0x08) ? U16() : 0;
    const qint64 extension = ARich && (flags & 0x04) ? qint64(U32()) : 0;
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i) {
      // Checked before each character, because a string cut by a record's end goes on behind a
      // fresh flag byte and may change width there. A string that ends exactly at the border does
      // not come here, and the next string then begins the new part with its own header.
      if (FAt >= FParts[FPart].size() && FPart + 1 < FParts.size()) {
        ++FPart;
        FAt = 0;
        wide = U8() & 0x01;
      }
      // A one-byte character is the low half of its UTF-16 unit, so the byte is the code itself.
      text += QChar(wide ? U16() : U8());
    }
    // Each formatting run takes 4 bytes: 2 runs and 20 bytes of phonetic data skip 28, which
    // leaves the reader at the next string.
    Skip(qint64(runs) * 4 + extension);
    return text;
  }

private:
  void NextPartIfAtEnd() {
    // A loop, as a continuation may be empty; it stays on the last part even when that is used up.
    while (FAt >= FParts[FPart].size() && FPart + 1 < FParts.size()) {
      ++FPart;
      FAt = 0;
    }
  }

  std::vector<QByteArrayView> FParts;
  size_t FPart = 0;
  qsizetype FAt = 0;
};

// Unpacks a number stored in 32 bits: bit 1 chooses an integer or the top of a double, and bit 0
// divides the result by 100. 0x0000303B has both bits set: 12347 >> 2 is 3086, which gives 30.86.
double RkValue(uint32_t ARk) {
  double value;
  if (ARk & 0x02) {
    // The shift is done on the signed value so that negative integers keep their sign: 0xFFFFFFFE
    // gives -1.
    value = double(int32_t(ARk) >> 2);
  } else {
    // The upper 30 bits are those of a double whose other bits are zero: 0x3FF00000 becomes 1.0.
    const uint64_t bits = uint64_t(ARk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return ARk & 0x01 ? value / 100 : value;
}

QString ErrorText(uint8_t ACode) {
  switch (ACode) {
  case 0x00:
    return QStringLiteral("#NULL!");
  case 0x07:
    return QStringLiteral("#DIV/0!");
  case 0x0F:
    return QStringLiteral("#VALUE!");
  case 0x17:
    return QStringLiteral("#REF!");
  case 0x1D:
    return QStringLiteral("#NAME?");
  case 0x24:
    return QStringLiteral("#NUM!");
  case 0x2A:
    return QStringLiteral("#N/A");
  default:
    // A code not listed above still gives an error text, so the cell stays visible as an error.
    return QStringLiteral("#ERROR!");
  }
}

// Copies the "Workbook" stream out of the compound file. The gsf objects are counted by hand, so
// each path releases what it holds before it throws or returns.
QByteArray ReadWorkbookStream(const QString& AFileName) {
  // A static initialiser runs once, on the first call, even when several threads get here
  // together.
  static const bool initialised = (gsf_init(), true);
  (void)initialised;
  GError* error = nullptr;
  GsfInput* input = gsf_input_stdio_new(AFileName.toLocal8Bit().constData(), &error);
  if (!input) {
    // The message is copied before the error that owns it is freed.
    const QString text = error ? QString::fromUtf8(error->message) : QString();
    g_clear_error(&error);
    throw EWorkbookError(QStringLiteral("%1 cannot be read: %2").arg(AFileName, text));
  }
  GsfInfile* container = gsf_infile_msole_new(input, &error);
  // The container keeps its own reference to the input, so this one can go whether or not the
  // container was made.
  g_object_unref(input);
  if (!container) {
    g_clear_error(&error);
    throw EWorkbookError(QStringLiteral("%1 is no compound file").arg(AFileName));
  }
  // Excel 5 and 95 name their stream "Book", so their files end here with the error below.
  GsfInput* stream = gsf_infile_child_by_name(container, "Workbook");
  g_object_unref(container);
  if (!stream)
    throw EWorkbookError(QStringLiteral("%1 holds no Excel 97-2003 workbook").arg(AFileName));
  QByteArray bytes;
  const gsf_off_t size = gsf_input_size(stream);
  // Checked before the buffer is sized, so that a huge stream does not lead to a huge allocation.
  if (size > MaxStreamBytes) {
    g_object_unref(stream);
    throw EWorkbookError(
        QStringLiteral("The workbook stream is larger than %1 bytes").arg(MaxStreamBytes));
  }
  bytes.resize(qsizetype(size));
  // An empty stream counts as read without asking gsf, whose null result means failure; it is then
  // refused for its missing BOF.
  const bool read =
      size == 0 || gsf_input_read(stream, size_t(size), reinterpret_cast<guint8*>(bytes.data()));
  g_object_unref(stream);
  if (!read)
    throw EWorkbookError(QStringLiteral("The workbook stream cannot be read"));
  return bytes;
}

// The built-in name of an autofilter's range.
constexpr uint16_t FilterDatabaseName = 0x0D;

// A range of a sheet named through an EXTERNSHEET entry.
struct TExternRange {
  // An index into the EXTERNSHEET entries, not a sheet number; ReadGlobals resolves it.
  int ExternSheet;
  TSheetRange Range;
};

// The range of a NAME record when it is the built-in _FilterDatabase, a PtgArea3d or PtgRef3d
// of any operand class; none for every other name.
std::optional<TExternRange> FilterDatabaseRange(TFieldReader& AFields) {
  const uint16_t options = AFields.U16();
  AFields.U8(); // keyboard shortcut
  const int nameLength = AFields.U8();
  const int formulaLength = AFields.U16();
  AFields.Skip(2 + 2 + 4); // reserved, sheet, lengths of the menu, description and help texts
  // Bit 0x0020 marks a built-in name, which is stored as a single character whose code tells which
  // name it is.
  if (!(options & 0x0020) || nameLength != 1)
    return std::nullopt;
  // The flag byte before the name gives the width of its one character.
  const bool wide = AFields.U8() & 0x01;
  if ((wide ? AFields.U16() : AFields.U8()) != FilterDatabaseName || formulaLength < 1)
    return std::nullopt;
  const uint8_t token = AFields.U8();
  const bool area = token == 0x3B || token == 0x5B || token == 0x7B;
  const bool cell = token == 0x3A || token == 0x5A || token == 0x7A;
  // The formula must be long enough for its token: 1 byte of token, 2 of sheet entry and 8 of
  // corners make 11 for an area, and 4 of row and column make 7 for a cell.
  if (!(area && formulaLength >= 11) && !(cell && formulaLength >= 7))
    return std::nullopt;
  const int externSheet = AFields.U16();
  // Columns carry the relative flags in their two high bits.
  int top, bottom, left, right;
  if (area) {
    top = AFields.U16();
    bottom = AFields.U16();
    left = AFields.U16() & 0x3FFF;
    right = AFields.U16() & 0x3FFF;
  } else {
    top = bottom = AFields.U16();
    left = right = AFields.U16() & 0x3FFF;
  }
  if (bottom < top || right < left)
    return std::nullopt;
  // Rows and columns are stored from 0 and used from 1: rows 0 to 9 and columns 0 to 3 become top
  // 1, left 1, bottom 10, right 4.
  return TExternRange{externSheet, {top + 1, left + 1, bottom + 1, right + 1}};
}

// A cell as its record gives it, row and column already counted from 1. Cells are gathered in this
// form because TSheetCells takes them only in strict order.
struct TPendingCell {
  int Row;
  int Col;
  TSheetValueKind Kind;
  bool IsFormula;
  int FormatIndex;
  double Number;
  uint32_t StringId;
};

class TXlsReader {
public:
  TXlsReader(QByteArray AStream, const FormatSettings& ASettings)
      : FStream(std::move(AStream)), FBook(std::make_unique<TWorkbook>(ASettings)) {}

  // Gives the finished workbook away, so a reader serves for one call.
  std::unique_ptr<TWorkbook> Read();

private:
  struct TSheetEntry {
    QString Name;
    qsizetype Offset;
    std::optional<TSheetRange> AutoFilter;
  };
  void ReadGlobals(std::vector<TSheetEntry>& ASheets, int& AActive);
  void ReadSheet(qsizetype AOffset, TSheetCells& ACells);
  void CheckBof(TRecordReader& AReader);

  QByteArray FStream;
  std::unique_ptr<TWorkbook> FBook;
  // The string pool id of each shared string, by its index in the shared string table.
  std::vector<uint32_t> FSharedStrings;
};

// Takes the BOF record that starts the globals and each sheet, and leaves the reader at the record
// after it.
void TXlsReader::CheckBof(TRecordReader& AReader) {
  TRecord bof;
  if (!AReader.Next(bof) || bof.Type != RecBof)
    Damaged(QStringLiteral("a part does not start with BOF"));
  if (TFieldReader(bof.Data).U16() != 0x0600)
    throw EWorkbookError(QStringLiteral("The workbook is older than Excel 97"));
}

// Reads the workbook-wide records up to EOF. Formats and autofilters are only gathered in the loop
// and settled after it, so they do not depend on the order of the records they refer to.
void TXlsReader::ReadGlobals(std::vector<TSheetEntry>& ASheets, int& AActive) {
  TRecordReader reader(FStream, 0);
  CheckBof(reader);
  QHash<int, QString> customCodes;
  std::vector<int> formatIds;
  std::vector<int> worksheetOf;  // of every sheet: its place in ASheets, -1 when no worksheet
  std::vector<int> externSheets; // of every EXTERNSHEET entry: its first sheet
  std::vector<TExternRange> autoFilters;
  TRecord record;
  // A stream that stops without an EOF record ends the loop in the same way.
  while (reader.Next(record) && record.Type != RecEof) {
    TFieldReader fields(record.Data);
    switch (record.Type) {
    case RecBoundSheet: {
      const uint32_t offset = fields.U32();
      fields.U8(); // visibility
      const uint8_t type = fields.U8();
      const QString name = fields.UnicodeString(true);
      // Other records number all sheets, while ASheets holds worksheets only: a worksheet, a chart
      // and a worksheet give 0, -1, 1.
      worksheetOf.push_back(type == 0 ? int(ASheets.size()) : -1);
      if (type == 0) // worksheets; charts and macro sheets hold no table
        ASheets.push_back({name, qsizetype(offset), std::nullopt});
      break;
    }
    case RecExternSheet: {
      const int count = fields.U16();
      // A count larger than the record's data raises in the field reader.
      for (int i = 0; i < count; ++i) {
        fields.U16(); // supporting link
        externSheets.push_back(fields.U16());
        fields.U16(); // last sheet
      }
      break;
    }
    case RecName:
      if (const std::optional<TExternRange> filter = FilterDatabaseRange(fields))
        autoFilters.push_back(*filter);
      break;
    case RecSst: {
      TRecord next;
      // All continuations are joined before the first string is read, since a string may run
      // across them. Peeking leaves the first record of another type for the outer loop.
      while (reader.Peek(next) && next.Type == RecContinue) {
        reader.Next(next);
        fields.AddContinuation(next.Data);
      }
      fields.U32(); // total
      const uint32_t unique = fields.U32();
      // The table also ends where its data does, so a count that is too high adds no strings; a
      // cell that names one of the absent strings raises later.
      for (uint32_t i = 0; i < unique && fields.Remaining() > 0; ++i)
        FSharedStrings.push_back(FBook->AddString(fields.UnicodeString(false, true)));
      break;
    }
    case RecXf:
      fields.U16(); // font
      // One entry per XF record in stream order, because cells name their format by the position
      // of its XF record.
      formatIds.push_back(fields.U16());
      break;
    case RecFormat: {
      const int id = fields.U16();
      customCodes.insert(id, fields.UnicodeString(false));
      break;
    }
    case RecDateMode:
      FBook->SetDate1904(fields.U16() != 0);
      break;
    case RecWindow1:
      fields.Skip(10);
      AActive = fields.U16();
      break;
    default:
      break;
    }
  }
  FBook->SetCellFormats(formatIds, customCodes);
  for (const TExternRange& filter : autoFilters) {
    if (filter.ExternSheet >= int(externSheets.size()))
      continue;
    // The entry leads to a sheet number and that to a worksheet: in the example of a chart between
    // two worksheets, sheet 2 is ASheets[1]. A filter on a chart or on a number without a sheet is
    // dropped.
    const size_t sheet = size_t(externSheets[size_t(filter.ExternSheet)]);
    if (sheet < worksheetOf.size() && worksheetOf[sheet] >= 0)
      ASheets[size_t(worksheetOf[sheet])].AutoFilter = filter.Range;
  }
}

// Reads one worksheet from its BOF to its EOF, gathers the cells, then sorts them into ACells and
// finishes it. Needs the shared strings of ReadGlobals.
void TXlsReader::ReadSheet(qsizetype AOffset, TSheetCells& ACells) {
  if (AOffset < 0 || AOffset >= FStream.size())
    Damaged(QStringLiteral("a sheet lies outside the stream"));
  TRecordReader reader(FStream, AOffset);
  CheckBof(reader);
  std::vector<TPendingCell> cells;
  auto add = [&](int ARow, int ACol, TSheetValueKind AKind, bool AFormula, int AXf, double ANumber,
                 uint32_t AString = 0) {
    // Records count rows and columns from 0, the sheet counts them from 1.
    cells.push_back({ARow + 1, ACol + 1, AKind, AFormula, AXf, ANumber, AString});
  };
  TRecord record;
  // A formula whose result is a text: the STRING record after it holds the text.
  std::optional<TPendingCell> formulaText;
  while (reader.Next(record) && record.Type != RecEof) {
    TFieldReader fields(record.Data);
    // The waiting formula is kept across other records that may stand between it and its text. A
    // STRING record with no formula waiting is passed over.
    if (record.Type == RecString && formulaText) {
      formulaText->StringId = FBook->AddString(fields.UnicodeString(false));
      cells.push_back(*formulaText);
      formulaText.reset();
      continue;
    }
    switch (record.Type) {
    case RecLabelSst: {
      const int row = fields.U16(), col = fields.U16(), xf = fields.U16();
      const uint32_t index = fields.U32();
      if (index >= FSharedStrings.size())
        Damaged(QStringLiteral("a cell names a missing shared string"));
      add(row, col, TSheetValueKind::Text, false, xf, 0, FSharedStrings[index]);
      break;
    }
    case RecLabel: {
      const int row = fields.U16(), col = fields.U16(), xf = fields.U16();
      add(row, col, TSheetValueKind::Text, false, xf, 0,
          FBook->AddString(fields.UnicodeString(false)));
      break;
    }
    case RecNumber: {
      const int row = fields.U16(), col = fields.U16(), xf = fields.U16();
      add(row, col, TSheetValueKind::Number, false, xf, fields.F64());
      break;
    }
    case RecRk: {
      const int row = fields.U16(), col = fields.U16(), xf = fields.U16();
      add(row, col, TSheetValueKind::Number, false, xf, RkValue(fields.U32()));
      break;
    }
    case RecMulRk: {
      const int row = fields.U16(), first = fields.U16();
      // The number of cells follows from the length: row, first and last column take 6 bytes and
      // each cell 6 more, so 24 bytes hold 3 cells. The last column at the end is not read.
      const int count = int((record.Data.size() - 6) / 6);
      for (int i = 0; i < count; ++i) {
        const int xf = fields.U16();
        add(row, first + i, TSheetValueKind::Number, false, xf, RkValue(fields.U32()));
      }
      break;
    }
    case RecBoolErr: {
      const int row = fields.U16(), col = fields.U16(), xf = fields.U16();
      const uint8_t value = fields.U8();
      // The second byte tells whether the first is an error code or a truth value.
      if (fields.U8())
        add(row, col, TSheetValueKind::Error, false, xf, 0, FBook->AddString(ErrorText(value)));
      else
        add(row, col, TSheetValueKind::Boolean, false, xf, value ? 1 : 0);
      break;
    }
    case RecFormula: {
      const int row = fields.U16(), col = fields.U16(), xf = fields.U16();
      uint8_t result[8];
      for (uint8_t& byte : result)
        byte = fields.U8();
      // A result is a plain double unless its last two bytes are both FF, a pattern that ordinary
      // numbers do not have. The first byte then gives the kind and the third the truth value or
      // error code.
      if (result[6] != 0xFF || result[7] != 0xFF) {
        double value;
        std::memcpy(&value, result, sizeof value);
        add(row, col, TSheetValueKind::Number, true, xf, value);
      } else if (result[0] == 0) {
        // Held back until its STRING record comes, as the text is not in this record. Without one
        // the formula adds no cell.
        formulaText = TPendingCell{row + 1, col + 1, TSheetValueKind::Text, true, xf, 0, 0};
      } else if (result[0] == 1) {
        add(row, col, TSheetValueKind::Boolean, true, xf, result[2] ? 1 : 0);
      } else if (result[0] == 2) {
        add(row, col, TSheetValueKind::Error, true, xf, 0, FBook->AddString(ErrorText(result[2])));
      }
      break;
    }
    case RecMergedCells: {
      const int count = fields.U16();
      for (int i = 0; i < count; ++i) {
        const int top = fields.U16(), bottom = fields.U16(), left = fields.U16(),
                  right = fields.U16();
        // The record gives both rows before both columns, while the range takes top, left, bottom,
        // right.
        ACells.AddMerged({top + 1, left + 1, bottom + 1, right + 1});
      }
      break;
    }
    default:
      break;
    }
  }
  // Cells in row order, the last of two at one place winning.
  std::stable_sort(cells.begin(), cells.end(), [](const TPendingCell& a, const TPendingCell& b) {
    // Cells at the same place compare as equal, and the stable sort leaves them in the order they
    // were gathered.
    return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
  });
  for (size_t i = 0; i < cells.size(); ++i) {
    const TPendingCell& c = cells[i];
    // Skips a cell when the next one has the same place: 5 and then 7 for one cell leaves 7. Add
    // would raise on the repeated place.
    if (i + 1 < cells.size() && cells[i + 1].Row == c.Row && cells[i + 1].Col == c.Col)
      continue;
    ACells.Add(c.Row, c.Col, c.Kind, c.IsFormula, c.FormatIndex, c.Number, c.StringId);
  }
  ACells.Finish();
}

std::unique_ptr<TWorkbook> TXlsReader::Read() {
  std::vector<TSheetEntry> sheets;
  int active = 0;
  ReadGlobals(sheets, active);
  if (sheets.empty())
    throw EWorkbookError(QStringLiteral("The workbook has no worksheets"));
  for (const TSheetEntry& sheet : sheets) {
    // The reference is used up before the next round adds another sheet, which may move this one.
    TSheetCells& cells = FBook->AddSheet(sheet.Name);
    if (sheet.AutoFilter)
      cells.SetAutoFilter(*sheet.AutoFilter);
    ReadSheet(sheet.Offset, cells);
  }
  FBook->SetActiveSheet(active);
  // The move is written out because FBook is a member, which a return statement does not move by
  // itself.
  return std::move(FBook);
}

} // namespace

std::unique_ptr<TWorkbook> ReadXls(const QString& AFileName, const FormatSettings& ASettings) {
  return TXlsReader(ReadWorkbookStream(AFileName), ASettings).Read();
}
