/*
 * Bridges C++ function bodies to SQLite scalar functions. RegisterFunction keeps shared, immutable
 * function objects in one process-wide, mutex-guarded registry; InstallFunctions walks it and
 * creates each entry on a given connection. SQLite then calls CallFunction, which recovers the
 * object from the user data, wraps the raw values and context, and runs the body. A connection
 * keeps its own reference, so replacing a registry entry does not disturb connections opened
 * earlier.
 */
#include "ovSQLiteFuncManager.h"

#include "ovException.h"
#include "ovSQLEmbeddedFunctions.h"

#include <map>
#include <mutex>
#include <sqlite3.h>
#include <utility>

bool TSQLFuncArgs::IsNull(int AIndex) const {
  return sqlite3_value_type(FValues[AIndex]) == SQLITE_NULL;
}

QString TSQLFuncArgs::Text(int AIndex) const {
  // SQLite returns a null pointer for SQL NULL, which becomes a null QString. The text is fetched
  // before its byte count, because the conversion to UTF-8 decides that length.
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(FValues[AIndex]));
  return text ? QString::fromUtf8(text, sqlite3_value_bytes(FValues[AIndex])) : QString();
}

int64_t TSQLFuncArgs::Int64(int AIndex) const {
  return sqlite3_value_int64(FValues[AIndex]);
}

void TSQLFuncResult::SetNull() {
  sqlite3_result_null(FContext);
}

void TSQLFuncResult::SetText(const QString& AValue) {
  const QByteArray text = AValue.toUtf8();
  // SQLITE_TRANSIENT makes SQLite copy the bytes at once; the local buffer is gone when this
  // method returns.
  sqlite3_result_text(FContext, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void TSQLFuncResult::SetInt64(int64_t AValue) {
  sqlite3_result_int64(FContext, AValue);
}

void TSQLFunc::Invoke(const TSQLFuncArgs& AArgs, TSQLFuncResult& AResult) const {
  if (FProc)
    FProc(AArgs, AResult);
}

namespace {

struct TRegistry {
  std::mutex Lock;
  // By upper-cased name and argument count.
  std::map<std::pair<QString, int>, std::shared_ptr<const TSQLFunc>> Functions;
};

TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

void CallFunction(sqlite3_context* AContext, int ACount, sqlite3_value** AValues) {
  const auto& function =
      *static_cast<std::shared_ptr<const TSQLFunc>*>(sqlite3_user_data(AContext));
  TSQLFuncResult result(AContext);
  // A C++ exception must not unwind through SQLite's C frames, so it is turned into an SQL error
  // here.
  try {
    function->Invoke(TSQLFuncArgs(ACount, AValues), result);
  } catch (const Exception& e) {
    sqlite3_result_error(AContext, e.Message().toUtf8().constData(), -1);
  } catch (const std::exception& e) {
    sqlite3_result_error(AContext, e.what(), -1);
  }
}

// Each connection holds its own reference to the function, released when the connection closes
// or the function is created anew on it.
void ReleaseFunction(void* AFunction) {
  delete static_cast<std::shared_ptr<const TSQLFunc>*>(AFunction);
}

} // namespace

void TSQLiteFuncManager::RegisterFunction(const QString& AName, int AArgCount, TSQLProc AProc,
                                          bool ADeterministic) {
  RegisterFunction(
      std::make_shared<const TSQLFunc>(AName, AArgCount, std::move(AProc), ADeterministic));
}

void TSQLiteFuncManager::RegisterFunction(std::shared_ptr<const TSQLFunc> AFunc) {
  TRegistry& registry = Registry();
  const std::lock_guard lock(registry.Lock);
  // SQLite ignores letter case in function names, so "Foo" and "FOO" with one argument share a
  // single entry, while "Foo" with two arguments is another.
  registry.Functions[{AFunc->Name().toUpper(), AFunc->ArgCount()}] = std::move(AFunc);
}

void TSQLiteFuncManager::InstallFunctions(sqlite3* ADb) {
  static std::once_flag embedded;
  // Runs before the lock below is taken, since RegisterFunction locks the same non-recursive
  // mutex.
  std::call_once(embedded, RegisterFunctions);
  TRegistry& registry = Registry();
  const std::lock_guard lock(registry.Lock);
  for (const auto& [key, function] : registry.Functions) {
    const int flags = SQLITE_UTF8 | (function->IsDeterministic() ? SQLITE_DETERMINISTIC : 0);
    auto* held = new std::shared_ptr<const TSQLFunc>(function);
    const int code =
        sqlite3_create_function_v2(ADb, function->Name().toUtf8().constData(), function->ArgCount(),
                                   flags, held, CallFunction, nullptr, nullptr, ReleaseFunction);
    // On failure SQLite has already released the reference through ReleaseFunction.
    if (code != SQLITE_OK)
      throw Exception(QStringLiteral("SQL function %1 cannot be created: %2")
                          .arg(function->Name(), QString::fromUtf8(sqlite3_errstr(code))));
  }
}
