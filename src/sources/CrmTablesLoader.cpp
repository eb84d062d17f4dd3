/*
 * Loads the requested tables by running their registered procedures, then the planned handlers.
 * Stages in the shared registry keep a table from being loaded again, and marking it Started
 * before its procedure runs also stops a nested walk from entering it twice. The depth counter
 * leaves the planned handlers and the closing WalkEnded to the outermost walk. Load times kept in
 * SkipUpdate let a table loaded shortly before be passed over.
 */
#include "CrmTablesLoader.h"

#include "SystemThreadingAsynAwait.h"
#include "ovClock.h"
#include "ovDBHelpers.h"
#include "ovDateUtils.h"
#include "ovDbgReports.h"
#include "ovSettings.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// The row of a table in SkipUpdate.
struct TUpdateRec {
  QString TableName;
  TDateTime LastUpdateTime = 0;
  OV_RECORD(TUpdateRec, OV_FIELD(TableName, PRIMARY_KEY()),
            OV_FIELD(LastUpdateTime, TMemberKind::mkDateTime))
};

const QString SkipUpdateTable = QStringLiteral("SkipUpdate");
constexpr int SkipUpdateSeconds = 30 * 60;

QString NowText() {
  // Matches the text form of SQLite's datetime(), so comparing the strings in LoadedRecently
  // compares the times.
  return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), Clock().Now());
}

// A warning box on the main thread, also when the walk runs on another one.
void ShowWarningOnMainThread(const QString& AText) {
  const QCoreApplication* application = QCoreApplication::instance();
  if (!application || QThread::currentThread() == application->thread())
    ShowWarning(AText);
  else
    AsyncWait(0, [AText] { ShowWarning(AText); });
}

} // namespace

void TCrmTablesLoader::DoLoadTables(const QStringList& ATables) {
  int32_t& depth = FTableRegService.LoadTablesRecursion();
  ++depth;
  // Lowers the depth on exceptions too; otherwise the next outermost walk would count as nested
  // and never run the planned handlers.
  struct TLeave {
    int32_t& Depth;
    ~TLeave() { --Depth; }
  } leave{depth};

  // A nested failure simply propagates, so WalkEnded is called once, by the outermost walk.
  if (depth > 1) {
    WalkTables(ATables, depth);
    return;
  }
  try {
    WalkTables(ATables, depth);
  } catch (...) {
    WalkEnded(false);
    throw;
  }
  WalkEnded(true);
}

void TCrmTablesLoader::WalkTables(const QStringList& ATables, int32_t ADepth) {
  for (const QString& table : ATables) {
    // Cancellation is checked between tables; a procedure already running is not interrupted from
    // here.
    if (IsCanceled())
      throw EAbort();
    LoadTable(table);
  }
  if (ADepth == 1)
    FTableRegService.Handlers().InvokePlanned();
  if (TOvLog* log = TOvLog::Instance())
    log->Trace(QStringLiteral("TCrmDocumentBase.DoLoadTables success"));
  SetStatusesFunnel();
}

void TCrmTablesLoader::LoadTable(const QString& ATableName) {
  TLoadingHandlers& handlers = FTableRegService.Handlers();
  const TTableRegService::TTableProc* proc = FTableRegService.Find(ATableName);
  if (!proc) {
    ShowWarningOnMainThread(
        QStringLiteral("Handler for table [%1] is not registered.").arg(ATableName));
    return;
  }
  // Relies on the order of the enum: Started, Done, Failed and TableRegServiceNoProc are passed
  // over, so a failed table is not retried while its stage stands.
  if (handlers.GetStage(ATableName) >= TLoadingHandlerStage::Started)
    return;
  handlers.SetStage(ATableName, TLoadingHandlerStage::Started);
  try {
    if (!*proc) {
      handlers.SetStage(ATableName, TLoadingHandlerStage::TableRegServiceNoProc);
    } else if (LoadedRecently(ATableName)) {
      handlers.SetStage(ATableName, TLoadingHandlerStage::Done);
    } else {
      FTableRegService.SetTable(ATableName);
      SetUpdateSince(GetLastTime(ATableName));
      // The procedure may be replaced while it runs: call a copy.
      const TTableRegService::TTableProc load = *proc;
      load();
      handlers.SetStage(ATableName, TLoadingHandlerStage::Done);
      // Recorded only after the procedure returned, so a failed load never counts as recent.
      RecordLoad(ATableName);
    }
    // Also reached when the load was skipped as recent or the table has no procedure.
    if (ATableName == u"Users")
      FillUsers();
  } catch (const EAbort&) {
    // Back to Absent, so that a later walk loads the cancelled table again, unlike a failed one.
    handlers.SetStage(ATableName, TLoadingHandlerStage::Absent);
    throw;
  } catch (...) {
    handlers.SetStage(ATableName, TLoadingHandlerStage::Failed);
    throw;
  }
}

bool TCrmTablesLoader::LoadedRecently(const QString& ATableName) {
  // A recorded time is of no use once the table itself is gone from the cache, so its existence is
  // checked as well.
  if (!FSkipUpdateCache || IsFullUpdate() || (Settings() && Settings()->IsFullUpdate()) ||
      !TableExists(*FSkipUpdateCache, ATableName))
    return false;
  CreateTableOfType(*FSkipUpdateCache, TUpdateRec::StaticMetaClass(), SkipUpdateTable, false);
  // A load recorded at 10:00:00 counts until 10:30:00: at 10:29:59 the table is skipped, at
  // 10:30:00 the strict comparison fails and it loads.
  TSQLiteStatement recent(*FSkipUpdateCache,
                          QStringLiteral("SELECT 1 FROM SkipUpdate WHERE TableName = ? AND "
                                         "datetime(LastUpdateTime, '+%1 seconds') > ?")
                              .arg(SkipUpdateSeconds));
  recent.Bind(1, ATableName);
  recent.Bind(2, NowText());
  return recent.Step();
}

void TCrmTablesLoader::RecordLoad(const QString& ATableName) {
  if (!FSkipUpdateCache)
    return;
  CreateTableOfType(*FSkipUpdateCache, TUpdateRec::StaticMetaClass(), SkipUpdateTable, false);
  // The table name is the primary key, so a repeated load replaces its row instead of adding one.
  TSQLiteStatement record(
      *FSkipUpdateCache,
      QStringLiteral(
          "INSERT OR REPLACE INTO SkipUpdate (TableName, LastUpdateTime) VALUES (?, ?)"));
  record.Bind(1, ATableName);
  record.Bind(2, NowText());
  record.Execute();
}
