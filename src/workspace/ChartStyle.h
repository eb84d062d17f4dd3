#pragma once

// The chart kind chosen for a frame: the selection follows what the kind is about, and the kind
// is kept for that selection.

#include "FrameState.h"

class TCluster;

// A kind about one segment turns a selected parameter into its first segment (AWhole, the
// whole-table segment, when it has none); a kind about a parameter turns a selected segment into
// its parameter. The kind is then stored for a parameter or for a segment.
void SetChartStyle(TFrameState& AState, TChartStyle AKind, TCluster& AWhole);

// The comparison of periods was switched: on, the selection's kind becomes the one that compares
// (lines for a segment, the histogram otherwise); off, the comparing kinds give way to the line
// and the pie.
void FitChartStylesToComparison(TFrameState& AState, bool AIsCompare);
