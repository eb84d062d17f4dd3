/*
 * Derives a status number that takes the pipeline into account for the two shared statuses, and
 * writes collected rows of skipped statuses with one reused statement. The list is emptied only
 * after the commit, so a failed write leaves the caller's rows in place.
 */
#include "CrmStatusValues.h"

#include "CrmColumns.h"

int64_t TStatusValues::StatusUnique() const {
  constexpr int64_t WonStatus = 142;
  constexpr int64_t LostStatus = 143;
  // For example, status 142 in pipeline 5000 gives 142 - 5000 = -4858, while status 777 stays 777.
  return Status_id == WonStatus || Status_id == LostStatus ? Status_id - Pipeline_Id : Status_id;
}

void SaveVirtualStatuses(TSQLiteConnection& AConnection, std::vector<TStatusValues>& ARows,
                         const TJsonLoadContext& AContext) {
  if (ARows.empty())
    return;
  TSQLiteStatement insert(
      AConnection,
      QStringLiteral(
          "INSERT OR REPLACE INTO StatusChanges (ID, responsible_user_id, created_by, created_at, "
          "updated_at, Start, element_id, StatusID, Pipeline_ID, STATUS_OLD, PIPELINE_ID_OLD, "
          "Skipped, ErrorLikeStatus, BeforeFirst) VALUES (?1, ?2, ?3, ?4, ?5, CASE WHEN ?14 = 1 "
          "THEN (SELECT leads.created_at FROM leads WHERE leads.id = ?7) ELSE ?6 END, ?7, ?8, ?9, "
          "?10, ?9, 1, ?11, ?14)"));
  TSQLiteTransaction transaction(AConnection);
  for (const TStatusValues& row : ARows) {
    insert.Reset();
    // Parameters 4 to 6 and 14 are bound on opposite branches. Without clearing, a row would
    // inherit the previous row's values; cleared ones are NULL, so an unset ?14 selects ?6 as the
    // start.
    insert.ClearBindings();
    insert.Bind(1, row.ID);
    insert.Bind(2, row.Responsible_user);
    insert.Bind(3, row.Created_by);
    if (row.BeforeFirst) {
      insert.Bind(14, int64_t(1));
    } else {
      insert.Bind(4, TcDateTimeUnix::DateTimeToSQL(row.Created_at, AContext));
      insert.Bind(5, TcDateTimeUnix::DateTimeToSQL(row.Updated_at, AContext));
      insert.Bind(6, TcDateTimeUnix::DateTimeToSQL(row.Start, AContext));
    }
    insert.Bind(7, row.Element_id);
    insert.Bind(8, row.Status_id);
    insert.Bind(9, row.Pipeline_Id);
    insert.Bind(10, row.STATUS_OLD);
    insert.Bind(11, int64_t(row.ErrorLikeStatus));
    insert.Execute();
  }
  transaction.Commit();
  ARows.clear();
}
