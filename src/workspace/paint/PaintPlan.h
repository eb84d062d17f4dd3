#pragma once

// What a painted cell shows, as plain data: filled rectangles, texts, lines and outlines in
// the order they are painted. Built by pure functions, followed by PaintPlanOn.

#include "ovTypes.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <Qt>
#include <variant>
#include <vector>

struct TPlanFill {
  QRectF Rect;
  TAlphaColor Color = 0;
  double Radius = 0;
  double Opacity = 1;
};

struct TPlanText {
  QRectF Rect;
  QString Text;
  TAlphaColor Color = 0;
  int Size = 13;
  bool Bold = false;
  Qt::Alignment Align = Qt::AlignLeft | Qt::AlignVCenter;
  double Opacity = 1;
  QString Family = {}; // empty: the painter's own family
};

struct TPlanLine {
  QPointF From;
  QPointF To;
  TAlphaColor Color = 0;
  double Width = 1;
};

struct TPlanOutline {
  QRectF Rect;
  TAlphaColor Color = 0;
  double Thickness = 1;
  double Radius = 0;
};

using TPaintOp = std::variant<TPlanFill, TPlanText, TPlanLine, TPlanOutline>;

struct TPaintPlan {
  std::vector<TPaintOp> Ops;

  void Add(TPaintOp AOp) { Ops.push_back(std::move(AOp)); }

  // The operations of one kind, in painting order.
  template <typename T> std::vector<T> All() const {
    std::vector<T> result;
    for (const TPaintOp& op : Ops)
      if (const T* item = std::get_if<T>(&op))
        result.push_back(*item);
    return result;
  }
};
