#include "LogPatternLayout.h"

TLogPatternLayout::TLogPatternLayout(const QString& APattern, QString ADateFormat)
    : FDateFormat(std::move(ADateFormat)) {
  QString literal;
  const auto flushLiteral = [&] {
    if (!literal.isEmpty())
      FTokens.push_back({TPart::Literal, std::exchange(literal, {})});
  };
  for (qsizetype i = 0; i < APattern.size(); ++i) {
    const QChar c = APattern[i];
    if (c != u'%' || i + 1 == APattern.size()) {
      literal += c;
      continue;
    }
    const QChar spec = APattern[++i];
    switch (spec.unicode()) {
    case u'd':
      flushLiteral();
      FTokens.push_back({TPart::Date, {}});
      break;
    case u'p':
      flushLiteral();
      FTokens.push_back({TPart::Level, {}});
      break;
    case u'c':
      flushLiteral();
      FTokens.push_back({TPart::Logger, {}});
      break;
    case u'm':
      flushLiteral();
      FTokens.push_back({TPart::Message, {}});
      break;
    case u'n':
      literal += u'\n';
      break;
    case u'%':
      literal += u'%';
      break;
    default:
      literal += c;
      literal += spec;
    }
  }
  flushLiteral();
}

QString TLogPatternLayout::Format(const TLogEvent& AEvent) const {
  QString line;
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
