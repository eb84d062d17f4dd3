#pragma once

// What the ratio menus of the main window offer, and the custom ratios their items make: a
// ratio of a board cell's segment, or a ratio of this project linked into another one.

#include "KdxTypes.h"

#include <QString>
#include <memory>
#include <vector>

class TCluster;
class TFinance;
class TKDXCode;
class TKDXRatio;
class TRatio;

// A ratio a chart can show: valid, of the current period, without a user plan, and a share only
// of a count or a sum.
bool IsChartRatio(const TRatio& ARatio);
// The chart's ratio menu: the engine's chart ratios in ratio order.
std::vector<TRatio*> ChartRatioChoices(const TFinance& AFin);
// The ratios a board cell can turn into a custom ratio: the hidden chart ratios that are no
// user ratios.
std::vector<TRatio*> SegmentRatioChoices(const TFinance& AFin);
// Whether a segment can have such a ratio: neither the whole-table segment nor "Others", which
// no filter can name.
bool CanAddSegmentRatio(const TFinance& AFin, const TCluster& ASegment);

// Puts first among the custom ratios a ratio of ARatio's kind counted in the segment: named
// after the segment and the ratio, made free among the custom ratios. Its filter is the filter
// named like the segment when that holds just the segment's condition, else a new one under a
// free name. A division by allocation becomes a share.
std::shared_ptr<TKDXRatio> AddSegmentRatio(TKDXCode& ACode, const TCluster& ASegment,
                                           const TRatio& ARatio);
// Puts first among the custom ratios of another project a ratio showing ARatioName of the
// project ASubProject (its document ADocumentName); the name made free.
std::shared_ptr<TKDXRatio> AddLinkedRatio(TKDXCode& ACode, const QString& ADocumentName,
                                          const QString& ASubProject, const QString& ARatioName);
// A project can be linked only once it is saved as a project file.
bool IsLinkableProjectName(const QString& AProjectName);
