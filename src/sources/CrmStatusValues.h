#pragma once

// One row of the amoCRM status-change table, and the writer of the rows of statuses that an
// entity skipped.

#include "ovSQLite.h"
#include "ovSQLiteFDefs.h"
#include "ovTypes.h"

#include <QString>
#include <cstdint>
#include <vector>

struct TStatusValues {
  int64_t ID = 0;
  int64_t Pipeline_Id = 0;
  int32_t Sort = 0;
  int32_t Index = 0;
  int64_t Responsible_user = 0;
  int64_t Created_by = 0;
  int64_t Element_id = 0;
  int64_t Status_id = 0;
  int64_t STATUS_OLD = 0;
  int32_t ErrorLikeStatus = 0;
  // Unix seconds as text.
  QString Created_at;
  QString Updated_at;
  QString Start;
  QString Created_atSQL;
  QString Updated_atSQL;
  QString StartSQL;
  TCrmStatusPhase Phase = TCrmStatusPhase::Unknown;
  // The row stands before the entity's first recorded status.
  bool BeforeFirst = false;

  // The status number unique across pipelines: the won and lost statuses 142 and 143, which
  // amoCRM shares between all pipelines, minus the pipeline number; any other status as it is.
  int64_t StatusUnique() const;
};

// Writes the rows into StatusChanges, marked skipped, in one transaction, and empties the list.
// A row before the first recorded status starts at the lead's creation time and has no creation
// or update time of its own.
void SaveVirtualStatuses(TSQLiteConnection& AConnection, std::vector<TStatusValues>& ARows,
                         const TJsonLoadContext& AContext);
