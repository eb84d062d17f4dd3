#pragma once

// The entries of the main window's view lists and the view operations behind their buttons.

#include <QString>
#include <memory>
#include <vector>

class TKDXKdxFile;
class TKDXView;
class TKDXViews;

// An entry of a view list: the view it stands for and its caption.
struct TViewItem {
  QString Caption;
  std::shared_ptr<TKDXView> View;
};

// One entry per view in list order, the working view captioned with the translated "Automatic".
// A project without views gets the working view, made active.
std::vector<TViewItem> ViewItems(TKDXKdxFile& AKdxFile);
// The entry of the view named AName (by the view, never by the caption); the first entry when
// none has it, -1 for no entries.
int ViewItemOf(const std::vector<TViewItem>& AItems, const QString& AName);
// The name offered for a new view: "View" and the number of entries.
QString ProposedViewName(int AItemCount);
// Appends a view named AName, made free among the views, and makes it active.
std::shared_ptr<TKDXView> AddNewView(TKDXViews& AViews, const QString& AName);
