#pragma once

// A ratio column of the Ratios table dragged to another place reorders the project's custom
// ratios, which give the table its column order.

class TKDXCustomRatios;
class TKDXRatio;

struct TRatioColumnMove {
  // The custom ratio of the moved column.
  const TKDXRatio* Moved = nullptr;
  // The moved column is now the table's first ratio column.
  bool ToFront = false;
  // The column beside the moved column's new place on the side it came from (before it after a
  // move to the right, after it after a move to the left); nullptr when that is no custom ratio.
  const TKDXRatio* Neighbour = nullptr;
};

// Moves AMove.Moved within ARatios: to the front, to the neighbour's place, or to the end when
// there is no neighbour. False, with the list unchanged, when the moved ratio is not in it.
bool MoveCustomRatio(TKDXCustomRatios& ARatios, const TRatioColumnMove& AMove);
