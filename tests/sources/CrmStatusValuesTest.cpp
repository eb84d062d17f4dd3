/*
 * Checks how status changes get their unique status number and how a list of skipped ones is
 * written to the SQLite cache. The second test builds the tables by hand, saves a large list
 * through SaveVirtualStatuses and compares its first and last rows as text.
 */
#include "CrmStatusValues.h"

#include "CacheRows.h"

#include "ovDBHelpers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(CrmStatusValues, WonAndLostStatusesAreUniquePerPipeline) {
  // For 142 and 143 the pipeline id is subtracted, as in 142 - 5 = 137, and the result may be
  // negative. Other statuses are returned unchanged, including one beyond the 32-bit range.
  const struct {
    int64_t Status;
    int64_t Pipeline;
    int64_t Unique;
  } cases[] = {{142, 5, 137}, {143, 5, 138}, {143, 3000000000, 143 - 3000000000}, {141, 5, 141},
               {3000000142, 5, 3000000142}};
  for (const auto& c : cases) {
    TStatusValues row;
    row.Status_id = c.Status;
    row.Pipeline_Id = c.Pipeline;
    EXPECT_EQ(row.StatusUnique(), c.Unique) << c.Status << " in " << c.Pipeline;
  }
}

TEST(CrmStatusValues, SkippedStatusesAreWrittenAndTheListEmptied) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TSQLiteConnection cache;
  cache.Open(dir.filePath("cache.sdb"));
  // The expected texts below follow this column order, because the rows are read with SELECT *.
  cache.Exec("CREATE TABLE leads (id INTEGER PRIMARY KEY, created_at DATETIME);"
             "INSERT INTO leads VALUES (7, '2024-01-01 09:00:00');"
             "CREATE TABLE StatusChanges (ID INTEGER PRIMARY KEY, responsible_user_id INTEGER, "
             "created_by INTEGER, created_at DATETIME, updated_at DATETIME, Start DATETIME, "
             "element_id INTEGER, StatusID INTEGER, Pipeline_ID INTEGER, STATUS_OLD INTEGER, "
             "PIPELINE_ID_OLD INTEGER, Skipped INTEGER, ErrorLikeStatus INTEGER, "
             "BeforeFirst INTEGER)");
  TJsonLoadContext context;
  context.SetHourShift(3);
  std::vector<TStatusValues> rows;
  for (int64_t id = 1; id <= 25000; ++id) {
    TStatusValues row;
    row.ID = id;
    row.Responsible_user = 3000000000;
    row.Created_by = 2;
    row.Created_at = "1000";
    row.Updated_at = "0";
    row.Start = "2000";
    row.Element_id = 7;
    row.Status_id = 142;
    row.Pipeline_Id = 9;
    row.STATUS_OLD = 141;
    row.ErrorLikeStatus = 1;
    // Only the first row is marked, so both forms of saving are seen in one list.
    row.BeforeFirst = id == 1;
    rows.push_back(row);
  }
  SaveVirtualStatuses(cache, rows, context);
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(TableRowCount(cache, "StatusChanges"), 25000);

  auto row = [&](int64_t AId) {
    const QStringList rows =
        CacheRows(cache, QStringLiteral("SELECT * FROM StatusChanges WHERE ID = %1").arg(AId));
    return rows.value(0);
  };
  // The marked row gets no creation time, and its Start is the created_at of lead 7, taken over
  // without the hour shift.
  EXPECT_EQ(row(1), "1/3000000000/2/NULL/NULL/2024-01-01 09:00:00/7/142/9/141/9/1/1/1");
  // Here 1000 seconds plus 3 hours gives 03:16:40, and an update time of "0" becomes NULL. The old
  // pipeline, not set above, is stored as the current one, 9.
  EXPECT_EQ(row(25000),
            "25000/3000000000/2/1970-01-01 03:16:40/NULL/1970-01-01 03:33:20/7/142/9/141/9/1/1/NULL");
}
