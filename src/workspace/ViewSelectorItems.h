#pragma once

// The entries of the view selector and its size: every view of every open project, the working
// view in bold under the project's document name, the others indented.

#include <QString>
#include <memory>
#include <vector>

class TKDXKdxFile;
class TKDXView;

struct TViewSelectorItem {
  QString Text;
  bool Bold = false;
  int Indent = 0;
  // The view the entry loads; gone once its project closed.
  std::weak_ptr<TKDXView> View;
};

// Indent of a view other than the working one.
inline constexpr int ViewSelectorIndent = 10;

// One entry per view of the project, in list order.
std::vector<TViewSelectorItem> ViewSelectorItems(const TKDXKdxFile& AKdxFile,
                                                 const QString& ADocumentName);
// The selector's height: the bottom panel and room for the entries, at least 5 and at most 15.
int ViewSelectorHeight(int ABottomPanelHeight, int AItemHeight, int AItemCount);
// The selector's width: the current one, or wider for an entry's text.
int ViewSelectorWidth(int ACurrentWidth, const std::vector<int>& ATextWidths);
