#pragma once

// The tag of an item of the grid menu's ratio submenu. It names what it stands for and holds its
// frame guarded, so an item whose project closed, or was rebuilt, does nothing.

#include <QPointer>
#include <QString>

class TFinance;
class TFrameAnalyze;

struct TMenuRatio {
  // The frame the item acts on, and the engine it showed when the menu was filled.
  QPointer<TFrameAnalyze> Frame;
  const TFinance* Fin = nullptr;
  // The board cell's segment, by its column's and its own name.
  QString Parameter;
  QString Segment;
  // The ratio: English name of a hidden ratio, or the name of the ratio to link.
  QString Ratio;

  // The engine, while the frame is open and still shows it; none otherwise.
  TFinance* Engine() const;
};
