/*
 * Splits the pattern into tokens once, in the constructor, so that Format only joins the pieces
 * for each event. Format changes no member.
 */
#include "LogPatternLayout.h"

#include <optional>

TLogPatternLayout::TLogPatternLayout(const QString& APattern, QString ADateFormat)
    : FDateFormat(std::move(ADateFormat)) {
  const auto partOf = [](QChar ASpec) -> std::optional<TPart> {
    switch (ASpec.unicode()) {
    case u'd':
      return TPart::Date;
    case u'p':
      return TPart::Level;
    case u'c':
      return TPart::Logger;
    case u'm':
      return TPart::Message;
    default:
      return std::nullopt;
    }
  };
  QString literal;
  for (qsizetype i = 0; i < APattern.size(); ++i) {
    const QChar c = APattern[i];
    // A percent sign that ends the pattern has no conversion after it and is copied as text.
    if (c != u'%' || i + 1 == APattern.size()) {
      literal += c;
      continue;
    }
    const QChar conversion = APattern[++i];
    if (conversion == u'n') {
      literal += u'\n';
    } else if (conversion == u'%') {
      literal += u'%';
    } else if (const std::optional<TPart> part = partOf(conversion)) {
      // Text gathered so far goes in before the part, which keeps the pattern's order: "[%p] %m%n"
      // becomes "[", Level, "] ", Message and a line end.
      if (!literal.isEmpty())
        FTokens.push_back({TPart::Literal, std::exchange(literal, {})});
      FTokens.push_back({*part, {}});
    } else {
      // An unknown conversion such as "%x" is kept with its percent sign.
      literal += c;
      literal += conversion;
    }
  }
  if (!literal.isEmpty())
    FTokens.push_back({TPart::Literal, literal});
}

QString TLogPatternLayout::Format(const TLogEvent& AEvent) const {
  QString line;
  // The 64 extra characters leave room for the other parts; a longer line still grows as needed.
  line.reserve(AEvent.Message.size() + 64);
  for (const TToken& token : FTokens) {
    switch (token.Part) {
    case TPart::Literal:
      line += token.Text;
      break;
    case TPart::Date:
      line += AEvent.Time.toString(FDateFormat);
      break;
    case TPart::Level:
      line += EnumName(AEvent.Level);
      break;
    case TPart::Logger:
      line += AEvent.LoggerName;
      break;
    case TPart::Message:
      line += AEvent.Message;
      break;
    }
  }
  return line;
}
