/*
 * Gives access to the one installed open-file dialog and rewrites "caption|masks" filters in Qt's
 * syntax.
 */
#include "OpenFileDialog.h"

#include "InstalledService.h"

#include <QStringList>

std::shared_ptr<IOpenFileDialog> OpenFileDialog() {
  return TInstalledService<IOpenFileDialog>::Get();
}

std::shared_ptr<IOpenFileDialog> SetOpenFileDialog(std::shared_ptr<IOpenFileDialog> ADialog) {
  return TInstalledService<IOpenFileDialog>::Set(std::move(ADialog));
}

QString FilterToQtFilter(const QString& AFilter) {
  const QStringList parts = AFilter.split(u'|');
  QStringList filters;
  // Parts are taken in pairs and a last one without a partner is dropped:
  // "Excel(*.xls;*.xlsx)|*.xls;*.xlsx" gives "Excel (*.xls *.xlsx)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString caption = parts[i];
    // The caption's own list of masks gives way to Qt's.
    if (const qsizetype open = caption.lastIndexOf(u'('); open >= 0 && caption.endsWith(u')'))
      caption.truncate(open);
    filters.append(
        QStringLiteral("%1 (%2)").arg(caption.trimmed(), parts[i + 1].split(u';').join(u' ')));
  }
  return filters.join(QStringLiteral(";;"));
}
