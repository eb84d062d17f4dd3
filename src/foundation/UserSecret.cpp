/*
 * Creates the user's secret service on the first call and returns it ever after.
 */
#include "UserSecret.h"

#include <QDir>
#include <QStandardPaths>

TSecret& UserSecret() {
  static TSecret secret(
      QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
          .filePath(QStringLiteral("Corvex")),
      true);
  return secret;
}
