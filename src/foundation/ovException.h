#pragma once

#include <QString>
#include <boost/stacktrace.hpp>
#include <exception>

// Base of every exception the program raises: a message, and the stack where it was built.
class Exception : public std::exception {
public:
  explicit Exception(QString message);

  const QString& Message() const { return FMessage; }
  void SetMessage(QString message);

  // The class name shown in log lines ("Exception", "EUserReview", ...).
  virtual QString ClassName() const { return QStringLiteral("Exception"); }

  // The stack at construction, one frame a line.
  QString StackTrace() const;

  const char* what() const noexcept override { return FUtf8.constData(); }

private:
  QString FMessage;
  QByteArray FUtf8;
  boost::stacktrace::stacktrace FStack;
};

// Ends an operation silently: handlers neither log nor show it.
class EAbort : public Exception {
public:
  EAbort() : Exception(QStringLiteral("Operation aborted")) {}
  QString ClassName() const override { return QStringLiteral("EAbort"); }
};

// A text that does not convert to the value asked for.
class EConvertError : public Exception {
public:
  using Exception::Exception;
  QString ClassName() const override { return QStringLiteral("EConvertError"); }
};
