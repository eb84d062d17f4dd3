/*
 * Stores each message as QString and as UTF-8, since what() returns a pointer into the UTF-8
 * bytes.
 */
#include "ovException.h"

#include <sstream>

Exception::Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}

void Exception::SetMessage(QString message) {
  FMessage = std::move(message);
  FUtf8 = FMessage.toUtf8();
}

QString Exception::StackTrace() const {
  std::ostringstream out;
  out << FStack;
  return QString::fromStdString(out.str());
}
