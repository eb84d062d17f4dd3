#include "CsvReader.h"

#include "ParallelFor.h"

#include <QThreadPool>
#include <algorithm>

#include <array>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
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
  explicit TBreakFinder(TView<Char> text, size_t from = 0) : FText(text) {
    if constexpr (std::is_same_v<Char, char>) {
      FNextCr = Find('\r', from);
      FNextLf = Find('\n', from);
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
    FStart = i;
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

  // Where the last record starts, after what its start does not keep.
  size_t Start() const { return FStart; }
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
  size_t FStart = 0;
};

// Reads the records of a text one after another as the load splits them: from a quote that
// never closes on, quotes no longer span lines.
// Where a reading of records stands: at pos, in line number `line` (from 0), before the start of
// a record or empty lines.
struct TReaderState {
  size_t Pos = 0;
  qsizetype Line = 0;
  bool SpanLines = true;
};

template <typename Char> class TRecordReader {
public:
  using TParser = TRecordParser<Char>;

  TRecordReader(TView<Char> text, Char delimiter, Char quote, TLineEnds ends,
                TReaderState from = {})
      : FParser(text, delimiter, quote, ends), FState(from) {}

  // Parses the next record; false when the text has no more.
  bool Next() {
    const size_t start = FState.Pos;
    auto status = FParser.Parse(FState.Pos, FState.SpanLines);
    if (status == TParser::TStatus::Unterminated) {
      FState.SpanLines = false;
      FState.Pos = start;
      status = FParser.Parse(FState.Pos, FState.SpanLines);
    }
    if (status == TParser::TStatus::NoRecord)
      return false;
    FRecordLine = FState.Line + qsizetype(FParser.LeadingLineEnds());
    FState.Line += qsizetype(FParser.LineEnds());
    return true;
  }

  const TParser& Record() const { return FParser; }
  // The line number (from 0) where the last record read starts.
  qsizetype RecordLine() const { return FRecordLine; }
  const TReaderState& State() const { return FState; }

private:
  TParser FParser;
  TReaderState FState;
  qsizetype FRecordLine = 0;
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

// The line ends of a part of the text, counted for both ways of ending lines.
struct TLineEndCounts {
  size_t Cr = 0;
  size_t Lf = 0;
  size_t CrLf = 0; // LFs of the part that follow a CR

  size_t LineEnds(TLineEnds ends) const { return ends == TLineEnds::Any ? Cr + Lf - CrLf : Cr; }
};

template <typename Char> TLineEndCounts CountLineEnds(TView<Char> text, size_t begin, size_t end) {
  TLineEndCounts counts;
  TBreakFinder<Char> breaks(text.substr(0, end), begin);
  for (size_t i = breaks.Next(begin); i < end; i = breaks.Next(i + 1)) {
    if (text[i] == Char('\r')) {
      ++counts.Cr;
    } else {
      ++counts.Lf;
      counts.CrLf += i > 0 && text[i - 1] == Char('\r');
    }
  }
  return counts;
}

// The line ends of a text, counted in parallel parts of equal size, and where lines start.
template <typename Char> class TLineIndex {
public:
  TLineIndex(TView<Char> text, size_t parts) : FText(text), FBounds(parts + 1) {
    for (size_t k = 0; k <= parts; ++k)
      FBounds[k] = text.size() * k / parts;
    std::vector<TLineEndCounts> counts(parts);
    ParallelFor(int(parts), [&](int k) {
      counts[size_t(k)] = CountLineEnds(text, FBounds[size_t(k)], FBounds[size_t(k) + 1]);
    });
    TLineEndCounts total;
    for (const TLineEndCounts& c : counts) {
      total.Cr += c.Cr;
      total.Lf += c.Lf;
      total.CrLf += c.CrLf;
    }
    // In a file of mostly CR LF line ends a bare LF is part of a field.
    FEnds = total.CrLf > total.Lf - total.CrLf ? TLineEnds::CrLfOrCr : TLineEnds::Any;
    FLineEndsBefore.resize(parts + 1);
    for (size_t k = 0; k < parts; ++k)
      FLineEndsBefore[k + 1] = FLineEndsBefore[k] + counts[k].LineEnds(FEnds);
  }

  TLineEnds Ends() const { return FEnds; }
  size_t Parts() const { return FBounds.size() - 1; }
  // Where part k of equal size starts.
  size_t Bound(size_t k) const { return FBounds[k]; }

  // Lines of the text; a line end at the very end opens no line.
  qsizetype Lines() const {
    const bool open = !FText.empty() && LineEndAt(FText.size() - 1) == 0;
    return qsizetype(FLineEndsBefore.back() + (open ? 1 : 0));
  }

  // The start of the line after the first line end from pos on; the text's end when none follows.
  TReaderState LineStartAfter(size_t pos) const {
    pos = SkipSplitLineEnd(pos);
    while (pos < FText.size() && LineEndLength(FText, pos, FEnds) == 0)
      ++pos;
    if (pos < FText.size())
      pos += LineEndLength(FText, pos, FEnds);
    return {pos, LineNumberAt(pos), true};
  }

  // The start of line number `line` (from 0, less than Lines()).
  TReaderState LineStart(qsizetype line) const {
    // The last part that starts before the line does.
    const size_t k =
        size_t(std::lower_bound(FLineEndsBefore.begin(), FLineEndsBefore.end() - 1, size_t(line)) -
               FLineEndsBefore.begin()) -
        (line > 0 ? 1 : 0);
    size_t pos = SkipSplitLineEnd(FBounds[k]);
    for (size_t ends = FLineEndsBefore[k]; ends < size_t(line) && pos < FText.size(); ++ends) {
      while (pos < FText.size() && LineEndLength(FText, pos, FEnds) == 0)
        ++pos;
      if (pos < FText.size())
        pos += LineEndLength(FText, pos, FEnds);
    }
    return {pos, line, true};
  }

  // The start of the line that holds pos.
  TReaderState LineOf(size_t pos) const {
    while (pos > 0 && LineEndAt(pos - 1) == 0)
      --pos;
    return {pos, LineNumberAt(pos), true};
  }

private:
  // At the LF of a CR LF that a part's start splits, the line end began in the part before.
  size_t SkipSplitLineEnd(size_t pos) const {
    const bool split = FEnds == TLineEnds::Any && pos > 0 && pos < FText.size() &&
                       FText[pos] == Char('\n') && FText[pos - 1] == Char('\r');
    return split ? pos + 1 : pos;
  }
  // The length of the line end that ends at i (inclusive), 0 when none does.
  size_t LineEndAt(size_t i) const {
    if (FText[i] == Char('\r'))
      return i + 1 < FText.size() && FText[i + 1] == Char('\n') ? 0 : 1;
    if (FText[i] != Char('\n'))
      return 0;
    if (i > 0 && FText[i - 1] == Char('\r'))
      return 2;
    return FEnds == TLineEnds::Any ? 1 : 0;
  }
  // The line ends before pos.
  qsizetype LineNumberAt(size_t pos) const {
    const size_t k =
        size_t(std::upper_bound(FBounds.begin(), FBounds.end() - 1, pos) - FBounds.begin()) - 1;
    return qsizetype(FLineEndsBefore[k] + CountLineEnds(FText, FBounds[k], pos).LineEnds(FEnds));
  }

  TView<Char> FText;
  TLineEnds FEnds = TLineEnds::Any;
  std::vector<size_t> FBounds;
  std::vector<size_t> FLineEndsBefore;
};

// Detection over the records that start in the window of lines, each candidate splitting the
// text as the load would split it with that delimiter.
template <typename Char>
TCsvDelimiter DetectInWindow(TView<Char> text, const TLineIndex<Char>& index, Char quote) {
  const qsizetype last = index.Lines() - 1;
  const qsizetype hi = std::min(last, last / 3 + DetectionLines - 1);
  const qsizetype lo = std::max<qsizetype>(0, hi - (DetectionLines - 1));
  // Up to the line of the first quote every line is a record of its own, so the candidates
  // start reading there or at the window, whichever comes first.
  TReaderState start = index.LineStart(lo);
  if (const size_t firstQuote = text.substr(0, start.Pos).find(quote); firstQuote != text.npos)
    start = index.LineOf(firstQuote);
  TFieldCounts counts;
  ParallelFor(int(Candidates.size()), [&](int c) {
    TRecordReader<Char> records(text, Char(Candidates[size_t(c)].Delimiter), quote, index.Ends(),
                                start);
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

// Collects rows in UTF-16 and appends them to columns a batch at a time; the first row gives the
// columns' titles.
class TRowBatch {
public:
  explicit TRowBatch(std::vector<TStringColumn>& columns) : FColumns(columns) {}

  template <typename Char> void Add(const TRecordParser<Char>& parser) {
    size_t units = 0; // UTF-8 never needs more UTF-16 units than bytes
    for (size_t i = 0; i < FColumns.size(); ++i)
      units += parser.Field(i).size();
    Reserve(FSize + units);
    for (size_t i = 0; i < FColumns.size(); ++i) {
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
    if (FCells.size() >= BatchCells)
      Flush();
  }

  // Appends the rows collected to the columns.
  void Flush() {
    FViews.clear();
    for (const TCell& cell : FCells)
      FViews.emplace_back(FText.get() + cell.Offset, qsizetype(cell.Length));
    std::span<const QStringView> cells(FViews);
    const size_t width = FColumns.size();
    if (!FTitled && !cells.empty()) {
      for (size_t c = 0; c < width; ++c)
        FColumns[c].SetTitle(cells[c].toString());
      cells = cells.subspan(width);
      FTitled = true;
    }
    const qsizetype rows = qsizetype(cells.size() / width);
    if (rows > 0)
      for (size_t c = 0; c < width; ++c)
        FColumns[c].Append(cells.data() + c, rows, qsizetype(width));
    FSize = 0;
    FCells.clear();
  }

private:
  static constexpr size_t BatchCells = 1 << 14;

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

  std::vector<TStringColumn>& FColumns;
  bool FTitled = false;
  std::unique_ptr<char16_t[]> FText;
  size_t FSize = 0;
  size_t FCapacity = 0;
  std::vector<TCell> FCells;
  std::vector<QStringView> FViews;
};

// The records of one part of the text, read into columns of their own: the first row kept is in
// the titles.
struct TChunk {
  size_t End = 0;         // the part holds the records that start before End
  TReaderState From;      // where its reading starts (at a line start)
  size_t FirstStart = 0;  // where its first record starts; the text's end when none does
  TReaderState NextState; // where the reading stood before the first record of the next part
  size_t NextStart = 0;   // where that record starts; the text's end when none does
  std::vector<TStringColumn> Columns;
  qsizetype Rows = 0;
  qsizetype DroppedLines = 0;
  qsizetype FirstDroppedLine = 0;
};

template <typename Char> class TChunkedRead {
public:
  TChunkedRead(TView<Char> text, Char delimiter, Char quote, TLineEnds ends, int columns)
      : FText(text), FDelimiter(delimiter), FQuote(quote), FEnds(ends), FColumns(columns) {}

  void Read(TChunk& chunk) const {
    chunk.Columns.assign(size_t(FColumns), TStringColumn());
    chunk.Rows = chunk.DroppedLines = chunk.FirstDroppedLine = 0;
    TRecordReader<Char> records(FText, FDelimiter, FQuote, FEnds, chunk.From);
    TRowBatch rows(chunk.Columns);
    chunk.FirstStart = FText.size();
    for (bool first = true;; first = false) {
      const TReaderState before = records.State();
      const bool found = records.Next();
      const size_t start = found ? records.Record().Start() : FText.size();
      if (first)
        chunk.FirstStart = start;
      if (!found || start >= chunk.End) {
        chunk.NextState = before;
        chunk.NextStart = start;
        break;
      }
      const TRecordParser<Char>& record = records.Record();
      size_t count = record.FieldCount();
      if (count == size_t(FColumns) + 1 && record.FieldIsEmpty(count - 1))
        --count; // a trailing delimiter
      if (count != size_t(FColumns)) {
        if (chunk.DroppedLines++ == 0)
          chunk.FirstDroppedLine = records.RecordLine() + 1;
        continue;
      }
      rows.Add(record);
      ++chunk.Rows;
    }
    rows.Flush();
    // Parts are held until they are merged: none keeps room to grow.
    for (TStringColumn& column : chunk.Columns)
      column.Squeeze();
  }

private:
  TView<Char> FText;
  Char FDelimiter;
  Char FQuote;
  TLineEnds FEnds;
  int FColumns;
};

// The parts of the text: eight for each thread, none shorter than partSize.
size_t ChunkCount(size_t size, size_t partSize) {
  const size_t threads = size_t(std::max(1, QThreadPool::globalInstance()->maxThreadCount()));
  return std::clamp<size_t>(size / partSize, 1, 8 * threads);
}

// Reads the parts on the threads of the pool and merges them into columns, each column taking
// the parts in order, so that the ids are those of one reading of the whole text. A thread takes
// whatever is due first: checking the next part against the part before (a part whose start
// turns out to be inside a record of the one before is read again from where that one ended),
// merging a checked part into a column no other thread is merging into, or reading a part. At
// most a part for each thread and two more are held between their read and their last merge.
template <typename Char> class TPartPipeline {
public:
  using TRelease = std::function<void(size_t)>;

  TPartPipeline(const TChunkedRead<Char>& reader, std::vector<TChunk>& chunks, int columns,
                const TRelease& releaseBefore)
      : FReader(reader), FChunks(chunks), FReleaseBefore(releaseBefore),
        FRead(chunks.size(), false), FColumns(size_t(columns)),
        FMerged(size_t(columns), 0), FMerging(size_t(columns), false),
        FStarted(size_t(columns), 0) {}

  // Reads every part; the stats are those of the rows and dropped lines. Raises the first failure
  // of a thread once every thread has stopped.
  TStringTable Run(TCsvReadStats& stats) {
    const int threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    FHeld = size_t(threads) + 2;
    FStats = &stats;
    ParallelFor(threads, [this](int) { Work(); });
    if (FFailure)
      std::rethrow_exception(FFailure);
    return TStringTable(std::move(FColumns));
  }

private:
  enum class TKind : uint8_t { None, Check, Merge, Read };
  struct TTask {
    TKind Kind = TKind::None;
    size_t Part = 0;
    size_t Column = 0;
  };

  void Work() {
    std::unique_lock lock(FLock);
    while (!FFailure && FColumnsDone < FColumns.size()) {
      const TTask task = NextTask();
      if (task.Kind == TKind::None) {
        FChanged.wait(lock);
        continue;
      }
      lock.unlock();
      std::exception_ptr failure;
      try {
        Do(task);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      if (failure && !FFailure)
        FFailure = failure;
      Done(task);
      FChanged.notify_all();
    }
  }

  // The task due first, marked as taken; None when every task left waits for another.
  TTask NextTask() {
    const size_t parts = FChunks.size();
    if (!FChecking && FChecked < parts && FRead[FChecked]) {
      FChecking = true;
      return {TKind::Check, FChecked};
    }
    size_t merged = parts;
    for (size_t c = 0; c < FColumns.size(); ++c) {
      merged = std::min(merged, FMerged[c]);
      if (!FMerging[c] && FMerged[c] < FChecked) {
        FMerging[c] = true;
        return {TKind::Merge, FMerged[c], c};
      }
    }
    if (FNextRead < parts && FNextRead < merged + FHeld)
      return {TKind::Read, FNextRead++};
    return {};
  }

  void Do(const TTask& task) {
    TChunk& chunk = FChunks[task.Part];
    switch (task.Kind) {
    case TKind::Read:
      FReader.Read(chunk);
      break;
    case TKind::Check:
      Check(task.Part);
      break;
    case TKind::Merge: {
      TStringColumn& column = FColumns[task.Column];
      TStringColumn part = std::move(chunk.Columns[task.Column]);
      if (chunk.Rows == 0)
        break;
      if (FStarted[task.Column])
        column.AppendColumn(part);
      else
        column = std::move(part);
      FStarted[task.Column] = 1;
      break;
    }
    case TKind::None:
      break;
    }
  }

  void Done(const TTask& task) {
    switch (task.Kind) {
    case TKind::Read:
      FRead[task.Part] = true;
      break;
    case TKind::Check:
      FChecking = false;
      ++FChecked;
      break;
    case TKind::Merge:
      FMerging[task.Column] = false;
      if (++FMerged[task.Column] == FChunks.size())
        ++FColumnsDone;
      break;
    case TKind::None:
      break;
    }
  }

  void Check(size_t k) {
    TChunk& chunk = FChunks[k];
    if (k > 0) {
      const TChunk& before = FChunks[k - 1];
      if (before.NextStart != chunk.FirstStart || !before.NextState.SpanLines) {
        chunk.From = before.NextState;
        FReader.Read(chunk);
      }
    }
    FStats->Rows += chunk.Rows;
    if (chunk.DroppedLines > 0 && FStats->DroppedLines == 0)
      FStats->FirstDroppedLine = chunk.FirstDroppedLine;
    FStats->DroppedLines += chunk.DroppedLines;
    // The parts hold their own texts: what the parts after this one do not read is given back,
    // and the whole text once the last part is checked.
    FReleaseBefore(k + 1 == FChunks.size() ? TView<Char>::npos
                                           : std::min(chunk.NextState.Pos, chunk.End));
  }

  const TChunkedRead<Char>& FReader;
  std::vector<TChunk>& FChunks;
  const TRelease& FReleaseBefore;
  TCsvReadStats* FStats = nullptr;
  size_t FHeld = 1;

  std::mutex FLock;
  std::condition_variable FChanged;
  std::exception_ptr FFailure;
  // Parts read, the first of them not yet checked, whether it is being checked, and the next
  // part to read.
  std::vector<bool> FRead;
  size_t FChecked = 0;
  bool FChecking = false;
  size_t FNextRead = 0;
  // The columns of the table, the parts merged into each, whether one is being merged, whether
  // a part with rows has started it, and the columns that took every part.
  std::vector<TStringColumn> FColumns;
  std::vector<size_t> FMerged;
  std::vector<bool> FMerging;
  // Bytes, not bits: each is written by the merge of its own column, outside the lock.
  std::vector<uint8_t> FStarted;
  size_t FColumnsDone = 0;
};

// releaseBefore(pos) gives back the text before pos, which is not read again; with npos, the whole
// text.
template <typename Char>
TCsvReadStats ReadRecords(TView<Char> text, QChar delimiter, QChar quote, size_t partSize,
                          const std::function<void(size_t)>& releaseBefore, TStringTable& table) {
  TCsvReadStats stats;
  const Char quoteUnit = Char(quote.unicode());

  const TLineIndex<Char> index(text, ChunkCount(text.size(), partSize));
  const TLineEnds ends = index.Ends();
  stats.Lines = index.Lines();
  int columns = 0;
  if (delimiter == TCsvReader::AutoDelimiter) {
    if (stats.Lines < 3)
      return stats;
    const TCsvDelimiter detected = DetectInWindow(text, index, quoteUnit);
    delimiter = detected.Delimiter;
    columns = detected.Columns;
  }
  stats.Delimiter = delimiter;
  const Char delimiterUnit = Char(delimiter.unicode());
  if (columns == 0) {
    TRecordReader<Char> first(text, delimiterUnit, quoteUnit, ends);
    if (!first.Next())
      return stats;
    columns = int(first.Record().FieldCount());
  }
  stats.Columns = columns;

  // Each part starts after the first line end from its nominal start on, and is read as if a
  // record started there.
  const size_t parts = index.Parts();
  std::vector<TChunk> chunks(parts);
  for (size_t k = 1; k < parts; ++k) {
    chunks[k].From = index.LineStartAfter(std::max(index.Bound(k), chunks[k - 1].From.Pos));
    chunks[k - 1].End = chunks[k].From.Pos;
  }
  chunks.back().End = text.size();
  const TChunkedRead<Char> reader(text, delimiterUnit, quoteUnit, ends, columns);
  TStringTable read = TPartPipeline<Char>(reader, chunks, columns, releaseBefore).Run(stats);
  table.AppendTables({&read, 1});
  return stats;
}

} // namespace

TCsvReadStats TCsvReader::Read(TFileText text, TStringTable& table) const {
  const auto releaseBefore = [&text](size_t before) {
    if (before == std::string_view::npos)
      text = TFileText();
    else
      text.ReleaseBefore(before);
  };
  const QString encoding = text.EncodingName();
  TCsvReadStats stats =
      text.IsUtf8()
          ? ReadRecords(text.Utf8(), FDelimiter, FQuoteChar, FPartSize, releaseBefore, table)
          : ReadRecords(text.Utf16(), FDelimiter, FQuoteChar, FPartSize, releaseBefore, table);
  stats.Encoding = encoding;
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
