#pragma once

#include "LogLevel.h"

#include <QDateTime>
#include <QString>
#include <vector>

// One message on its way to the log.
struct TLogEvent {
  QDateTime Time;
  TLogLevel Level = TLogLevel::info;
  QString LoggerName;
  QString Message;
};

// Turns an event into a line of text by a pattern: %d the time (in the date format),
// %p the level name, %c the logger name, %m the message, %n a line end, %% a percent sign.
// Any other character is copied.
class TLogPatternLayout {
public:
  // ADateFormat is a QDateTime format, such as "yyyy-MM-dd'T'HH:mm:ss.zzz".
  TLogPatternLayout(const QString& APattern, QString ADateFormat);

  QString Format(const TLogEvent& AEvent) const;

private:
  enum class TPart : uint8_t { Literal, Date, Level, Logger, Message };
  struct TToken {
    TPart Part;
    QString Text;
  };

  std::vector<TToken> FTokens;
  QString FDateFormat;
};
