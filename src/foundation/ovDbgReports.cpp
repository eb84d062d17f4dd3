/*
 * Builds the process-wide logger and turns exceptions into log lines and, where allowed, an error
 * dialog. Initialize prepares the folder and the appender, then publishes a raw pointer while the
 * caller keeps ownership, so the logger is reachable only as long as the returned object lives.
 * Single messages and joined value lists both end in Log, which filters by level and hands the
 * entry to the appender. The exception handlers first discard aborts, then compose one text from
 * the free functions at the end, which prefer the details of our own Exception and fall back to
 * what std::exception offers.
 */
#include "ovDbgReports.h"

#include "ovException.h"
#include "ovFunctions.h"
#include "ovGlobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <typeinfo>

namespace {

const QString LoggerName = QStringLiteral("TOvLog");
const QString LogPattern = QStringLiteral("%d %p [%c] - %m%n");
const QString LogDateFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz");
constexpr TLogLevel RootLevel = TLogLevel::debug;

// A text joins the ones before it with a TAB, unless nothing has been written yet.
void AppendValue(QString& AText, const QString& AValue) {
  // The test is on the text so far, not on a count of values: "", "a", "", "b" gives "a", two
  // TABs, "b", so leading empty values leave no trace while later ones keep their column.
  if (!AText.isEmpty())
    AText += u'\t';
  AText += AValue;
}

bool OnMainThread() {
  // Without an application object no thread counts as the main one, so no dialog is shown then.
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

} // namespace

std::unique_ptr<TOvLog> TOvLog::Initialize(const QString& ADirectory) {
  // cleanPath drops a trailing slash, so "logs" and "logs/" both become "logs/" and the file name
  // can be appended directly.
  const QString directory = QDir::cleanPath(ADirectory) + u'/';
  if (!QDir().mkpath(directory))
    throw Exception(QStringLiteral("Cannot create the log folder %1").arg(directory));
  auto appender = std::make_unique<TLogRollingFileAppender>(
      directory + LogFileName, std::make_unique<TLogPatternLayout>(LogPattern, LogDateFormat));
  // The constructor is private, which rules out std::make_unique here.
  std::unique_ptr<TOvLog> log(new TOvLog(directory, std::move(appender)));
  FInstance.store(log.get());
  log->Info(QStringLiteral("Starting. Version: %1").arg(GetAppVersion()));
  return log;
}

// The file name is read before the appender is moved from; this relies on FLogFilePath being
// declared before FAppender.
TOvLog::TOvLog(QString ADirectory, std::unique_ptr<TLogRollingFileAppender> AAppender)
    : FDirectory(std::move(ADirectory)), FLogFilePath(AAppender->FileName()),
      FAppender(std::move(AAppender)) {}

TOvLog::~TOvLog() {
  TOvLog* self = this;
  // Clears the pointer only if it still names this logger, so destroying an older one leaves a
  // newer one registered.
  FInstance.compare_exchange_strong(self, nullptr);
}

void TOvLog::SetErrorDialog(std::shared_ptr<IErrorDialog> ADialog) {
  FErrorDialog = std::move(ADialog);
}

void TOvLog::Log(TLogLevel ALevel, const QString& AMessage) {
  if (ALevel < RootLevel || ALevel == TLogLevel::off)
    return;
  FAppender->Append({QDateTime::currentDateTime(), ALevel, LoggerName, AMessage});
}

void TOvLog::LogValues(TLogLevel ALevel, std::initializer_list<QVariant> AValues) {
  QString text;
  for (const QVariant& value : AValues)
    AppendValue(text, value.toString());
  Log(ALevel, text);
}

void TOvLog::Info(std::initializer_list<QVariant> AValues) {
  LogValues(TLogLevel::info, AValues);
}

void TOvLog::DebugValues(std::initializer_list<QVariant> AValues) {
  LogValues(TLogLevel::debug, AValues);
}

void TOvLog::WarnValues(std::initializer_list<QVariant> AValues) {
  LogValues(TLogLevel::warn, AValues);
}

void TOvLog::ErrorValues(std::initializer_list<QVariant> AValues) {
  LogValues(TLogLevel::error, AValues);
}

void TOvLog::FatalValues(std::initializer_list<QVariant> AValues) {
  LogValues(TLogLevel::fatal, AValues);
}

void TOvLog::LogException(TLogLevel ALevel, const QString& ASender,
                          const std::exception& AException, const QString& AWhere) {
  QString text;
  if (!ASender.isEmpty())
    AppendValue(text, ASender);
  // An empty AWhere after a sender still adds its TAB, leaving two TABs before the class name.
  AppendValue(text, AWhere);
  AppendValue(text, ExceptionText(AException));
  AppendValue(text, QStringLiteral("\r\nSTACK:\r\n"));
  AppendValue(text, ExceptionStackTrace(AException));
  Log(ALevel, text);
}

void TOvLog::ExceptionHandlerError(const QString& ASender, const std::exception& AException) {
  if (IsAbort(AException))
    return;
  LogException(TLogLevel::error, ASender, AException, {});
  if (IsSilent() || !FErrorDialog || !OnMainThread())
    return;
  FErrorDialog->SetLogFilePath(FLogFilePath);
  FErrorDialog->ShowModal(AException);
}

void TOvLog::ExceptionHandlerWarn(const QString& ASender, const std::exception& AException,
                                  const QString& AWhere) {
  if (!IsAbort(AException))
    LogException(TLogLevel::warn, ASender, AException, AWhere);
}

bool IsAbort(const std::exception& AException) {
  // The pointer form of the cast yields null instead of throwing, and classes derived from EAbort
  // match too.
  return dynamic_cast<const EAbort*>(&AException) != nullptr;
}

QString ExceptionClassName(const std::exception& AException) {
  if (const auto* own = dynamic_cast<const Exception*>(&AException))
    return own->ClassName();
  // typeid on a reference to a polymorphic type gives the class actually thrown, not
  // std::exception.
  return DemangledClassName(typeid(AException));
}

QString ExceptionMessage(const std::exception& AException) {
  if (const auto* own = dynamic_cast<const Exception*>(&AException))
    return own->Message();
  return QString::fromUtf8(AException.what());
}

QString ExceptionText(const std::exception& AException) {
  return ExceptionClassName(AException) + u' ' + ExceptionMessage(AException);
}

QString ExceptionStackTrace(const std::exception& AException) {
  if (const auto* own = dynamic_cast<const Exception*>(&AException))
    return own->StackTrace();
  return {};
}
