#include "CsvReader.h"

#include "ParallelFor.h"

#include <array>
#include <bit>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr int MaxDetectedColumns = 100;
constexpr qsizetype DetectionLines = 101;

// Which line ends split the text: in a CR LF file a bare LF is part of a field.
enum class TLineEnds : uint8_t { Any, CrLfOrCr };

template <typename Char> using TView = std::basic_string_view<Char>;

// Length of the line end at position i, 0 when there is none.
template <typename Char> size_t LineEndLength(TView<Char> text, size_t i, TLineEnds ends) {
  if (text[i] == Char('\r'))
    return i + 1 < text.size() && text[i + 1] == Char('\n') ? 2 : 1;
  if (text[i] == Char('\n') && ends == TLineEnds::Any)
    return 1;
  return 0;
}

// Finds the next CR or LF. For bytes it keeps the next position of each, found with memchr.
template <typename Char> class TBreakFinder {
public:
  explicit TBreakFinder(TView<Char> text) : FText(text) {
    if constexpr (std::is_same_v<Char, char>) {
      FNextCr = Find('\r', 0);
      FNextLf = Find('\n', 0);
    }
  }

  size_t Next(size_t from) {
    if constexpr (std::is_same_v<Char, char>) {
      if (FNextCr < from)
        FNextCr = Find('\r', from);
      if (FNextLf < from)
        FNextLf = Find('\n', from);
      return std::min(FNextCr, FNextLf);
    } else {
      while (from < FText.size() && FText[from] != Char('\r') && FText[from] != Char('\n'))
        ++from;
      return from;
    }
  }

private:
  size_t Find(char c, size_t from) const {
    const void* found = std::memchr(FText.data() + from, c, FText.size() - from);
    return found ? size_t(static_cast<const char*>(found) - FText.data()) : FText.size();
  }

  TView<Char> FText;
  size_t FNextCr = 0;
  size_t FNextLf = 0;
};

template <typename Char> TLineEnds ChooseLineEnds(TView<Char> text) {
  size_t crLf = 0, bareLf = 0;
  TBreakFinder<Char> breaks(text);
  for (size_t i = breaks.Next(0); i < text.size(); i = breaks.Next(i + 1))
    if (text[i] == Char('\n'))
      ++(i > 0 && text[i - 1] == Char('\r') ? crLf : bareLf);
  return crLf > bareLf ? TLineEnds::CrLfOrCr : TLineEnds::Any;
}

// Calls visit(line) for the lines of the text; a line end at the very end opens no line.
// Stops when visit returns false.
template <typename Char, typename Visit>
void ForEachLine(TView<Char> text, TLineEnds ends, Visit&& visit) {
  TBreakFinder<Char> breaks(text);
  size_t begin = 0;
  for (size_t i = breaks.Next(0); i < text.size(); i = breaks.Next(i)) {
    const size_t length = LineEndLength(text, i, ends);
    if (length == 0) {
      ++i;
      continue;
    }
    if (!visit(text.substr(begin, i - begin)))
      return;
    i += length;
    begin = i;
  }
  if (begin < text.size())
    visit(text.substr(begin));
}

// Splits the records of one text; the fields stay valid until the next Parse.
template <typename Char> class TRecordParser {
public:
  TRecordParser(TView<Char> text, Char delimiter, Char quote, TLineEnds ends)
      : FText(text), FDelimiter(delimiter), FQuote(quote), FEnds(ends) {}

  enum class TStatus : uint8_t { Done, NoRecord, Unterminated };

  // Parses the record at pos and moves pos to the next one. With spanLines a quoted field may
  // hold line breaks, and a quote still open at the end of the text is Unterminated (the caller
  // parses again without spanning); without it a quote still open at the line end is literal.
  TStatus Parse(size_t& pos, bool spanLines) {
    FFields.clear();
    FScratch.clear();
    FLineEnds = 0;
    FEndsLine = false;
    size_t i = SkipLeadingTrim(pos);
    FLeadingLineEnds = FLineEnds;
    if (i == FText.size()) {
      pos = i;
      return TStatus::NoRecord;
    }
    for (;;) {
      FFields.push_back(TField{i});
      if (const size_t quote = QuoteStart(i); quote != npos) {
        size_t after = quote + 1;
        switch (ParseQuoted(after, spanLines)) {
        case TQuoted::Closed:
          i = SkipBlanksBeforeFieldEnd(after);
          break;
        case TQuoted::EndOfText:
          return TStatus::Unterminated;
        case TQuoted::LineEnd:
          FFields.back() = TField{i};
          break;
        }
      }
      if (ParseUnquoted(i) == TEnd::Delimiter)
        continue;
      pos = i;
      TrimTrailing();
      return TStatus::Done;
    }
  }

  size_t FieldCount() const { return FFields.size(); }
  TView<Char> Field(size_t index) const {
    const TField& f = FFields[index];
    return (f.InScratch ? TView<Char>(FScratch) : FText).substr(f.Offset, f.Length);
  }
  bool FieldIsEmpty(size_t index) const { return FFields[index].Length == 0; }
  // Line ends passed by the last Parse, the record's own included, and those of the empty lines
  // before the record.
  size_t LineEnds() const { return FLineEnds; }
  size_t LeadingLineEnds() const { return FLeadingLineEnds; }
  // The lines the last record covers.
  size_t Lines() const {
    const size_t own = FLineEnds - FLeadingLineEnds;
    return FEndsLine ? own : own + 1;
  }

private:
  static constexpr size_t npos = size_t(-1);

  struct TField {
    size_t Offset;
    size_t Length = 0;
    size_t QuotedLength = 0; // the trailing trim keeps the quoted part
    bool InScratch = false;
    bool Quoted = false;
  };
  enum class TQuoted : uint8_t { Closed, EndOfText, LineEnd };
  enum class TEnd : uint8_t { Delimiter, Record };

  bool BlankIsDelimiter() const { return FDelimiter == Char(' '); }
  // Blanks and control characters; a UTF-8 byte of a character beyond ASCII is none of them.
  bool IsTrimmed(Char c) const {
    return std::make_unsigned_t<Char>(c) <= u' ' && (c != FDelimiter || BlankIsDelimiter());
  }
  // The length of a U+FEFF at i (the mark of a file joined on), 0 when there is none.
  size_t ByteOrderMarkAt(size_t i) const {
    if constexpr (std::is_same_v<Char, char>)
      return FText.substr(i, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    else
      return FText[i] == u'\uFEFF' ? 1 : 0;
  }
  bool IsLineBreak(Char c) const { return c == Char('\r') || c == Char('\n'); }

  // The first position from i that holds stop, CR or LF; the end of the text when none does.
  size_t FindStop(size_t i, Char stop) const {
    if constexpr (std::is_same_v<Char, char>) {
      // Eight bytes at a time: a byte of x is zero where the word holds one of the three.
      constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
      const uint64_t s = ones * uint8_t(stop), cr = ones * uint8_t('\r'), lf = ones * uint8_t('\n');
      const auto hasZero = [](uint64_t v) { return (v - ones) & ~v & highs; };
      for (uint64_t word; i + 8 <= FText.size(); i += 8) {
        std::memcpy(&word, FText.data() + i, 8);
        if (const uint64_t found = hasZero(word ^ s) | hasZero(word ^ cr) | hasZero(word ^ lf))
          return i + size_t(std::countr_zero(found) / 8);
      }
    }
    while (i < FText.size() && FText[i] != stop && !IsLineBreak(FText[i]))
      ++i;
    return i;
  }

  // Skips what a record starts with and does not keep: blanks, control characters, empty lines
  // and U+FEFF.
  size_t SkipLeadingTrim(size_t i) {
    while (i < FText.size()) {
      if (const size_t mark = ByteOrderMarkAt(i)) {
        i += mark;
        continue;
      }
      if (!IsTrimmed(FText[i]))
        break;
      const size_t length = LineEndLength(FText, i, FEnds);
      FLineEnds += length > 0;
      i += length > 0 ? length : 1;
    }
    return i;
  }

  // The quote that opens the field at i (blanks before it aside), npos when it is not quoted.
  size_t QuoteStart(size_t i) const {
    if (!BlankIsDelimiter())
      while (i < FText.size() && FText[i] == Char(' '))
        ++i;
    return i < FText.size() && FText[i] == FQuote ? i : npos;
  }

  // Blanks after a closing quote are dropped when the field ends after them.
  size_t SkipBlanksBeforeFieldEnd(size_t i) const {
    if (BlankIsDelimiter())
      return i;
    size_t j = i;
    while (j < FText.size() && FText[j] == Char(' '))
      ++j;
    const bool fieldEnds = j == FText.size() || FText[j] == FDelimiter ||
                           (IsLineBreak(FText[j]) && LineEndLength(FText, j, FEnds) > 0);
    return fieldEnds ? j : i;
  }

  void AppendRange(size_t begin, size_t end) {
    if (begin == end)
      return;
    TField& f = FFields.back();
    if (!f.InScratch && (f.Length == 0 || f.Offset + f.Length == begin)) {
      if (f.Length == 0)
        f.Offset = begin;
      f.Length += end - begin;
      return;
    }
    MoveToScratch();
    FScratch.append(FText.data() + begin, end - begin);
    f.Length += end - begin;
  }

  void AppendUnit(Char c) {
    MoveToScratch();
    FScratch.push_back(c);
    ++FFields.back().Length;
  }

  void MoveToScratch() {
    TField& f = FFields.back();
    if (f.InScratch)
      return;
    const size_t offset = FScratch.size();
    FScratch.append(FText.data() + f.Offset, f.Length);
    f.InScratch = true;
    f.Offset = offset;
  }

  // Reads a quoted part whose content starts at i; on Closed, i is after the closing quote.
  TQuoted ParseQuoted(size_t& i, bool spanLines) {
    FFields.back().Quoted = true;
    size_t lineEnds = 0;
    for (;;) {
      size_t k = i;
      k = FindStop(k, FQuote);
      AppendRange(i, k);
      if (k == FText.size())
        return spanLines ? TQuoted::EndOfText : TQuoted::LineEnd;
      if (FText[k] == FQuote) {
        if (k + 1 < FText.size() && FText[k + 1] == FQuote) {
          AppendUnit(FQuote);
          i = k + 2;
          continue;
        }
        i = k + 1;
        TField& f = FFields.back();
        f.QuotedLength = f.Length;
        FLineEnds += lineEnds;
        return TQuoted::Closed;
      }
      const size_t length = LineEndLength(FText, k, FEnds);
      if (length > 0 && !spanLines)
        return TQuoted::LineEnd;
      lineEnds += length > 0;
      AppendUnit(Char(' '));
      i = k + (length > 0 ? length : 1);
    }
  }

  // Reads the unquoted rest of a field; i ends after the delimiter or the record's line end.
  TEnd ParseUnquoted(size_t& i) {
    for (;;) {
      size_t k = i;
      k = FindStop(k, FDelimiter);
      AppendRange(i, k);
      i = k;
      if (k == FText.size())
        return TEnd::Record;
      if (FText[k] == FDelimiter) {
        ++i;
        return TEnd::Delimiter;
      }
      if (const size_t length = LineEndLength(FText, k, FEnds); length > 0) {
        i += length;
        ++FLineEnds;
        FEndsLine = true;
        return TEnd::Record;
      }
      AppendUnit(Char(' ')); // a bare LF inside a field of a CR LF file
      ++i;
    }
  }

  Char LastUnit(const TField& f) const {
    return (f.InScratch ? FScratch[f.Offset + f.Length - 1] : FText[f.Offset + f.Length - 1]);
  }

  void TrimTrailing() {
    for (;;) {
      TField& f = FFields.back();
      while (f.Length > f.QuotedLength && IsTrimmed(LastUnit(f)))
        --f.Length;
      // Blanks at the end of a blank-delimited record made empty fields of their own.
      if (BlankIsDelimiter() && FFields.size() > 1 && f.Length == 0 && !f.Quoted) {
        FFields.pop_back();
        continue;
      }
      return;
    }
  }

  TView<Char> FText;
  Char FDelimiter;
  Char FQuote;
  TLineEnds FEnds;
  std::vector<TField> FFields;
  std::basic_string<Char> FScratch;
  size_t FLineEnds = 0;
  size_t FLeadingLineEnds = 0;
  bool FEndsLine = false;
};

// Reads the records of a text one after another as the load splits them: from a quote that
// never closes on, quotes no longer span lines.
template <typename Char> class TRecordReader {
public:
  using TParser = TRecordParser<Char>;

  // Reads from pos, the start of line number `line` (from 0), which starts a record.
  TRecordReader(TView<Char> text, Char delimiter, Char quote, TLineEnds ends, size_t pos = 0,
                qsizetype line = 0)
      : FParser(text, delimiter, quote, ends), FPos(pos), FLine(line) {}

  // Parses the next record; false when the text has no more.
  bool Next() {
    const size_t start = FPos;
    auto status = FParser.Parse(FPos, FSpanLines);
    if (status == TParser::TStatus::Unterminated) {
      FSpanLines = false;
      FPos = start;
      status = FParser.Parse(FPos, FSpanLines);
    }
    if (status == TParser::TStatus::NoRecord)
      return false;
    FRecordLine = FLine + qsizetype(FParser.LeadingLineEnds());
    FLine += qsizetype(FParser.LineEnds());
    return true;
  }

  const TParser& Record() const { return FParser; }
  // The line number (from 0) where the last record read starts.
  qsizetype RecordLine() const { return FRecordLine; }

private:
  TParser FParser;
  size_t FPos;
  qsizetype FLine;
  qsizetype FRecordLine = 0;
  bool FSpanLines = true;
};

struct TCandidate {
  char16_t Delimiter;
  int Weight;
};
constexpr std::array<TCandidate, 5> Candidates{
    {{u'\t', 10}, {u';', 10}, {u'|', 10}, {u',', 3}, {u' ', 5}}};
constexpr size_t BlankCandidate = 4;

struct TRecordShape {
  size_t Fields;
  size_t Lines;
};
// The shape of each examined record, for every candidate.
using TFieldCounts = std::array<std::vector<TRecordShape>, Candidates.size()>;

TCsvDelimiter ChooseDelimiter(const TFieldCounts& counts) {
  struct TBest {
    int Score = -1;
    TCsvDelimiter Pair;
    int Weight = 1;
    void Count(const TCandidate& c, const std::vector<TRecordShape>& records) {
      std::array<int, MaxDetectedColumns + 1> scores{};
      for (const auto& [m, lines] : records) {
        if (m < 2 || m > MaxDetectedColumns)
          continue;
        scores[m] += c.Weight * int(std::min(lines, size_t(DetectionLines)));
        if (scores[m] > Score) {
          Score = scores[m];
          Pair = {QChar(c.Delimiter), int(m)};
          Weight = c.Weight;
        }
      }
    }
    int Lines() const { return Score / Weight; }
  };

  TBest best;
  for (size_t c = 0; c < Candidates.size(); ++c)
    if (c != BlankCandidate)
      best.Count(Candidates[c], counts[c]);
  TBest blanks;
  blanks.Count(Candidates[BlankCandidate], counts[BlankCandidate]);
  // A blank inside values must not outweigh a delimiter that splits as many lines.
  if (blanks.Score > best.Score && (best.Score < 0 || blanks.Lines() > best.Lines()))
    return blanks.Pair;
  return best.Score < 0 ? TCsvDelimiter{} : best.Pair;
}

// Detection over the records that start in the window of lines, each candidate splitting the
// text as the load would split it with that delimiter.
template <typename Char>
TCsvDelimiter DetectInWindow(TView<Char> text, TLineEnds ends, qsizetype lines, Char quote) {
  const qsizetype last = lines - 1;
  const qsizetype hi = std::min(last, last / 3 + DetectionLines - 1);
  const qsizetype lo = std::max<qsizetype>(0, hi - (DetectionLines - 1));
  // Up to the line of the first quote every line is a record of its own, so the candidates
  // start reading there or at the window, whichever comes first.
  const size_t firstQuote = text.find(quote);
  size_t startPos = 0;
  qsizetype startLine = 0;
  ForEachLine(text, ends, [&](TView<Char> line) {
    const size_t begin = size_t(line.data() - text.data());
    if (startLine == lo || firstQuote < begin + line.size()) {
      startPos = begin;
      return false;
    }
    ++startLine;
    return true;
  });
  TFieldCounts counts;
  ParallelFor(int(Candidates.size()), [&](int c) {
    TRecordReader<Char> records(text, Char(Candidates[size_t(c)].Delimiter), quote, ends, startPos,
                                startLine);
    while (records.Next() && records.RecordLine() <= hi)
      if (records.RecordLine() >= lo)
        counts[size_t(c)].push_back({records.Record().FieldCount(), records.Record().Lines()});
  });
  return ChooseDelimiter(counts);
}

// Decodes UTF-8 that is known to be valid; returns the end of the output.
char16_t* DecodeValidUtf8(TView<char> in, char16_t* out) {
  const auto* p = reinterpret_cast<const uint8_t*>(in.data());
  const uint8_t* const end = p + in.size();
  while (p < end) {
    for (uint64_t word; end - p >= 8; p += 8, out += 8) {
      std::memcpy(&word, p, 8);
      if (word & 0x8080808080808080ull)
        break;
      for (int i = 0; i < 8; ++i)
        out[i] = p[i];
    }
    if (p == end)
      break;
    const uint32_t c = *p;
    if (c < 0x80) {
      *out++ = char16_t(c);
      p += 1;
    } else if (c < 0xE0) {
      *out++ = char16_t((c & 0x1F) << 6 | (p[1] & 0x3F));
      p += 2;
    } else if (c < 0xF0) {
      *out++ = char16_t((c & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
      p += 3;
    } else {
      const uint32_t point =
          ((c & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F)) - 0x10000;
      *out++ = char16_t(0xD800 + (point >> 10));
      *out++ = char16_t(0xDC00 + (point & 0x3FF));
      p += 4;
    }
  }
  return out;
}

// Collects rows in UTF-16 and appends them to the table in batches. While the table takes one
// batch on a worker thread (filling its columns in parallel), the next one is collected.
class TRowBatches {
public:
  explicit TRowBatches(TStringTable& table) : FTable(table) {}
  ~TRowBatches() {
    if (FAppending.valid())
      FAppending.wait();
  }
  TRowBatches(const TRowBatches&) = delete;
  TRowBatches& operator=(const TRowBatches&) = delete;

  template <typename Char> void Add(const TRecordParser<Char>& parser, size_t count) {
    FBatches[FFilling].Add(parser, count);
    if (FBatches[FFilling].Cells() >= BatchCells)
      Hand(int(count));
  }

  // Appends what is left and waits until the table has every row; raises the table's failure.
  void Finish(int width) {
    Hand(width);
    Wait();
  }

private:
  static constexpr size_t BatchCells = 1 << 18;

  class TBatch {
  public:
    template <typename Char> void Add(const TRecordParser<Char>& parser, size_t count) {
      size_t units = 0; // UTF-8 never needs more UTF-16 units than bytes
      for (size_t i = 0; i < count; ++i)
        units += parser.Field(i).size();
      Reserve(FSize + units);
      for (size_t i = 0; i < count; ++i) {
        const TView<Char> field = parser.Field(i);
        char16_t* const start = FText.get() + FSize;
        char16_t* end;
        if constexpr (std::is_same_v<Char, char>)
          end = DecodeValidUtf8(field, start);
        else
          end = std::copy(field.begin(), field.end(), start);
        FCells.push_back({FSize, size_t(end - start)});
        FSize += size_t(end - start);
      }
    }
    size_t Cells() const { return FCells.size(); }

    // The cells as views; valid until the batch is cleared.
    std::span<const QStringView> Views() {
      FViews.clear();
      for (const TCell& cell : FCells)
        FViews.emplace_back(FText.get() + cell.Offset, qsizetype(cell.Length));
      return FViews;
    }
    void Clear() {
      FSize = 0;
      FCells.clear();
    }

  private:
    struct TCell {
      size_t Offset;
      size_t Length;
    };

    void Reserve(size_t units) {
      if (units <= FCapacity)
        return;
      const size_t capacity = std::max(units, 2 * FCapacity);
      auto text = std::make_unique_for_overwrite<char16_t[]>(capacity);
      std::copy_n(FText.get(), FSize, text.get());
      FText = std::move(text);
      FCapacity = capacity;
    }

    std::unique_ptr<char16_t[]> FText;
    size_t FSize = 0;
    size_t FCapacity = 0;
    std::vector<TCell> FCells;
    std::vector<QStringView> FViews;
  };

  // Hands the batch being filled to the table and goes on with the other one.
  void Hand(int width) {
    Wait();
    TBatch& batch = FBatches[FFilling];
    if (batch.Cells() == 0)
      return;
    FAppending = std::async(std::launch::async, [this, &batch, width] {
      FTable.AppendRows(batch.Views(), width);
      batch.Clear();
    });
    FFilling ^= 1;
  }

  void Wait() {
    if (FAppending.valid())
      FAppending.get();
  }

  TStringTable& FTable;
  std::array<TBatch, 2> FBatches;
  int FFilling = 0;
  std::future<void> FAppending;
};

template <typename Char>
TCsvReadStats ReadRecords(TView<Char> text, QChar delimiter, QChar quote, TStringTable& table) {
  TCsvReadStats stats;
  const TLineEnds ends = ChooseLineEnds(text);
  ForEachLine(text, ends, [&](TView<Char>) {
    ++stats.Lines;
    return true;
  });

  qsizetype columns = 0;
  if (delimiter == TCsvReader::AutoDelimiter) {
    if (stats.Lines < 3)
      return stats;
    const TCsvDelimiter detected = DetectInWindow(text, ends, stats.Lines, Char(quote.unicode()));
    delimiter = detected.Delimiter;
    columns = detected.Columns;
  }
  stats.Delimiter = delimiter;

  TRecordReader<Char> records(text, Char(delimiter.unicode()), Char(quote.unicode()), ends);
  TRowBatches rows(table);
  while (records.Next()) {
    const TRecordParser<Char>& record = records.Record();
    size_t count = record.FieldCount();
    if (columns == 0)
      columns = qsizetype(count);
    if (count == size_t(columns) + 1 && record.FieldIsEmpty(count - 1))
      --count; // a trailing delimiter
    if (count != size_t(columns)) {
      if (stats.DroppedLines++ == 0)
        stats.FirstDroppedLine = records.RecordLine() + 1;
      continue;
    }
    rows.Add(record, count);
    ++stats.Rows;
  }
  rows.Finish(int(columns));
  stats.Columns = int(columns);
  return stats;
}

} // namespace

TCsvReadStats TCsvReader::Read(const TFileText& text, TStringTable& table) const {
  TCsvReadStats stats = text.IsUtf8() ? ReadRecords(text.Utf8(), FDelimiter, FQuoteChar, table)
                                      : ReadRecords(text.Utf16(), FDelimiter, FQuoteChar, table);
  stats.Encoding = text.EncodingName();
  return stats;
}

TCsvDelimiter DetectDelimiter(const QStringList& records, QChar quoteChar) {
  TFieldCounts counts;
  for (size_t c = 0; c < Candidates.size(); ++c)
    for (const QString& record : records) {
      TRecordReader<char16_t> reader(
          TView<char16_t>(QStringView(record).utf16(), size_t(record.size())),
          Candidates[c].Delimiter, quoteChar.unicode(), TLineEnds::Any);
      counts[c].push_back(reader.Next()
                              ? TRecordShape{reader.Record().FieldCount(), reader.Record().Lines()}
                              : TRecordShape{0, 1});
    }
  return ChooseDelimiter(counts);
}
