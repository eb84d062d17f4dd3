/*
 * Splits paths by position: two helpers find the name's start and the extension's dot, and the
 * public functions cut there.
 */
#include "FileNameParts.h"

namespace {

qsizetype NameStart(const QString& APath) {
  return std::max(APath.lastIndexOf(u'/'), APath.lastIndexOf(u'\\')) + 1;
}

// The position of the extension's dot in the path, -1 without an extension.
qsizetype ExtensionDot(const QString& APath) {
  const qsizetype dot = APath.lastIndexOf(u'.');
  // In "a.b/c" the dot at 1 lies before the name's start at 4, so it belongs to a folder and gives
  // -1.
  return dot >= NameStart(APath) && dot + 1 < APath.size() ? dot : -1;
}

} // namespace

QString FileNamePart(const QString& APath) {
  return APath.mid(NameStart(APath));
}

QString FileExtension(const QString& APath) {
  const qsizetype dot = ExtensionDot(APath);
  return dot < 0 ? QString() : APath.mid(dot);
}

QString FileBaseName(const QString& APath) {
  const qsizetype start = NameStart(APath);
  const qsizetype dot = ExtensionDot(APath);
  return APath.mid(start, (dot < 0 ? APath.size() : dot) - start);
}
