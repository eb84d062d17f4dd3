#include "FinanceDataLoader.h"

#include "DocCSV.h"
#include "FloatText.h"
#include "KDXKdxFile.h"
#include "ParallelFor.h"
#include "SegmentStore.h"
#include "ovClock.h"
#include "ovConstants.h"
#include "ovDataSourceTypes.h"
#include "ovDateUtils.h"
#include "ovDbgReports.h"
#include "ovFunctions.h"
#include "ovNoValue.h"

#include <QHash>
#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <span>

namespace {

const QString InitializationContext =
    QStringLiteral("TFinanceDataLoader.LoadFromArray: Initialization");
const QString FinalizationError =
    QStringLiteral("ERROR: [TFinanceDataLoader.LoadFromArray] - finalization");

// The decimal separator may switch this many times net in one direction during a load.
constexpr int MaxSeparatorSwitches = 20;
// The largest amount of a fixed-point currency value.
constexpr double CurrencyLimit = 922337203685477.5807;

// Puts the engine's decimal separator back when the load ends, however it ends.
class TDecimalSeparatorGuard {
public:
  explicit TDecimalSeparatorGuard(FormatSettings& ASettings)
      : FSettings(ASettings), FSaved(ASettings.DecimalSeparator) {}
  ~TDecimalSeparatorGuard() { FSettings.DecimalSeparator = FSaved; }
  TDecimalSeparatorGuard(const TDecimalSeparatorGuard&) = delete;
  TDecimalSeparatorGuard& operator=(const TDecimalSeparatorGuard&) = delete;

private:
  FormatSettings& FSettings;
  QChar FSaved;
};

// The engine is loading for the scope.
class TLoadingGuard {
public:
  explicit TLoadingGuard(TFinance& AKernel) : FKernel(AKernel) { FKernel.SetIsLoading(true); }
  ~TLoadingGuard() { FKernel.SetIsLoading(false); }
  TLoadingGuard(const TLoadingGuard&) = delete;
  TLoadingGuard& operator=(const TLoadingGuard&) = delete;

private:
  TFinance& FKernel;
};

// A text read as a number once: under which decimal separators it reads, and its value (the
// same under each of them).
struct TParsedNumber {
  enum : uint8_t { ByDot = 1, ByComma = 2, ByOwn = 4 };
  uint8_t Separators = 0;
  double Value = 0;
};

// The forgiving number rule of a load: a text that does not read with the engine's decimal
// separator is read with the other one of "," and "."; on success the engine keeps that one.
// After MaxSeparatorSwitches net switches in one direction no more switching is tried.
class TNumberReader {
public:
  explicit TNumberReader(FormatSettings& ASettings)
      : FSettings(ASettings), FOwn(ASettings.DecimalSeparator) {}

  // An empty text reads as 0 unless AEmptyFails.
  TParsedNumber Parse(QStringView AText, bool AEmptyFails = false) const {
    TParsedNumber result;
    if (AText.trimmed().isEmpty()) {
      if (!AEmptyFails)
        result.Separators = TParsedNumber::ByDot | TParsedNumber::ByComma | TParsedNumber::ByOwn;
      return result;
    }
    const auto read = [&](QChar ASeparator, uint8_t ABit) {
      if (const std::optional<double> value = TryTextToFloat(AText, ASeparator)) {
        result.Separators |= ABit;
        result.Value = *value;
      }
    };
    read(u'.', TParsedNumber::ByDot);
    read(u',', TParsedNumber::ByComma);
    if (FOwn != u'.' && FOwn != u',')
      read(FOwn, TParsedNumber::ByOwn);
    return result;
  }

  // Applies the rule to a parsed text: True and its value, or False and 0.
  // Whether the parsed text reads with the separator in force: Take then gives its value and
  // changes nothing.
  bool Reads(const TParsedNumber& AParsed) const {
    return (AParsed.Separators & Bit(FSettings.DecimalSeparator)) != 0;
  }

  bool Take(const TParsedNumber& AParsed, double& AValue) {
    AValue = 0;
    if (Reads(AParsed)) {
      AValue = AParsed.Value;
      return true;
    }
    const QChar current = FSettings.DecimalSeparator;
    if (std::abs(FSwitches) >= MaxSeparatorSwitches)
      return false;
    const QChar other = current == u'.' ? u',' : u'.';
    if (!(AParsed.Separators & Bit(other)))
      return false;
    FSettings.DecimalSeparator = other;
    FSwitches += other == u'.' ? 1 : -1;
    AValue = AParsed.Value;
    return true;
  }

  // TryStrToNumberCell: an empty text gives 0 and True.
  bool ReadNumber(QStringView AText, double& AValue) { return Take(Parse(AText), AValue); }

  // TryStrToMoneyCell: a currency reading (within the range of a fixed-point amount); an empty
  // text gives False.
  bool ReadMoney(QStringView AText, double& AValue) {
    TParsedNumber parsed = Parse(AText, true);
    if (std::fabs(parsed.Value) > CurrencyLimit)
      parsed.Separators = 0;
    return Take(parsed, AValue);
  }

  // Whether the reading of the text depends on the separator in force.
  static bool DependsOnSeparator(const TParsedNumber& AParsed) {
    const uint8_t all = TParsedNumber::ByDot | TParsedNumber::ByComma;
    return (AParsed.Separators & all) != 0 && (AParsed.Separators & all) != all;
  }

private:
  uint8_t Bit(QChar ASeparator) const {
    return ASeparator == u'.'   ? TParsedNumber::ByDot
           : ASeparator == u',' ? TParsedNumber::ByComma
           : ASeparator == FOwn ? TParsedNumber::ByOwn
                                : 0;
  }

  FormatSettings& FSettings;
  const QChar FOwn;
  int32_t FSwitches = 0;
};

// TryStrToDateCell: the engine's format, then ISO 8601 (not for amoCRM), then the short
// formats "yyyy.mm.dd" and "dd.mm.yyyy" with "-", "." and "/", then a month and year such as
// "03.2022" as the first of that month. A two-digit year is within 50 years of today (the
// date readers' rule); a year written with more digits stands as written, even below 100.
class TDateReader {
public:
  TDateReader(const FormatSettings& ASettings, bool AIsoAllowed)
      : FSettings(ASettings), FIsoAllowed(AIsoAllowed) {
    for (const QString& format : {QStringLiteral("yyyy.mm.dd"), QStringLiteral("dd.mm.yyyy")}) {
      for (const QChar separator : {u'-', u'.', u'/'}) {
        FormatSettings& settings = FFormats.emplace_back(ASettings);
        settings.ShortDateFormat = format;
        settings.DateSeparator = separator;
      }
    }
  }

  std::optional<TDateTime> Read(QStringView AText) const {
    const QStringView text = AText.trimmed();
    if (text.isEmpty())
      return std::nullopt;
    std::optional<TDateTime> date = TryStrToDateTime(text, FSettings);
    if (!date && FIsoAllowed)
      date = TryStrToDateTimeISO(text);
    if (date)
      return date;
    for (const FormatSettings& settings : FFormats) {
      if ((date = TryStrToDateTime(text, settings)))
        return date;
    }
    if (IsMonthYear(text))
      return TryStrToDate(QStringLiteral("01.") + text.toString(), FFormats[4]);
    return std::nullopt;
  }

  // Seven characters with "." third, such as 03.2022.
  static bool IsMonthYear(QStringView AText) { return AText.size() == 7 && AText[2] == u'.'; }

private:
  FormatSettings FSettings;
  std::vector<FormatSettings> FFormats;
  bool FIsoAllowed;
};

// A date not read, in the per-text date caches.
constexpr TDateTime NoDate = std::numeric_limits<double>::quiet_NaN();

bool IsFileDocument(const IDocument* ADocument) {
  if (!ADocument)
    return false;
  const QString name = ADocument->ClassName();
  return name == TDocCSV::Class().Name || name == QLatin1String("TDocExcel") ||
         name == QLatin1String("TDocHTML");
}

QString OneLine(QStringView AText) {
  QString result = AText.toString();
  result.replace(u'\r', u' ');
  result.replace(u'\n', u' ');
  return result;
}

double RoundToCents(double AValue) {
  return std::nearbyint(AValue * 100) / 100;
}

// Distinct texts read by one task.
constexpr TStringColumn::TId ValueSlice = 1 << 14;

// The rank of each value among the distinct values, from 0 for the smallest; equal values share
// a rank.
std::vector<uint32_t> RanksByValue(const std::vector<double>& AValues) {
  std::vector<uint32_t> byValue(AValues.size());
  for (std::size_t i = 0; i < byValue.size(); ++i)
    byValue[i] = uint32_t(i);
  std::sort(byValue.begin(), byValue.end(),
            [&](uint32_t a, uint32_t b) { return AValues[a] < AValues[b]; });
  std::vector<uint32_t> ranks(AValues.size());
  uint32_t rank = 0;
  for (std::size_t i = 0; i < byValue.size(); ++i) {
    if (i > 0 && AValues[byValue[i - 1]] < AValues[byValue[i]])
      ++rank;
    ranks[byValue[i]] = rank;
  }
  return ranks;
}

// The place of each item when the items are ordered by rank, ties in their order: a counting
// sort.
TRowList PlacesByRank(const std::vector<uint32_t>& ARanks) {
  const uint32_t rankCount =
      ARanks.empty() ? 0 : *std::max_element(ARanks.begin(), ARanks.end()) + 1;
  std::vector<int32_t> next(std::size_t(rankCount) + 1, 0);
  for (const uint32_t rank : ARanks)
    ++next[std::size_t(rank) + 1];
  for (std::size_t rank = 1; rank < next.size(); ++rank)
    next[rank] += next[rank - 1];
  TRowList places(ARanks.size());
  for (std::size_t i = 0; i < ARanks.size(); ++i)
    places[i] = next[ARanks[i]]++;
  return places;
}

// The rows of a table from row 1 up to the first one of kind Unsettled (or the end), in parallel
// slices: AResize(n) is told how many of them are kept, then ATake(row, k) is called for the
// k-th kept row. Returns the first row not taken.
template <typename TKindOf, typename TTake, typename TResize>
qsizetype TakeSettledRows(qsizetype ARowCount, const TKindOf& AKindOf, const TTake& ATake,
                          const TResize& AResize) {
  using TKind = decltype(AKindOf(qsizetype(1)));
  const std::size_t rows = ARowCount > 1 ? std::size_t(ARowCount - 1) : 0;
  const std::size_t slices = (rows + RowsPerTask - 1) / RowsPerTask;
  const auto sliceBegin = [](std::size_t ASlice) { return qsizetype(1 + ASlice * RowsPerTask); };
  // By slice: the rows kept before its first unsettled row, and that row (or its end).
  std::vector<std::size_t> keptIn(slices + 1, 0);
  std::vector<qsizetype> endOf(slices, 0);
  ParallelFor(int(slices), [&](int ASlice) {
    const qsizetype end = std::min(ARowCount, sliceBegin(std::size_t(ASlice) + 1));
    std::size_t keptRows = 0;
    qsizetype row = sliceBegin(std::size_t(ASlice));
    for (; row < end; ++row) {
      const TKind kind = AKindOf(row);
      if (kind == TKind::Unsettled)
        break;
      keptRows += kind == TKind::Kept;
    }
    keptIn[std::size_t(ASlice) + 1] = keptRows;
    endOf[std::size_t(ASlice)] = row;
  });
  std::size_t takenSlices = 0;
  qsizetype settledEnd = std::max<qsizetype>(ARowCount, 1);
  while (takenSlices < slices) {
    const qsizetype sliceEnd = std::min(ARowCount, sliceBegin(takenSlices + 1));
    ++takenSlices;
    if (endOf[takenSlices - 1] < sliceEnd) {
      settledEnd = endOf[takenSlices - 1];
      break;
    }
  }
  for (std::size_t slice = 1; slice <= takenSlices; ++slice)
    keptIn[slice] += keptIn[slice - 1];
  AResize(keptIn[takenSlices]);
  ParallelFor(int(takenSlices), [&](int ASlice) {
    std::size_t next = keptIn[std::size_t(ASlice)];
    for (qsizetype row = sliceBegin(std::size_t(ASlice)); row < endOf[std::size_t(ASlice)]; ++row) {
      if (AKindOf(row) == TKind::Kept)
        ATake(row, next++);
    }
  });
  return settledEnd;
}

// One column's part of the row pass.
struct TColumnPass {
  TParameter* Parameter = nullptr;
  const TStringColumn* Column = nullptr;
  std::optional<TStringColumn::TId> Mark;
  bool Numerical = false;
  bool Dates = false;
  bool Texts = false;
  std::vector<TParsedNumber> Numbers;
  std::vector<TDateTime> DateById;

  bool IsMark(TStringColumn::TId AId) const { return Mark && *Mark == AId; }
};

bool IsAscii(QStringView AText) {
  return std::all_of(AText.begin(), AText.end(),
                     [](QChar AChar) { return AChar.unicode() < 0x80; });
}

// An ASCII character lower-cased, as QString::toLower does.
char16_t AsciiLower(char16_t AChar) {
  return AChar >= u'A' && AChar <= u'Z' ? char16_t(AChar + (u'a' - u'A')) : AChar;
}

// Numbers the values of a column by their lower-cased forms, from 0 in the order first met:
// values of the same lower-cased form get the same number. The forms of all values are hashed
// up front in parallel slices; a form is kept as the id of the first value that has it, and
// both values are lowered again only when their hashes match.
class TLowerCaseNumbers {
public:
  // AMost: the most distinct forms that will be numbered.
  TLowerCaseNumbers(const TStringColumn& AValues, std::size_t AMost)
      : FValues(AValues), FHashById(AValues.DistinctCount()),
        FSlots(std::bit_ceil(2 * AMost + 16), Free) {
    ParallelForSlices(FHashById.size(), ValueSlice, [&](std::size_t ABegin, std::size_t AEnd) {
      std::vector<char16_t> form;
      for (std::size_t id = ABegin; id < AEnd; ++id)
        FHashById[id] = uint32_t(qHash(Lowered(FValues.Value(TStringColumn::TId(id)), form)));
    });
  }

  // The number of the value's lower-cased form, and whether the form is new.
  std::pair<int32_t, bool> Number(TStringColumn::TId AId) {
    const uint32_t hash = FHashById[AId];
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const int32_t number = FSlots[slot];
      if (number == Free) {
        FSlots[slot] = int32_t(FFirst.size());
        FFirst.push_back(AId);
        FHashes.push_back(hash);
        return {FSlots[slot], true};
      }
      if (FHashes[std::size_t(number)] == hash &&
          Lowered(FValues.Value(FFirst[std::size_t(number)]), FOther) ==
              Lowered(FValues.Value(AId), FForm))
        return {number, false};
    }
  }

private:
  static constexpr int32_t Free = -1;

  // The lower-cased form of the text, written to the buffer.
  static QStringView Lowered(QStringView AText, std::vector<char16_t>& ABuffer) {
    ABuffer.clear();
    if (IsAscii(AText)) {
      for (const QChar c : AText)
        ABuffer.push_back(AsciiLower(c.unicode()));
    } else {
      const QString lowered = AText.toString().toLower();
      ABuffer.assign(lowered.utf16(), lowered.utf16() + lowered.size());
    }
    return QStringView(ABuffer.data(), qsizetype(ABuffer.size()));
  }

  const TStringColumn& FValues;
  std::vector<char16_t> FForm;
  std::vector<char16_t> FOther;
  // The hash of each value's form, by id.
  std::vector<uint32_t> FHashById;
  // By number: the first value of the form, and the hash of the form.
  std::vector<TStringColumn::TId> FFirst;
  std::vector<uint32_t> FHashes;
  // Open addressing with linear probing: form numbers, or Free.
  std::vector<int32_t> FSlots;
};

// The order of texts by name ignoring case, ties in their order: ASCII texts compared here, the
// others by Qt. Contiguous slices are sorted in parallel and merged pairwise, which keeps ties
// in order as one stable sort does.
class TCaseInsensitiveOrder {
public:
  // ATexts(i): the i-th of ACount texts.
  template <typename TTexts>
  static std::vector<int32_t> Of(std::size_t ACount, const TTexts& ATexts) {
    std::vector<uint64_t> keys(ACount);
    ParallelForSlices(ACount, SortSlice, [&](std::size_t ABegin, std::size_t AEnd) {
      for (std::size_t i = ABegin; i < AEnd; ++i)
        keys[i] = KeyOf(ATexts(i));
    });
    const auto before = [&](int32_t a, int32_t b) {
      const uint64_t leftKey = keys[std::size_t(a)];
      const uint64_t rightKey = keys[std::size_t(b)];
      if (leftKey != rightKey && !((leftKey | rightKey) & NotAscii))
        return leftKey < rightKey;
      const QStringView left = ATexts(std::size_t(a));
      const QStringView right = ATexts(std::size_t(b));
      if ((leftKey | rightKey) & NotAscii)
        return left.compare(right, Qt::CaseInsensitive) < 0;
      // Equal keys: the first characters of the shorter text, up to the key's, match.
      const qsizetype common = std::min(left.size(), right.size());
      for (qsizetype i = std::min<qsizetype>(common, KeyChars); i < common; ++i) {
        const char16_t l = AsciiLower(left[i].unicode());
        const char16_t r = AsciiLower(right[i].unicode());
        if (l != r)
          return l < r;
      }
      return left.size() < right.size();
    };
    std::vector<int32_t> order(ACount);
    for (std::size_t i = 0; i < ACount; ++i)
      order[i] = int32_t(i);
    ParallelForSlices(ACount, SortSlice, [&](std::size_t ABegin, std::size_t AEnd) {
      std::stable_sort(order.begin() + std::ptrdiff_t(ABegin), order.begin() + std::ptrdiff_t(AEnd),
                       before);
    });
    for (std::size_t width = SortSlice; width < ACount; width *= 2) {
      const std::size_t pairs = (ACount + 2 * width - 1) / (2 * width);
      ParallelFor(int(pairs), [&](int APair) {
        const std::size_t begin = std::size_t(APair) * 2 * width;
        const std::size_t middle = std::min(ACount, begin + width);
        const std::size_t end = std::min(ACount, middle + width);
        std::inplace_merge(order.begin() + std::ptrdiff_t(begin),
                           order.begin() + std::ptrdiff_t(middle),
                           order.begin() + std::ptrdiff_t(end), before);
      });
    }
    return order;
  }

private:
  static constexpr std::size_t SortSlice = std::size_t(1) << 16;
  // An ASCII text's first KeyChars characters lowered, 7 bits each, the first highest, shorter
  // texts padded with zeros: keys ordered as the texts are where they differ. Other texts get
  // NotAscii.
  static constexpr int KeyChars = 9;
  static constexpr uint64_t NotAscii = uint64_t(1) << 63;

  static uint64_t KeyOf(QStringView AText) {
    if (!IsAscii(AText))
      return NotAscii;
    uint64_t key = 0;
    for (qsizetype i = 0; i < KeyChars; ++i)
      key = key << 7 | (i < AText.size() ? AsciiLower(AText[i].unicode()) : 0u);
    return key;
  }
};

// Rows grouped by segment, each segment's in the order of the row objects: the counts, then the
// rows. ASegmentOfPlace: the segment of each row object, in the order first met, or ANone;
// APlaceOfSegment: each segment's place in the store.
template <typename TNumber>
void GroupRows(const std::vector<TNumber>& ASegmentOfPlace, TNumber ANone,
               const std::vector<int32_t>& APlaceOfSegment, std::vector<uint32_t>& AOffsets,
               TRowList& ARows) {
  AOffsets.assign(APlaceOfSegment.size() + 1, 0);
  for (const TNumber segment : ASegmentOfPlace) {
    if (segment != ANone)
      ++AOffsets[std::size_t(APlaceOfSegment[segment]) + 1];
  }
  for (std::size_t i = 1; i < AOffsets.size(); ++i)
    AOffsets[i] += AOffsets[i - 1];
  ARows.resize(AOffsets.back());
  // Each segment's start serves as its next free place, and after the fill holds the next
  // segment's start: shifted back by one, they are the starts again.
  for (std::size_t i = 0; i < ASegmentOfPlace.size(); ++i) {
    if (const TNumber segment = ASegmentOfPlace[i]; segment != ANone)
      ARows[AOffsets[std::size_t(APlaceOfSegment[segment])]++] = int32_t(i);
  }
  if (AOffsets.size() > 1) {
    std::copy_backward(AOffsets.begin(), AOffsets.end() - 2, AOffsets.end() - 1);
    AOffsets.front() = 0;
  }
}

// The segments of a text column, in a segment store: texts equal ignoring case share a
// segment, which takes the text first met in the rows; segments are ordered by name ignoring
// case, ties in the order first met; each segment's rows are in time order. The segment of the
// last row in the table's order is the column's last segment. AKept: the table rows kept, in
// the table's order; APlaces: the place of each among the row objects. The cells are read in
// the table's order; the segment of each row object is noted in as few bytes as the column's
// distinct texts need.
template <typename TNumber>
void BuildSegmentsNumbered(const TColumnPass& APass, const TRowList& AKept,
                           const TRowList& APlaces) {
  TParameter& column = *APass.Parameter;
  const TStringColumn& cells = *APass.Column;
  constexpr TNumber None = std::numeric_limits<TNumber>::max();
  std::vector<TNumber> segmentOfPlace(AKept.size(), None);
  TNumber last = None;
  // Each list lives only as long as it is needed: a column of a million distinct texts makes
  // several of a million entries.
  std::vector<TStringColumn::TId> names; // by segment, in the order first met
  {
    std::vector<TNumber> segmentOfId(cells.DistinctCount(), None);
    TLowerCaseNumbers byName(cells, cells.DistinctCount());
    for (std::size_t k = 0; k < AKept.size(); ++k) {
      const TStringColumn::TId id = cells.Id(AKept[k]);
      if (APass.IsMark(id))
        continue;
      TNumber& segment = segmentOfId[id];
      if (segment == None) {
        const auto [number, added] = byName.Number(id);
        if (added)
          names.push_back(id);
        segment = TNumber(number);
      }
      segmentOfPlace[std::size_t(APlaces[k])] = segment;
      last = segment;
    }
  }

  std::vector<int32_t> byText = TCaseInsensitiveOrder::Of(
      names.size(), [&](std::size_t AIndex) { return cells.Value(names[AIndex]); });
  // Segment numbers in the order first met to their places in the store.
  std::vector<TStringColumn::TId> sortedNames(names.size());
  for (std::size_t i = 0; i < byText.size(); ++i)
    sortedNames[i] = names[std::size_t(byText[i])];
  std::vector<TStringColumn::TId>().swap(names);
  std::vector<uint32_t> offsets;
  TRowList rows;
  int32_t lastPlace = -1;
  {
    std::vector<int32_t> place(byText.size());
    for (std::size_t i = 0; i < byText.size(); ++i)
      place[std::size_t(byText[i])] = int32_t(i);
    std::vector<int32_t>().swap(byText);
    if (last != None)
      lastPlace = place[last];
    GroupRows(segmentOfPlace, None, place, offsets, rows);
  }
  std::vector<TNumber>().swap(segmentOfPlace);
  column.SetSegmentStore(std::make_unique<TSegmentStore>(
      column.Fin().InitialData().SharedColumn(column.IndexInDataSet()), std::move(sortedNames),
      std::move(offsets), std::move(rows)));
  if (lastPlace >= 0)
    column.SetLastCluster(column.ClusterInitial(lastPlace));
}

void BuildSegments(const TColumnPass& APass, const TRowList& AKept, const TRowList& APlaces) {
  // One number is kept for rows without a segment.
  const TStringColumn::TId distinct = APass.Column->DistinctCount();
  if (distinct < std::numeric_limits<uint8_t>::max())
    BuildSegmentsNumbered<uint8_t>(APass, AKept, APlaces);
  else if (distinct < std::numeric_limits<uint16_t>::max())
    BuildSegmentsNumbered<uint16_t>(APass, AKept, APlaces);
  else
    BuildSegmentsNumbered<uint32_t>(APass, AKept, APlaces);
}

class TLoad {
public:
  TLoad(TFinance& AKernel, IDocument* ADocument, bool AShowSettings, IDataErrorQuestion& AQuestion,
        const std::function<void()>& AChoosePeriods)
      : FKernel(AKernel), FDocument(ADocument), FShowSettings(AShowSettings), FQuestion(AQuestion),
        FChoosePeriods(AChoosePeriods), FSeparatorGuard(AKernel.FormatSet()),
        FNumbers(AKernel.FormatSet()),
        FDates(AKernel.FormatSet(),
               !ADocument || ADocument->ClassName() != QLatin1String("TAmoCrmClient")) {
    if (FDocument && FDocument->GetColumnTypes().Count() > 0)
      FKinds = &FDocument->GetColumnTypes();
  }

  TFinStatus Run();

private:
  // First phase; false when the load ends with FStatus.
  bool Initialize();
  void MakeTitlesUnique();
  void CreateColumns();
  void ClassifyColumns();
  bool ClassifyColumnByKind(TParameter& AColumn);
  bool ApplyColumnSettings();
  bool ShowSettings();
  // Second phase; false when the load ends with FStatus.
  bool ReadRows();
  void RunEngineSteps();

  TFieldType KindOf(int AColumn) const {
    return FKinds && AColumn < FKinds->Count() ? (*FKinds)[AColumn] : TFieldType::ftUnknown;
  }
  bool HasKinds() const { return FKinds != nullptr; }
  QStringView Cell(qsizetype ARow, int AColumn) const {
    return FKernel.InitialData().Cell(ARow, AColumn);
  }
  void AddSummable(TParameter& AColumn) {
    AColumn.SetParameterType(TParameterType::ptNumerical);
    FKernel.ParametersSumPossible().push_back(&AColumn);
  }
  void AddDateCapable(TParameter& AColumn) {
    AColumn.NewDateTimes();
    FKernel.ParametersTimePossible().push_back(&AColumn);
  }

  TFinance& FKernel;
  IDocument* FDocument;
  const bool FShowSettings;
  IDataErrorQuestion& FQuestion;
  const std::function<void()>& FChoosePeriods;
  TDecimalSeparatorGuard FSeparatorGuard;
  TNumberReader FNumbers;
  TDateReader FDates;
  TOvFieldTypes* FKinds = nullptr;
  TFinStatus FStatus = TFinStatus::FinNone;
  bool FIgnoreAll = false;
  bool FSettingsShown = false;
  int FIgnored = 0;
  std::optional<TCursorSaver> FWaitCursor;
};

TFinStatus TLoad::Run() {
  if (auto* crm = dynamic_cast<ICrmDocument*>(FDocument))
    crm->SaveUserFields();
  const TLoadingGuard loading(FKernel);
  try {
    if (!Initialize())
      return FStatus;
  } catch (const std::exception& e) {
    if (TOvLog* log = TOvLog::Instance())
      log->ExceptionHandlerWarn(QStringLiteral("TFinanceDataLoader"), e, InitializationContext);
    return TFinStatus::FinNone;
  }
  try {
    const bool complete = ReadRows();
    FQuestion.RowsIgnored(FIgnored);
    if (!complete)
      return FStatus;
    RunEngineSteps();
  } catch (const std::exception& e) {
    const auto* exception = dynamic_cast<const Exception*>(&e);
    ShowError(FinalizationError + u' ' +
              (exception ? exception->Message() : QString::fromUtf8(e.what())));
    return FStatus;
  }
  if (FStatus == TFinStatus::FinNone)
    FStatus = TFinStatus::FinOk;
  return FStatus;
}

bool TLoad::Initialize() {
  FKernel.Clear(false);
  if (FShowSettings)
    FKernel.CreateStandardRatios();
  const TStringTable& data = FKernel.InitialData();
  if (data.RowCount() < 2)
    return false;
  FKernel.SetCols(data.ColumnCount());
  MakeTitlesUnique();
  if (FKernel.ParametersInitial().empty())
    CreateColumns();
  if (FShowSettings) {
    ClassifyColumns();
    const bool applied = ApplyColumnSettings();
    if ((!applied || FKernel.IsTemplate() || FKernel.IsTutorialForm()) && !ShowSettings()) {
      FStatus = TFinStatus::FinSettingsCancel;
      return false;
    }
  }
  if (FKernel.Parameters().empty())
    throw EFinanceDataLoader(QStringLiteral("Initialization"),
                             QStringLiteral("Parameters.Count = 0"));
  FWaitCursor.emplace();
  return true;
}

void TLoad::MakeTitlesUnique() {
  TStringTable& data = FKernel.InitialData();
  QHash<QString, int> seen; // lower-cased title, times seen
  for (int c = 0; c < data.ColumnCount(); ++c) {
    QString title = OneLine(data.Cell(0, c));
    int& count = seen[title.toLower()];
    if (++count > 1)
      title += QStringLiteral(" <%1>").arg(count);
    // A column the table shares with its document is copied only when its title changes.
    if (title != data.Cell(0, c))
      data.SetCell(0, c, title);
  }
}

void TLoad::CreateColumns() {
  TStringTable& data = FKernel.InitialData();
  for (int c = data.ColumnCount() - 1; c >= 0; --c) {
    const TStringColumn& column = data.Column(c);
    std::vector<TStringColumn::TId> broken;
    for (TStringColumn::TId id = 0; id < column.DistinctCount(); ++id) {
      const QStringView value = column.Value(id);
      if (value.contains(u'\r') || value.contains(u'\n'))
        broken.push_back(id);
    }
    if (broken.empty())
      continue;
    std::vector<qsizetype> rows;
    column.ForEachId([&](qsizetype row, TStringColumn::TId id) {
      if (std::find(broken.begin(), broken.end(), id) != broken.end())
        rows.push_back(row);
    });
    for (qsizetype row : rows)
      data.SetCell(row, c, OneLine(data.Cell(row, c)));
  }
  for (int c = 0; c < data.ColumnCount(); ++c) {
    auto parameter = std::make_unique<TParameter>(FKernel);
    parameter->SetName(data.CellText(0, c));
    parameter->SetIndexInDataSet(c);
    if (HasKinds()) {
      const TFieldType kind = KindOf(c);
      if (kind == TFieldType::ftStages || kind == TFieldType::ftFunnel)
        parameter->SetIsStages(true);
      parameter->SetFieldType(kind);
    }
    FKernel.AddParameterInitial(std::move(parameter));
  }
}

void TLoad::ClassifyColumns() {
  FKernel.ParametersSumPossible().clear();
  FKernel.ParametersTimePossible().clear();
  const TStringTable& data = FKernel.InitialData();
  const bool hasRow2 = data.RowCount() > 2;
  for (const std::unique_ptr<TParameter>& owned : FKernel.ParametersInitial()) {
    TParameter& column = *owned;
    const int c = column.IndexInDataSet();
    if (column.IsVirtual() || c < 0 || c >= data.ColumnCount())
      continue;
    const QStringView value = Cell(1, c);
    const TFieldType kind = KindOf(c);
    double number = 0;
    if (HasKinds() && (kind == TFieldType::ftInteger || kind == TFieldType::ftDouble)) {
      AddSummable(column);
    } else if (ClassifyColumnByKind(column)) {
    } else if (TDateReader::IsMonthYear(value) && FDates.Read(value)) {
      // Before the number rule, which would read 03.2022 as 3.2022.
      if (!FKernel.ParameterTime())
        FKernel.SetParameterTime(&column);
      AddDateCapable(column);
    } else if (FNumbers.ReadMoney(value, number)) {
      AddSummable(column);
    } else if (FDates.Read(value) && hasRow2 &&
               (FDates.Read(Cell(2, c)) || Cell(2, c) == MergedCellMark)) {
      AddDateCapable(column);
      column.SetParameterType(TParameterType::ptDate);
      if (!FKernel.ParameterTime()) {
        const int timeIndex = FKernel.TimeIndex();
        const auto& initial = FKernel.ParametersInitial();
        FKernel.SetParameterTime(timeIndex >= 0 && std::size_t(timeIndex) < initial.size()
                                     ? initial[std::size_t(timeIndex)].get()
                                     : &column);
      }
    }
  }
}

bool TLoad::ClassifyColumnByKind(TParameter& AColumn) {
  const TFieldType kind = KindOf(AColumn.IndexInDataSet());
  if (HasKinds() && DateFieldTypes.Contains(kind)) {
    AColumn.SetParameterType(TParameterType::ptDate);
    AColumn.SetFieldType(TFieldType::ftDatetime);
    AddDateCapable(AColumn);
    return true;
  }
  if (AColumn.Name() == GlobalStrings.PhoneNumber || AColumn.Name() == GlobalStrings.TelNumber) {
    AColumn.SetParameterType(TParameterType::ptString);
    return true;
  }
  if (HasKinds() && DurationFieldTypes.Contains(kind)) {
    AColumn.SetFieldType(kind);
    AddSummable(AColumn);
    return true;
  }
  if (AColumn.Name() == GlobalStrings.Duration) {
    AColumn.SetFieldType(TFieldType::ftDuration);
    AddSummable(AColumn);
    return true;
  }
  if (HasKinds() && IndexFieldTypes.Contains(kind)) {
    AColumn.SetParameterType(TParameterType::ptString);
    AColumn.SetFieldType(kind);
    return true;
  }
  return false;
}

bool TLoad::ApplyColumnSettings() {
  const std::shared_ptr<TKDXKdxFile> kdxFile = FKernel.KdxFile();
  if (!kdxFile || !kdxFile->IsFromFile)
    return false;
  const std::shared_ptr<TKDXKernel> kdx = kdxFile->Kernel();
  FKernel.SetURL(kdx->URL);
  FKernel.SetCurrencyString(kdx->FormatSettings()->CurrencyString);
  FKernel.UpdateTimeMoney();
  const TKDXColumnsList& settings = *kdxFile->ColumnsList();
  for (const std::unique_ptr<TParameter>& column : FKernel.ParametersInitial()) {
    const std::shared_ptr<TKDXCN> element = settings.ElementsByName(column->Name());
    if (!element)
      continue;
    if (element->Width != NoValueFloat)
      column->SetColWidth(element->Width);
    column->SetColVisible(element->Visible);
    column->LoadFromKDX();
  }
  std::vector<TParameter*>& analysed = FKernel.Parameters();
  for (const TKDXCN& element : settings.All()) {
    if (!element.Visible)
      continue;
    TParameter* column = FKernel.FindParameterFromAll(element.Name);
    if (column && std::find(analysed.begin(), analysed.end(), column) == analysed.end())
      analysed.push_back(column);
  }
  return true;
}

bool TLoad::ShowSettings() {
  FSettingsShown = true;
  const std::shared_ptr<TKDXKdxFile> kdxFile = FKernel.KdxFile();
  if (!kdxFile || !kdxFile->IsFromFile) {
    if (!FKernel.ParametersTimePossible().empty())
      FKernel.SetParameterTime(FKernel.ParametersTimePossible().front());
    const std::shared_ptr<TKDXKernel> kdx = FKernel.KDX();
    if (!FKernel.ParametersSumPossible().empty() &&
        !(kdx && kdx->Money == QLatin1String("DontUse")))
      FKernel.SetParameterMoney(FKernel.ParametersSumPossible().front());
  }
  if (const TFinance::TOnShowSettingsEvent& show = FKernel.OnShowSettings()) {
    if (!show(FKernel))
      return false;
  }
  if (TRatio* trend = FKernel.RatioCountTrend(); trend && FKernel.IsMoneyUsed())
    trend->Controls.Exclude(TRatioControl::rcFullPivot);
  return true;
}

bool TLoad::ReadRows() {
  TParameter* time = FKernel.ParameterTime();
  TParameter* money = FKernel.ParameterMoney();
  if (time) {
    time->SetParameterType(TParameterType::ptDate);
    if (!time->HasDateTimes())
      time->NewDateTimes();
  }
  const TStringTable& data = FKernel.InitialData();
  const qsizetype rowCount = data.RowCount();
  FKernel.SetRows(0);

  // Every text of a column is read once: numbers and dates by distinct value, in parallel.
  std::vector<TColumnPass> passes;
  for (const std::unique_ptr<TParameter>& column : FKernel.ParametersInitial()) {
    const int c = column->IndexInDataSet();
    if (column->IsVirtual() || c < 0 || c >= data.ColumnCount())
      continue;
    TColumnPass& pass = passes.emplace_back();
    pass.Parameter = column.get();
    pass.Column = &data.Column(c);
    pass.Mark = pass.Column->Find(MergedCellMark);
    pass.Numerical =
        column->ParameterType() == TParameterType::ptNumerical || column.get() == money;
    pass.Dates = column->HasDateTimes();
    pass.Texts = column->ParameterType() == TParameterType::ptString;
  }
  // In slices of distinct values: a column of amounts may have as many as rows.
  struct TReadSlice {
    TColumnPass* Pass;
    TStringColumn::TId Begin;
    TStringColumn::TId End;
  };
  std::vector<TReadSlice> readSlices;
  for (TColumnPass& pass : passes) {
    if (!pass.Numerical && !pass.Dates)
      continue;
    const TStringColumn::TId distinct = pass.Column->DistinctCount();
    if (pass.Numerical)
      pass.Numbers.resize(distinct);
    if (pass.Dates)
      pass.DateById.resize(distinct);
    for (TStringColumn::TId begin = 0; begin < distinct; begin += ValueSlice)
      readSlices.push_back(
          {&pass, begin, std::min<TStringColumn::TId>(distinct, begin + ValueSlice)});
  }
  ParallelFor(int(readSlices.size()), [&](int AIndex) {
    const auto [pass, begin, end] = readSlices[std::size_t(AIndex)];
    for (TStringColumn::TId id = begin; id < end; ++id) {
      if (pass->Numerical)
        pass->Numbers[id] = FNumbers.Parse(pass->Column->Value(id));
      if (pass->Dates)
        pass->DateById[id] = FDates.Read(pass->Column->Value(id)).value_or(NoDate);
    }
  });
  const auto passOf = [&](const TParameter* AColumn) -> TColumnPass* {
    for (TColumnPass& pass : passes) {
      if (pass.Parameter == AColumn)
        return &pass;
    }
    return nullptr;
  };
  const TStringColumn& first = data.Column(0);
  const std::optional<TStringColumn::TId> firstMark = first.Find(MergedCellMark);
  const TColumnPass* timePass = passOf(time);
  const TColumnPass* moneyPass = passOf(money);

  // Numerical columns whose texts read only with one of the separators follow the separator
  // switches row by row; the others are filled after the rows, in parallel.
  std::vector<TColumnPass*> switching;
  for (TColumnPass& pass : passes) {
    if (pass.Parameter->ParameterType() == TParameterType::ptNumerical &&
        std::any_of(pass.Numbers.begin(), pass.Numbers.end(), TNumberReader::DependsOnSeparator))
      switching.push_back(&pass);
  }
  for (TColumnPass& pass : passes) {
    if (pass.Parameter->ParameterType() == TParameterType::ptNumerical)
      pass.Parameter->Values().reserve(std::size_t(rowCount));
  }

  // The rows kept, in the table's order, with their amounts and the numbers of the switching
  // columns: the separator rule and the questions go row by row.
  const bool fileDocument = IsFileDocument(FDocument);
  const THeaderData& header = FKernel.HeaderData();
  TRowList kept;
  kept.reserve(std::size_t(rowCount - 1));
  std::vector<double> amounts;
  if (moneyPass)
    amounts.reserve(std::size_t(rowCount - 1));
  std::vector<std::vector<double>> switched(switching.size());
  for (std::vector<double>& values : switched)
    values.reserve(std::size_t(rowCount - 1));
  const auto momentOf = [timePass](qsizetype ARow) -> TDateTime {
    if (!timePass)
      return 0;
    const TStringColumn::TId id = timePass->Column->Id(ARow);
    const TDateTime date = timePass->IsMark(id) ? NoDate : timePass->DateById[id];
    return std::isnan(date) ? 0 : date;
  };
  // The table row of each row object, from the place of each row kept.
  TRowList rowOfPlace;
  const auto placeRows = [&](const TRowList& APlaces) {
    rowOfPlace.resize(kept.size());
    ParallelForSlices(kept.size(), RowsPerTask, [&](std::size_t ABegin, std::size_t AEnd) {
      for (std::size_t k = ABegin; k < AEnd; ++k)
        rowOfPlace[std::size_t(APlaces[k])] = kept[k];
    });
  };
  // Makes the row objects of the rows kept, each at its place, with the numbers of the switching
  // columns.
  const bool moneyUsed = FKernel.IsMoneyUsed();
  const auto makeRowObjects = [&](const TRowList& APlaces) {
    const std::span<TTimon> added = FKernel.AddTimons(kept.size());
    for (std::size_t s = 0; s < switching.size(); ++s)
      switching[s]->Parameter->Values().resize(kept.size());
    ParallelForSlices(kept.size(), RowsPerTask, [&](std::size_t ABegin, std::size_t AEnd) {
      for (std::size_t k = ABegin; k < AEnd; ++k) {
        const std::size_t place = std::size_t(APlaces[k]);
        TTimon& timon = added[place];
        timon.Time = momentOf(kept[k]);
        if (moneyUsed && moneyPass)
          timon.Money = amounts[k];
        timon.Row = kept[k];
        timon.Filter = 1;
        timon.Cross = 0;
        timon.Period = TPeriodType::ptDefault;
        for (std::size_t s = 0; s < switching.size(); ++s)
          switching[s]->Parameter->Values()[place] = switched[s][k];
      }
    });
  };
  // By row kept in the table's order, its place among the row objects.
  TRowList tableOrder;
  const auto keepTableOrder = [&] {
    tableOrder.resize(kept.size());
    for (std::size_t k = 0; k < kept.size(); ++k)
      tableOrder[k] = int32_t(k);
  };
  // A row of merged cells: the first column's, the time's and the amount's cells are marks.
  const auto isMergedRow = [&](qsizetype ARow) {
    const auto isMark = [ARow](const TColumnPass* APass) {
      return APass && APass->IsMark(APass->Column->Id(ARow));
    };
    return firstMark && first.Id(ARow) == *firstMark && (!timePass || isMark(timePass)) &&
           (!moneyPass || isMark(moneyPass));
  };
  // A row whose amount and numbers of the switching columns read with the separator in force
  // changes no state of the rule: each row up to the first other one is taken in parallel
  // slices, and the rule goes on row by row from there.
  enum class TRowKind : uint8_t { Merged, Kept, Unsettled };
  const auto kindOf = [&](qsizetype ARow) {
    if (isMergedRow(ARow))
      return TRowKind::Merged;
    if (moneyPass && !FNumbers.Reads(moneyPass->Numbers[moneyPass->Column->Id(ARow)]))
      return TRowKind::Unsettled;
    for (const TColumnPass* pass : switching) {
      const TStringColumn::TId id = pass->Column->Id(ARow);
      if (!pass->IsMark(id) && !FNumbers.Reads(pass->Numbers[id]))
        return TRowKind::Unsettled;
    }
    return TRowKind::Kept;
  };
  const qsizetype settledEnd = TakeSettledRows(
      rowCount, kindOf,
      [&](qsizetype ARow, std::size_t AKept) {
        kept[AKept] = int32_t(ARow);
        if (moneyPass)
          amounts[AKept] = RoundToCents(moneyPass->Numbers[moneyPass->Column->Id(ARow)].Value);
        for (std::size_t s = 0; s < switching.size(); ++s) {
          const TColumnPass& pass = *switching[s];
          const TStringColumn::TId id = pass.Column->Id(ARow);
          switched[s][AKept] = pass.IsMark(id) ? 0 : pass.Numbers[id].Value;
        }
      },
      [&](std::size_t AKeptCount) {
        kept.resize(AKeptCount);
        if (moneyPass)
          amounts.resize(AKeptCount);
        for (std::vector<double>& values : switched)
          values.resize(AKeptCount);
      });
  for (qsizetype r = settledEnd; r < rowCount; ++r) {
    if (isMergedRow(r))
      continue;
    double amount = 0;
    bool bad = false;
    if (moneyPass) {
      if (FNumbers.Take(moneyPass->Numbers[moneyPass->Column->Id(r)], amount))
        amount = RoundToCents(amount);
      else
        bad = true;
    }
    if (bad && fileDocument) {
      if (!FIgnoreAll) {
        FStatus = TFinStatus::FinPartDataErr;
        const QString message = u'"' + moneyPass->Column->Cell(r).toString() + u'"' + u' ' +
                                GlobalStrings.IsNotValidNum;
        const int rowNumber = header.HeaderTop == -1 ? int(r) + 1 : header.HeaderBottom + int(r);
        switch (FQuestion.Ask(rowNumber, money->Name(), message)) {
        case TDataErrorResult::erCancel:
          // The rows before stay, in the table's order.
          FStatus = FSettingsShown ? TFinStatus::FinSettingsRepeat : TFinStatus::FinDataErr;
          FKernel.SetRows(int(r - 1) - FIgnored);
          keepTableOrder();
          placeRows(tableOrder);
          makeRowObjects(tableOrder);
          return false;
        case TDataErrorResult::erIgnoreAll:
          FIgnoreAll = true;
          break;
        case TDataErrorResult::erIgnore:
          break;
        }
      }
      ++FIgnored;
      continue;
    }
    kept.push_back(int32_t(r));
    if (moneyPass)
      amounts.push_back(amount);
    for (std::size_t s = 0; s < switching.size(); ++s) {
      const TColumnPass& pass = *switching[s];
      double value = 0;
      const TStringColumn::TId id = pass.Column->Id(r);
      if (!pass.IsMark(id))
        FNumbers.Take(pass.Numbers[id], value);
      switched[s].push_back(value);
    }
  }
  FKernel.SetRows(int(rowCount - 1) - FIgnored);

  // With a time column the rows are stored in time order (ties in the table's order), as the
  // stable sorts by time of the later passes would leave All and every segment: segments then
  // read every per-row array front to back, and those sorts find them sorted. Each row's place
  // comes from a counting sort by the rank of its time among the time column's values.
  if (time && timePass) {
    const TStringColumn& cells = *timePass->Column;
    std::vector<TDateTime> moments(cells.DistinctCount());
    for (TStringColumn::TId id = 0; id < cells.DistinctCount(); ++id)
      moments[id] = timePass->IsMark(id) || std::isnan(timePass->DateById[id])
                        ? 0
                        : timePass->DateById[id];
    const std::vector<uint32_t> rankOfId = RanksByValue(moments);
    std::vector<uint32_t> ranks(kept.size());
    ParallelForSlices(kept.size(), RowsPerTask, [&](std::size_t ABegin, std::size_t AEnd) {
      for (std::size_t k = ABegin; k < AEnd; ++k)
        ranks[k] = rankOfId[cells.Id(kept[k])];
    });
    tableOrder = PlacesByRank(ranks);
  } else {
    keepTableOrder();
  }
  placeRows(tableOrder);
  // The row objects, and beside them the values, dates and segments of every column over the
  // rows kept.
  const TDateTime earliest = EncodeDate(1975, 1, 1);
  const TDateTime latest = EncodeDate(DecodeDate(Clock().Now()).Year + 2, 1, 1);
  TDateTime minimum = 0;
  TDateTime maximum = 0;
  ParallelFor(int(passes.size()) + 1, [&](int ATask) {
    if (ATask == 0) {
      makeRowObjects(tableOrder);
      // The row objects hold the amounts and numbers now: their room goes to the segments.
      std::vector<double>().swap(amounts);
      std::vector<std::vector<double>>().swap(switched);
      TRowList order(rowOfPlace.size());
      for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int32_t(i);
      FKernel.All().AddTimons(order);
      return;
    }
    TColumnPass& pass = passes[std::size_t(ATask - 1)];
    TParameter& column = *pass.Parameter;
    const TStringColumn& cells = *pass.Column;
    if (column.ParameterType() == TParameterType::ptNumerical &&
        std::find(switching.begin(), switching.end(), &pass) == switching.end()) {
      std::vector<double>& values = column.Values();
      values.resize(rowOfPlace.size());
      for (std::size_t i = 0; i < rowOfPlace.size(); ++i) {
        const TStringColumn::TId id = cells.Id(rowOfPlace[i]);
        values[i] = !pass.IsMark(id) && pass.Numbers[id].Separators ? pass.Numbers[id].Value : 0;
      }
    }
    // The readings by distinct text are done with, and make room for the segments.
    std::vector<TParsedNumber>().swap(pass.Numbers);
    if (pass.Dates) {
      std::vector<TDateTime>& dates = column.DateTimes();
      dates.resize(rowOfPlace.size());
      TDateTime low = 0;
      TDateTime high = 0;
      for (std::size_t i = 0; i < rowOfPlace.size(); ++i) {
        const TStringColumn::TId id = cells.Id(rowOfPlace[i]);
        const TDateTime date = pass.IsMark(id) ? NoDate : pass.DateById[id];
        dates[i] = std::isnan(date) ? 0 : date;
        if (std::isnan(date))
          continue;
        if (date >= earliest && (low == 0 || date < low))
          low = date;
        if (date < latest && (high == 0 || date > high))
          high = date;
      }
      if (&column == time) {
        minimum = low;
        maximum = high;
      } else {
        // The row objects read the time column's.
        std::vector<TDateTime>().swap(pass.DateById);
      }
    }
    if (pass.Texts)
      BuildSegments(pass, kept, tableOrder);
  });
  for (TColumnPass& pass : passes)
    std::vector<TDateTime>().swap(pass.DateById);
  // As if each date of the time column lowered the minimum and raised the maximum in turn.
  if (minimum != 0 && (FKernel.DateTimeMin() == 0 || FKernel.DateTimeMin() >= minimum))
    FKernel.SetDateTimeMin(minimum);
  if (maximum != 0 && (FKernel.DateTimeMax() == 0 || FKernel.DateTimeMax() <= maximum))
    FKernel.SetDateTimeMax(maximum);
  return true;
}

void TLoad::RunEngineSteps() {
  const std::map<QString, TStatusInfo> noStatuses;
  auto* document = dynamic_cast<TDocument*>(FDocument);
  const std::map<QString, TStatusInfo>& statuses =
      document ? document->StatusesFunnel() : noStatuses;
  FKernel.NormalizeParameters();
  FKernel.SortClustersByTime();
  if (FKernel.IsTimeUsed()) {
    FKernel.CreateTimePeriods();
    std::vector<TParameter*>& analysed = FKernel.Parameters();
    const auto found = std::find(analysed.begin(), analysed.end(), FKernel.ParameterTime());
    if (found == analysed.end())
      throw EFinanceDataLoader(QStringLiteral("Finalization"),
                               QStringLiteral("the time column is not analysed"));
    std::iter_swap(analysed.begin(), found);
  } else {
    FKernel.All().RecalculatePeriods();
  }
  FKernel.SplitMultipleValues();
  FKernel.CalcStages(statuses);
  // The segments are recalculated once, at the end, with the caller's periods. The steps up to
  // then read the counts and the order of shown segments of the funnel and auto-filter columns
  // only, and the name of every column's empty segment.
  FKernel.NameEmptySegments();
  const std::shared_ptr<TKDXKernel> kdx = FKernel.KDX();
  TParameter* autoFilter = kdx && !kdx->AutoFilter.isEmpty()
                               ? FKernel.FindParameterFromInitial(kdx->AutoFilter)
                               : nullptr;
  for (TParameter* column : FKernel.Parameters()) {
    if (column->FieldType() == TFieldType::ftFunnel || column == autoFilter)
      column->RecalculateSegments();
  }
  FKernel.CalcFunnel(statuses);
  if (kdx && !kdx->AutoFilter.isEmpty())
    FKernel.AddAutoFilter();
  // On a reload each period column is still analysed: the first call removes it, the second
  // builds it again from the new rows.
  const auto periodColumn = [&](TPeriodClustersType AKind) {
    FKernel.AddPeriodClusters(AKind);
    if (!FShowSettings)
      FKernel.AddPeriodClusters(AKind);
  };
  periodColumn(TPeriodClustersType::Total);
  if (const std::shared_ptr<TKDXKdxFile> kdxFile = FKernel.KdxFile()) {
    for (const TKDXCN& element : kdxFile->ColumnsList()->All()) {
      if (element.PeriodClustersType != TPeriodClustersType::None &&
          element.PeriodClustersType != TPeriodClustersType::Total)
        periodColumn(element.PeriodClustersType);
    }
  }
  FKernel.ReadUserFilters();
  FKernel.ReadUserRatios();
  if (!FKernel.IsTimeUsed() && !FKernel.Parameters().empty())
    FKernel.All().SetParameter(FKernel.Parameters().front());
  if (FChoosePeriods)
    FChoosePeriods();
  FKernel.RecalculatePeriods(true);
}

} // namespace

EFinanceDataLoader::EFinanceDataLoader(const QString& APlace, const QString& AMessage)
    : Exception(QStringLiteral("%1: %2").arg(APlace, AMessage)) {}

TFinStatus TFinanceDataLoader::LoadFromArray(TFinance& AKernel, IDocument* ADocument,
                                             bool AShowSettings, IDataErrorQuestion& AQuestion,
                                             const std::function<void()>& AChoosePeriods) {
  return TLoad(AKernel, ADocument, AShowSettings, AQuestion, AChoosePeriods).Run();
}
