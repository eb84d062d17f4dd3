#pragma once

// Writes JSON records of the CRM interfaces into cache tables described by column definitions.
//
// Dates and times are stored in one form, as text in UTC plus the context's time shift:
// "yyyy-mm-dd hh:nn:ss" for a date-time, "yyyy-mm-dd" for a date, "hh:nn:ss" for a time. The
// SQL functions of the program (DurationWorkTime) and the report queries read them so.

#include "ovDBHelpers.h"
#include "ovFunctions.h"

#include <QStringList>

// What a list write did: the rows written, and for each record left out the reason.
struct TJsonWriteResult {
  int Written = 0;
  QStringList Failures;
};

// Writes one record with INSERT OR REPLACE, binding only the columns that have a value. False,
// and nothing written, when AValue is no object. A value that does not convert raises
// EConvertError.
bool InsertJsonObject(TSQLiteConnection& AConnection, const QString& ATableName,
                      const TSQLiteFDefs& ADefs, const TJson& AValue,
                      const TJsonLoadContext& AContext);

// Write a JSON array of records with one prepared statement of the form, bound row by row, in
// one transaction. A record that is no object or has a value that does not convert is left out
// and its reason logged; a database failure rolls the whole list back and raises.
TJsonWriteResult InsertJsonObjects(TSQLiteConnection& AConnection, const QString& ATableName,
                                   const TSQLiteFDefs& ADefs, const TJson& AObjects,
                                   const TJsonLoadContext& AContext);
TJsonWriteResult UpdateJsonObjects(TSQLiteConnection& AConnection, const QString& ATableName,
                                   const TSQLiteFDefs& ADefs, const TJson& AObjects,
                                   const TJsonLoadContext& AContext);
TJsonWriteResult UpsertJsonObjects(TSQLiteConnection& AConnection, const QString& ATableName,
                                   const TSQLiteFDefs& ADefs, const TJson& AObjects,
                                   const TJsonLoadContext& AContext);
// Inserts the records whose key is new and updates the others (only when there are columns
// besides the key). Raises "PrimaryKey not found, TableName[t]" without a key.
TJsonWriteResult InsertOrUpdateJsonObjects(TSQLiteConnection& AConnection,
                                           const QString& ATableName, const TSQLiteFDefs& ADefs,
                                           const TJson& AObjects, const TJsonLoadContext& AContext);
