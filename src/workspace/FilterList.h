#pragma once

// The items of the frame's filter list.

#include <QString>

#include <memory>
#include <vector>

class TFinance;
class TFilter;

struct TFilterListItem {
  QString Text;
  // None for the first item ("Without filter").
  std::shared_ptr<TFilter> Filter;
};

// "Without filter", the user's filters and, after a drill-down, the temporary filter as the last
// item. A user filter named like the temporary filter is listed only while it is in force.
class TFilterList {
public:
  TFilterList();

  // Lists the user's filters, AInForce (may be none) selected.
  void Fill(const std::vector<std::shared_ptr<TFilter>>& AUserFilters, const TFilter* AInForce);
  // Opening the list offers its first item as "Clear filters".
  void Opened();
  // The temporary filter as the last item, selected: appended once, then carrying the newest.
  void ShowTemporaryFilter(std::shared_ptr<TFilter> AFilter);

  const std::vector<TFilterListItem>& Items() const { return FItems; }
  int Selected() const { return FSelected; }
  // Selects an item; an index outside the list selects none (-1).
  void Select(int AIndex);
  // Selects the item of the filter named AName; the first item ("Without filter") when no
  // listed filter has the name.
  void SelectByName(const QString& AName);
  // The selected item's filter; none for the first item or no selection.
  std::shared_ptr<TFilter> SelectedFilter() const;

private:
  std::vector<TFilterListItem> FItems;
  int FSelected = 0;
};

// Puts the chosen filter in force and drops the temporary one. Refused (false, nothing changed)
// while the engine is updating.
bool ApplyChosenFilter(TFinance& AFin, const std::shared_ptr<TFilter>& AFilter);
