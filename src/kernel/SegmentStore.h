#pragma once

// The segments of a text column in compact form: no object per segment, so that a column of a
// million distinct values (an identifier, a title) costs about what a column of ten does.

#include "Cluster.h"
#include "StringColumn.h"

#include <QStringView>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class TSegmentStore {
public:
  // The figures a recalculation finds for a segment: those of TCluster::UpdateCounts.
  struct TFigures {
    int32_t Count = 0;
    double Sum = 0;
  };

  // ANames: for each segment the id of its name among ATexts' values; ARows: the rows of every
  // segment, segment after segment, each segment's rows in time order; AOffsets: where each
  // segment's rows start in ARows, and their end.
  TSegmentStore(std::shared_ptr<const TStringColumn> ATexts, std::vector<TStringColumn::TId> ANames,
                std::vector<uint32_t> AOffsets, TRowList ARows);

  int Count() const { return int(FNames.size()); }
  QStringView Name(int ASegment) const { return FTexts->Value(FNames[std::size_t(ASegment)]); }
  std::span<const int32_t> Rows(int ASegment) const {
    const std::size_t segment = std::size_t(ASegment);
    if (FOffsets.empty())
      return std::span<const int32_t>(FRows).subspan(segment, 1);
    return std::span<const int32_t>(FRows).subspan(FOffsets[segment],
                                                   FOffsets[segment + 1] - FOffsets[segment]);
  }
  // The count and the sum the last recalculation stored for a segment; for a segment with an
  // object, its count and sum as the last ordering of the segments read them.
  int32_t StoredCount(int ASegment) const { return FCounts[std::size_t(ASegment)]; }
  double StoredSum(int ASegment) const { return FSums[std::size_t(ASegment)]; }
  // Starts reading the stored figures of a segment read soon: those of segments taken in an
  // order of their own lie scattered.
  void FetchFiguresAhead(int ASegment) const {
    __builtin_prefetch(&FCounts[std::size_t(ASegment)]);
    __builtin_prefetch(&FSums[std::size_t(ASegment)]);
  }
  void SetCountAndSum(int ASegment, int32_t ACount, double ASum) {
    FCounts[std::size_t(ASegment)] = ACount;
    FSums[std::size_t(ASegment)] = ASum;
  }

  // The first segment whose name equals AName ignoring case (compared case-folded), or with
  // APreferExact the one named AName exactly when there is one; none for none.
  std::optional<int> Find(QStringView AName, bool APreferExact = false) const;

private:
  std::shared_ptr<const TStringColumn> FTexts;
  std::vector<TStringColumn::TId> FNames;
  // Empty when every segment has one row (a column of unique values): segment i's row is
  // FRows[i].
  std::vector<uint32_t> FOffsets;
  TRowList FRows;
  // Kept apart: side by side, with the alignment of the sum, a count and a sum take 16 bytes.
  std::vector<int32_t> FCounts;
  std::vector<double> FSums;
  // Segments ordered by the hash of their case-folded names, made at the first Find.
  mutable std::vector<std::pair<std::size_t, int32_t>> FByHash;
};
