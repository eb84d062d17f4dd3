/*
 * Builds the view selector's entries for one project and works out the selector's height from the
 * entry count and its width from the text widths.
 */
#include "ViewSelectorItems.h"

#include "EditorSession.h"
#include "KDXKdxFile.h"
#include "KDXView.h"

#include <algorithm>

namespace {

constexpr int MinimumRows = 5;
constexpr int MaximumRows = 15;
// Room beside an entry's text, and below the entries.
constexpr int TextMargin = 21;
constexpr int ListMargin = 27;

} // namespace

std::vector<TViewSelectorItem> ViewSelectorItems(const TKDXKdxFile& AKdxFile,
                                                 const QString& ADocumentName) {
  std::vector<TViewSelectorItem> items;
  for (int i = 0; i < AKdxFile.Views()->Count(); ++i) {
    const std::shared_ptr<TKDXView> view = AKdxFile.Views()->Item(i);
    const bool working = view->Name == WorkingViewName();
    items.push_back({working ? ADocumentName : view->Name, working,
                     working ? 0 : ViewSelectorIndent, view});
  }
  return items;
}

// With a panel of 30 and entries of 20, 3 entries count as 5 and give 30 + 100 + 27 = 157, while
// 40 entries count as 15 and give 357.
int ViewSelectorHeight(int ABottomPanelHeight, int AItemHeight, int AItemCount) {
  return ABottomPanelHeight + AItemHeight * std::clamp(AItemCount, MinimumRows, MaximumRows) +
         ListMargin;
}

int ViewSelectorWidth(int ACurrentWidth, const std::vector<int>& ATextWidths) {
  int width = ACurrentWidth;
  for (int text : ATextWidths)
    width = std::max(width, text + TextMargin);
  return width;
}
