#pragma once

// Typed columns of CRM cache tables: each knows its SQLite type and the value it stores for a
// value of the service's JSON reply. Values are bound to statements, never written into SQL text;
// JSON null is stored as NULL by every column.

#include "ovFunctions.h"
#include "ovSQLite.h"
#include "ovSQLiteFDefs.h"

#include <QString>

// A string's own text; the JSON text of any other value.
QString JsonValueText(const TJson& AValue);

// Cleans a text of the service as the cache stores it: double quotes, "№" and "!" removed, "/"
// replaced by a blank and "&" by " and ".
QString CleanCrmText(const QString& AText);

// One column of a cache table. A column class may be named after its column: "Tc" followed by
// the column name.
class TcColumn {
public:
  explicit TcColumn(QString AName = {}, QString AJSONPath = {});
  TcColumn(const TcColumn&) = delete;
  TcColumn& operator=(const TcColumn&) = delete;
  virtual ~TcColumn() = default;

  // The name, or the class name without its first two characters.
  QString Name() const;
  // The path of the value in a record (member names separated by "."): by default the name in
  // lower case.
  QString JSonPath() const;
  QString Title() const { return FTitle.isEmpty() ? Name() : FTitle; }
  QString Alias() const { return FAlias.isEmpty() ? Name() : FAlias; }
  void SetName(QString AName) { FName = std::move(AName); }
  void SetJSonPath(QString APath) { FJsonPath = std::move(APath); }
  void SetTitle(QString ATitle) { FTitle = std::move(ATitle); }
  void SetAlias(QString AAlias) { FAlias = std::move(AAlias); }

  // The column holds several values joined by "|".
  bool IsMultiple() const { return FIsMultiple; }
  void SetIsMultiple(bool AValue) { FIsMultiple = AValue; }
  // A user-field column chosen for the report.
  bool Visible() const { return FVisible; }
  void SetVisible(bool AValue) { FVisible = AValue; }
  // A text stored as the column's value of every row instead of a value from the record; empty
  // for none.
  const QString& Constant() const { return FConstant; }
  void SetConstant(QString AValue) { FConstant = std::move(AValue); }

  // The stored value of one JSON value. The base stores the value's JSON text (a string's own
  // text), an empty text for a text that is empty or a single blank.
  virtual TSQLiteValue JSONArrToSQL(const TJson& AJSONValue, const TJsonLoadContext& AContext) const;
  // The type of the column in CREATE TABLE.
  virtual QString SQLType() const { return QStringLiteral("TEXT"); }

private:
  QString FAlias;
  QString FJsonPath;
  QString FName;
  QString FTitle;
  bool FIsMultiple = false;
  bool FVisible = false;
  QString FConstant;
};

// A text of at most 4000 characters, cleaned (CleanCrmText).
class TcString : public TcColumn {
public:
  using TcColumn::TcColumn;
  TSQLiteValue JSONArrToSQL(const TJson& AJSONValue, const TJsonLoadContext& AContext) const override;
};

// A JSON number, or a text holding one; NULL for anything else.
class TcDouble : public TcColumn {
public:
  using TcColumn::TcColumn;
  TSQLiteValue JSONArrToSQL(const TJson& AJSONValue, const TJsonLoadContext& AContext) const override;
  QString SQLType() const override { return QStringLiteral("REAL"); }
};

// A whole number from 0 up to the 64-bit maximum, given as a number or a text; 0 for anything
// else.
class TcInteger : public TcColumn {
public:
  using TcColumn::TcColumn;
  TSQLiteValue JSONArrToSQL(const TJson& AJSONValue, const TJsonLoadContext& AContext) const override;
  QString SQLType() const override { return QStringLiteral("INTEGER"); }
};

class TcIDBase : public TcInteger {
public:
  using TcInteger::TcInteger;
};

// A numeric record id, the table's key.
class TcID : public TcIDBase {
public:
  using TcIDBase::TcIDBase;
  QString SQLType() const override { return QStringLiteral("INTEGER PRIMARY KEY"); }
};

// A record id stored as the text the service sent, so that composite ids ("12_7") and ids of any
// size stay as they are.
class TcIDString : public TcIDBase {
public:
  using TcIDBase::TcIDBase;
  TSQLiteValue JSONArrToSQL(const TJson& AJSONValue, const TJsonLoadContext& AContext) const override;
  QString SQLType() const override { return QStringLiteral("TEXT PRIMARY KEY"); }
};

// An event id: a cleaned text, the table's key.
class TcIDEvents : public TcString {
public:
  using TcString::TcString;
  QString SQLType() const override { return QStringLiteral("TEXT PRIMARY KEY"); }
};

// An event id of the second id space: the value's text followed by "-2".
class TcIDEvents2 : public TcIDEvents {
public:
  using TcIDEvents::TcIDEvents;
  TSQLiteValue JSONArrToSQL(const TJson& AJSONValue, const TJsonLoadContext& AContext) const override;
};

// A date-time text: stored as it stands when it holds ":", else NULL.
class TcDateTime : public TcColumn {
public:
  using TcColumn::TcColumn;
  TSQLiteValue JSONArrToSQL(const TJson& AJSONValue, const TJsonLoadContext& AContext) const override;
  QString SQLType() const override { return QStringLiteral("DATETIME"); }
};

// Unix seconds, stored as "yyyy-mm-dd hh:nn:ss" in UTC shifted by the context's time offset.
class TcDateTimeUnix : public TcDateTime {
public:
  using TcDateTime::TcDateTime;
  TSQLiteValue JSONArrToSQL(const TJson& AJSONValue, const TJsonLoadContext& AContext) const override;

  // The stored date-time of Unix seconds given as text: NULL for "0", for a text that is no
  // whole number, and for a shifted moment before 1970 or after the year 9999.
  static TSQLiteValue DateTimeToSQL(const QString& AUnixSeconds, const TJsonLoadContext& AContext);
};

// 1 when the value's text in lower case is "true" or "1", else 0.
class TcBoolean : public TcColumn {
public:
  using TcColumn::TcColumn;
  TSQLiteValue JSONArrToSQL(const TJson& AJSONValue, const TJsonLoadContext& AContext) const override;
  QString SQLType() const override { return QStringLiteral("BOOLEAN"); }
};

// An array of objects, stored as the texts at ItemPath of its items joined by "|", with
// double quotes, "№", "#", "(", ")", "!" and "/" removed and "&" replaced by " and ". A value
// that is not an array gives an empty text.
class TcArray : public TcColumn {
public:
  using TcColumn::TcColumn;
  TSQLiteValue JSONArrToSQL(const TJson& AJSONValue, const TJsonLoadContext& AContext) const override;
  virtual QString ItemPath() const { return QStringLiteral("name"); }
};
