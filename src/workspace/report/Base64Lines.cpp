/*
 * Encodes bytes as base64 text broken into lines.
 */
#include "Base64Lines.h"

#include <algorithm>

QByteArray Base64Lines(const QByteArray& AData) {
  constexpr qsizetype LineLength = 76;
  const QByteArray base64 = AData.toBase64();
  QByteArray lines;
  lines.reserve(base64.size() + base64.size() / LineLength * 2);
  for (qsizetype i = 0; i < base64.size(); i += LineLength) {
    // Breaking before each later line keeps the end bare: 152 characters get one break, empty data
    // none.
    if (i > 0)
      lines += "\r\n";
    lines += QByteArrayView(base64).sliced(i, std::min(LineLength, base64.size() - i));
  }
  return lines;
}
