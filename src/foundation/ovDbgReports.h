#pragma once

#include "ErrorDialog.h"
#include "LogLevel.h"
#include "LogRollingFileAppender.h"

#include <QString>
#include <QVariant>
#include <atomic>
#include <exception>
#include <initializer_list>
#include <memory>

// The program's logger. Lines have the form "%d %p [%c] - %m%n": the local time as
// yyyy-mm-ddThh:mm:ss.zzz, the level name, "[TOvLog]", " - " and the message.
// Messages below debug are dropped. Logging is safe from any thread.
class TOvLog {
public:
  static inline const QString LogFileName = QStringLiteral("Log.txt");

  // Creates ADirectory with its missing parents, begins "Log.txt" there anew, writes
  // "Starting. Version: ..." and makes the logger the process-wide one. Raises when the
  // directory or the file cannot be made.
  static std::unique_ptr<TOvLog> Initialize(const QString& ADirectory);

  // The process-wide logger, or nullptr when none exists (command-line runs, tests).
  static TOvLog* Instance() { return FInstance.load(); }

  ~TOvLog();
  TOvLog(const TOvLog&) = delete;
  TOvLog& operator=(const TOvLog&) = delete;

  const QString& Directory() const { return FDirectory; }
  const QString& LogFilePath() const { return FLogFilePath; }

  // A silent logger logs errors but shows no dialog.
  bool IsSilent() const { return FIsSilent.load(); }
  void SetIsSilent(bool AValue) { FIsSilent.store(AValue); }

  // The dialog the error handler shows; none shows nothing.
  void SetErrorDialog(std::shared_ptr<IErrorDialog> ADialog);

  void Log(TLogLevel ALevel, const QString& AMessage);
  void Trace(const QString& AMessage) { Log(TLogLevel::trace, AMessage); }
  void Debug(const QString& AMessage) { Log(TLogLevel::debug, AMessage); }
  void Info(const QString& AMessage) { Log(TLogLevel::info, AMessage); }
  void Warn(const QString& AMessage) { Log(TLogLevel::warn, AMessage); }
  void Error(const QString& AMessage) { Log(TLogLevel::error, AMessage); }
  void Fatal(const QString& AMessage) { Log(TLogLevel::fatal, AMessage); }

  // Value forms: the values' texts joined by TAB (no TAB before the first non-empty text).
  void Info(std::initializer_list<QVariant> AValues);
  void DebugValues(std::initializer_list<QVariant> AValues);
  void WarnValues(std::initializer_list<QVariant> AValues);
  void ErrorValues(std::initializer_list<QVariant> AValues);
  void FatalValues(std::initializer_list<QVariant> AValues);

  // The application-wide handler: logs the exception with its stack at error level and, unless
  // silent or off the main thread, shows the error dialog. An abort is ignored.
  void ExceptionHandlerError(const QString& ASender, const std::exception& AException);
  // Logs the exception with its stack at warning level, with the context AWhere; shows nothing.
  // An abort is ignored.
  void ExceptionHandlerWarn(const QString& ASender, const std::exception& AException,
                            const QString& AWhere = {});

private:
  TOvLog(QString ADirectory, std::unique_ptr<TLogRollingFileAppender> AAppender);

  void LogValues(TLogLevel ALevel, std::initializer_list<QVariant> AValues);
  void LogException(TLogLevel ALevel, const QString& ASender, const std::exception& AException,
                    const QString& AWhere);

  static inline std::atomic<TOvLog*> FInstance = nullptr;

  QString FDirectory;
  QString FLogFilePath;
  std::unique_ptr<TLogRollingFileAppender> FAppender;
  std::shared_ptr<IErrorDialog> FErrorDialog;
  std::atomic<bool> FIsSilent = false;
};

// Texts of any exception, ours or not.
bool IsAbort(const std::exception& AException);
QString ExceptionClassName(const std::exception& AException);
QString ExceptionMessage(const std::exception& AException);
// The class name, a blank and the message.
QString ExceptionText(const std::exception& AException);
// The stack where our exceptions were raised; empty for others.
QString ExceptionStackTrace(const std::exception& AException);
