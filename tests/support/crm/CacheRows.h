#pragma once

#include "ovSQLite.h"

#include <QStringList>

// The rows a query answers, each as its values joined by "/", NULL written as NULL.
inline QStringList CacheRows(const TSQLiteConnection& ACache, const QString& ASql) {
  TSQLiteStatement query(ACache, ASql);
  QStringList rows;
  while (query.Step()) {
    QStringList cells;
    for (int i = 0; i < query.ColumnCount(); ++i)
      cells << (query.IsNull(i) ? QStringLiteral("NULL") : query.ColumnText(i));
    rows << cells.join(u'/');
  }
  return rows;
}
