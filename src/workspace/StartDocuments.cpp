/*
 * Picks the files to open at start: from the first argument if it isn't empty, otherwise from the
 * recent list.
 */
#include "StartDocuments.h"

#include "ovCommands.h"

#include <algorithm>

bool HasDocumentArgument(const QStringList& AArguments) {
  return !AArguments.isEmpty() && !AArguments.first().isEmpty();
}

TStartDocuments StartDocuments(const QStringList& AArguments, bool AOpenLastAutomatic,
                               int AOpenedProjectsCount, const QList<TTalDoc>& ARecentDocs) {
  TStartDocuments result;
  if (HasDocumentArgument(AArguments)) {
    for (const QString& piece : AArguments.first().split(u';'))
      if (!piece.isEmpty() && !IsKnownSwitch(piece))
        result.FileNames += piece;
  } else if (AOpenLastAutomatic) {
    const qsizetype limit =
        std::clamp<qsizetype>(AOpenedProjectsCount, 0, TStartDocuments::MaxReopened);
    for (qsizetype i = 0; i < std::min(limit, ARecentDocs.size()); ++i)
      result.FileNames += ARecentDocs[i].FullName;
    // With a count of 25 the limit is 10: twelve recent documents give ten names and true, eight
    // give eight and false.
    result.EndsStart = limit < ARecentDocs.size();
  }
  return result;
}
