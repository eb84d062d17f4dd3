#pragma once

// Scalar SQL functions of the program's own, installed on every connection that TSQLiteConnection
// opens. A function is kept once per name and argument count: registering it again replaces it.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

// The argument values of one call.
class TSQLFuncArgs {
public:
  TSQLFuncArgs(int ACount, sqlite3_value** AValues) : FCount(ACount), FValues(AValues) {}

  int Count() const { return FCount; }
  bool IsNull(int AIndex) const;
  // The value as text (a number in SQLite's text form).
  QString Text(int AIndex) const;
  int64_t Int64(int AIndex) const;

private:
  int FCount;
  sqlite3_value** FValues;
};

// The result of one call; NULL unless set.
class TSQLFuncResult {
public:
  explicit TSQLFuncResult(sqlite3_context* AContext) : FContext(AContext) {}

  void SetNull();
  void SetText(const QString& AValue);
  void SetInt64(int64_t AValue);

private:
  sqlite3_context* FContext;
};

// The body of a function. An exception it raises fails the statement with its message.
using TSQLProc = std::function<void(const TSQLFuncArgs& AArgs, TSQLFuncResult& AResult)>;

// One function: its name, argument count and body. A deterministic function gives the same result
// for the same arguments within a statement, so SQLite may use it in indexes and fold its calls.
class TSQLFunc {
public:
  TSQLFunc(QString AName, int AArgCount, TSQLProc AProc, bool ADeterministic = true)
      : FName(std::move(AName)), FArgCount(AArgCount), FProc(std::move(AProc)),
        FDeterministic(ADeterministic) {}

  const QString& Name() const { return FName; }
  int ArgCount() const { return FArgCount; }
  bool IsDeterministic() const { return FDeterministic; }
  void Invoke(const TSQLFuncArgs& AArgs, TSQLFuncResult& AResult) const;

private:
  QString FName;
  int FArgCount;
  TSQLProc FProc;
  bool FDeterministic;
};

// The registry of the process. Functions reach the connections opened after their registration.
class TSQLiteFuncManager {
public:
  TSQLiteFuncManager() = delete;

  static void RegisterFunction(const QString& AName, int AArgCount, TSQLProc AProc,
                               bool ADeterministic = true);
  static void RegisterFunction(std::shared_ptr<const TSQLFunc> AFunc);
  // Creates every registered function, the program's own ones first registered, on a connection.
  static void InstallFunctions(sqlite3* ADb);
};
