#pragma once

// The figures of stored segments (those of TCluster::UpdateCounts and CurrentShare) computed
// straight from their rows, without a segment object or a cache per segment.

#include "Cash.h"
#include "RatioRequest.h"
#include "SegmentStore.h"

#include <cstdint>
#include <optional>
#include <span>

class TFinance;

class TSegmentFigures {
public:
  // None when a standard ratio of the figures needs a segment object (operands, plans, cases,
  // a sub-project) or a sum column that is not at hand as numbers for every row.
  static std::optional<TSegmentFigures> ForStandardRatios(TFinance& AFin);

  // The figures of the segment made of ARows, in time order.
  TSegmentStore::TFigures Of(std::span<const int32_t> ARows);
  // Its count alone, and its current-period share.
  int32_t CountOf(std::span<const int32_t> ARows);
  double ShareOf(std::span<const int32_t> ARows);

private:
  TSegmentFigures(TFinance& AFin, std::optional<TRatioRequest> ACount,
                  std::optional<TRatioRequest> ASum, std::optional<TRatioRequest> AShare,
                  double AShareWhole);
  // The unrounded value of the request over the rows; the accumulation of the previous request
  // serves when its key is the same.
  double Value(const TRatioRequest& ARequest, std::span<const int32_t> ARows);
  int32_t RoundedCount(std::span<const int32_t> ARows);

  TFinance* FFin;
  std::optional<TRatioRequest> FCount;
  std::optional<TRatioRequest> FSum;
  std::optional<TRatioRequest> FShare;
  // The unrounded value of the share's ratio over the whole data, which it divides by.
  double FShareWhole;
  TCash FCash;
  std::optional<TAccumulationKey> FAccumulated;
};
