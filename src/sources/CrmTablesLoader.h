#pragma once

// The loading walk of a CRM document: before a report query runs, every cache table it names is
// brought up to date by the procedure its connector registered, each at most once until the
// registry is cleared. The CRM document supplies the operations the walk asks of it.

#include "CrmLoadingStages.h"
#include "ovDateTimeType.h"

#include <QString>
#include <QStringList>

class TSQLiteConnection;

class TCrmTablesLoader {
public:
  TCrmTablesLoader() = default;
  TCrmTablesLoader(const TCrmTablesLoader&) = delete;
  TCrmTablesLoader& operator=(const TCrmTablesLoader&) = delete;
  virtual ~TCrmTablesLoader() = default;

  TTableRegService& TableRegService() { return FTableRegService; }
  const TTableRegService& TableRegService() const { return FTableRegService; }

  // Loads the tables in list order, then (outermost walk only) the planned handlers. A table
  // without registration is reported to the user and passed over; a table that started once is
  // not loaded again. A table loaded less than 30 minutes ago is not loaded again outside a
  // full update. A failure marks the table Failed and propagates; a cancel raises EAbort and
  // leaves the table that was loading and those after it to a later walk. The outermost walk
  // ends with WalkEnded, however it ends.
  virtual void DoLoadTables(const QStringList& ATables);

protected:
  // The cache whose SkipUpdate table keeps the load times; without one every load runs.
  void SetSkipUpdateCache(TSQLiteConnection* ACache) { FSkipUpdateCache = ACache; }

  virtual bool IsCanceled() const = 0;
  // The last change moment of a table's cached rows, handed to SetUpdateSince before its
  // procedure runs.
  virtual TDateTime GetLastTime(const QString& ATableName) = 0;
  virtual void SetUpdateSince(TDateTime AMoment) = 0;
  // Refreshes the document's user list; runs after the table "Users".
  virtual void FillUsers() = 0;
  // Rebuilds the status funnel after a successful walk.
  virtual void SetStatusesFunnel() = 0;
  // A full update loads every table whatever its last load time.
  virtual bool IsFullUpdate() const = 0;
  // The outermost walk has ended: ASucceeded when every table it was given loaded (or was
  // current), False when a table failed or the walk was cancelled.
  virtual void WalkEnded(bool /*ASucceeded*/) {}

private:
  void WalkTables(const QStringList& ATables, int32_t ADepth);
  void LoadTable(const QString& ATableName);
  // Whether the cached table was loaded less than 30 minutes ago and no full update is asked
  // for.
  bool LoadedRecently(const QString& ATableName);
  void RecordLoad(const QString& ATableName);

  TTableRegService FTableRegService;
  TSQLiteConnection* FSkipUpdateCache = nullptr;
};
