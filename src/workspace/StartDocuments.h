#pragma once

#include "ovTypes.h"

#include <QList>
#include <QStringList>

// What the deferred start of the main window opens.
struct TStartDocuments {
  static constexpr int MaxReopened = 10;

  QStringList FileNames;
  // The reopen limit cut the recent list short: the start ends after opening them.
  bool EndsStart = false;
};

// With a first argument, its pieces between ";" (empty pieces and switches of commands and
// self tests skipped; blanks belong to the names). Without one, when AOpenLastAutomatic, the
// newest recent documents: fewer than AOpenedProjectsCount and MaxReopened.
TStartDocuments StartDocuments(const QStringList& AArguments, bool AOpenLastAutomatic,
                               int AOpenedProjectsCount, const QList<TTalDoc>& ARecentDocs);
// True when the command line has a first argument: the documents come from it.
bool HasDocumentArgument(const QStringList& AArguments);
