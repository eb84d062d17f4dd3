/*
 * Turns a project's views into captioned list entries, finds the entry to select by view name, and
 * appends new views, each of which becomes the active one.
 */
#include "ViewList.h"

#include "EditorSession.h"
#include "KDXKdxFile.h"
#include "KDXView.h"
#include "ovConstants.h"

std::vector<TViewItem> ViewItems(TKDXKdxFile& AKdxFile) {
  if (AKdxFile.Views()->IsEmpty())
    AKdxFile.Views()->ActiveView = AKdxFile.View()->Name;
  std::vector<TViewItem> items;
  for (int i = 0; i < AKdxFile.Views()->Count(); ++i) {
    std::shared_ptr<TKDXView> view = AKdxFile.Views()->Item(i);
    const bool working = view->Name == WorkingViewName();
    // Braces evaluate left to right, so the caption is read from view before the pointer is moved
    // away; putting View ahead of Caption in TViewItem would break this.
    items.push_back({working ? GlobalStrings.Automatic : view->Name, std::move(view)});
  }
  return items;
}

int ViewItemOf(const std::vector<TViewItem>& AItems, const QString& AName) {
  for (std::size_t i = 0; i < AItems.size(); ++i)
    if (AItems[i].View->Name == AName)
      return int(i);
  return AItems.empty() ? -1 : 0;
}

QString ProposedViewName(int AItemCount) {
  return GlobalStrings.View + u' ' + QString::number(AItemCount);
}

std::shared_ptr<TKDXView> AddNewView(TKDXViews& AViews, const QString& AName) {
  auto view = std::make_shared<TKDXView>();
  view->Name = FreeName(AViews, AName);
  AViews.Add(view);
  AViews.ActiveView = view->Name;
  return view;
}
