#pragma once

#include "ovTypes.h"

#include <QString>
#include <vector>

// The data module of the program: the source kinds and their dialogs (registered for its
// lifetime; one at a time), which database drivers the sources find installed, and the wait
// cursor of long loads.
class TdmMain {
public:
  struct TDriverLink {
    QString Name;     // the kind of database
    QString QtDriver; // the Qt SQL driver that serves it
    bool Available = false;
  };

  // Looks for the drivers; in an interactive run every missing one is logged.
  TdmMain();
  ~TdmMain();
  TdmMain(const TdmMain&) = delete;
  TdmMain& operator=(const TdmMain&) = delete;

  const std::vector<TDriverLink>& DriverLinks() const { return FDriverLinks; }

  // The wait cursor until the guard ends.
  [[nodiscard]] static TCursorSaver CursorWait() { return TCursorSaver(Qt::WaitCursor); }

private:
  std::vector<TDriverLink> FDriverLinks;
};
