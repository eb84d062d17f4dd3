/*
 * Stores the sessions of web accounts in the settings and passes load progress on to the
 * connection dialog. Session data sits under Sessions/system/id/Data, while the values Last and
 * LastConnector lie directly in the system's section, beside the id groups. Saving and loading
 * check the id before it becomes part of a key, and the data goes through the settings' secret
 * object in both directions. Saving also moves Last to that id, which LastPortal later reads back.
 */
#include "ovDataSourceOnline.h"

#include "ovException.h"
#include "ovSecret.h"
#include "ovSettings.h"
#include "ovTranslate.h"

#include <QCryptographicHash>
#include <QSettings>
#include <QUuid>

namespace {

const QString SessionDataValue = QStringLiteral("Data");
const QString LastValue = QStringLiteral("Last");
const QString LastConnectorValue = QStringLiteral("LastConnector");
constexpr qsizetype MaxSessionIdLength = 255;

// The id must have passed IsValidSessionId: QSettings takes a slash as a group separator, so an id
// holding one would land in a deeper group.
QString SessionKey(const QString& ASystemName, const QString& ASessionId) {
  return TOnlineDocumentBase::SessionsSection(ASystemName) + u'/' + ASessionId + u'/' +
         SessionDataValue;
}

QString SectionValueKey(const QString& ASystemName, const QString& AValue) {
  return TOnlineDocumentBase::SessionsSection(ASystemName) + u'/' + AValue;
}

} // namespace

TOnlineDocumentBase::TOnlineDocumentBase() = default;

TOnlineDocumentBase::~TOnlineDocumentBase() = default;

void TOnlineDocumentBase::ShowProgress(const QString& AText, int AStep, int ATotal) {
  // Holding the locked pointer keeps the dialog alive until SendMessage returns.
  const auto dialog = Dialog();
  if (!dialog || !GetIsShowDialog())
    return;
  QString text = TranslateText(AText);
  if (AStep > 0)
    text = ATotal > 0 ? QStringLiteral("%1(%2/%3)").arg(text).arg(AStep).arg(ATotal)
                      : QStringLiteral("%1(%2)").arg(text).arg(AStep);
  dialog->SendMessage(ProgressMessageID, text);
}

QString TOnlineDocumentBase::GetUserReportSection() const {
  return QStringLiteral("UserReports/") + GetTypeName();
}

void TOnlineDocumentBase::ReadSessionIds(TSettings& ASettings, QStringList& AIds) const {
  QSettings& ini = ASettings.Ini();
  ini.beginGroup(GetSection());
  // allKeys also counts values and nested keys, so a section holding just Last counts as existing
  // and AIds is emptied.
  const bool exists = !ini.allKeys().isEmpty();
  // childGroups leaves out plain values, so Last and LastConnector don't turn up as ids.
  const QStringList groups = ini.childGroups();
  // The group must be closed before the early return, or later keys on the shared settings object
  // would get its prefix.
  ini.endGroup();
  if (!exists)
    return;
  AIds.clear();
  for (const QString& id : groups)
    if (IsValidSessionId(id))
      AIds.append(id);
}

QString TOnlineDocumentBase::SessionsSection(const QString& ASystemName) {
  return QStringLiteral("Sessions/") + ASystemName;
}

bool TOnlineDocumentBase::IsValidSessionId(const QString& ASessionId) {
  if (ASessionId.isEmpty() || ASessionId.size() > MaxSessionIdLength)
    return false;
  for (const QChar c : ASessionId) {
    // Comparing code units with ASCII ranges refuses accented letters and non-Latin digits, and
    // also the slash and backslash that QSettings treats specially.
    const char16_t u = c.unicode();
    const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                         (u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u'_' ||
                         u == u'@' || u == u':';
    if (!allowed)
      return false;
  }
  return true;
}

void TOnlineDocumentBase::SaveSessionData(TSettings& ASettings, const QString& ASystemName,
                                          const QString& ASessionId, const QString& ASessionData) {
  if (!IsValidSessionId(ASessionId))
    throw Exception(QStringLiteral("Session id \"%1\" is not valid").arg(ASessionId));
  QSettings& ini = ASettings.Ini();
  ini.setValue(SessionKey(ASystemName, ASessionId), ASettings.Secret().Protect(ASessionData));
  ini.setValue(SectionValueKey(ASystemName, LastValue), ASessionId);
  ini.sync();
}

bool TOnlineDocumentBase::LoadSessionData(TSettings& ASettings, const QString& ASystemName,
                                          const QString& ASessionId, QString& ASessionData) {
  // Cleared first, so each False return leaves the data empty.
  ASessionData.clear();
  if (!IsValidSessionId(ASessionId))
    return false;
  QSettings& ini = ASettings.Ini();
  const QString key = SessionKey(ASystemName, ASessionId);
  if (!ini.contains(key))
    return false;
  const QString stored = ini.value(key).toString();
  ASessionData = ASettings.Secret().Unprotect(stored);
  // Converts a value stored in clear; the next load finds it protected and skips this write. An
  // empty value stays as it is.
  if (!stored.isEmpty() && !TSecret::IsProtected(stored)) {
    ini.setValue(key, ASettings.Secret().Protect(stored));
    ini.sync();
  }
  return true;
}

QString TOnlineDocumentBase::LastPortal(TSettings& ASettings, const QString& ASystemName) {
  return ASettings.Ini().value(SectionValueKey(ASystemName, LastValue)).toString();
}

int TOnlineDocumentBase::LastConnector(TSettings& ASettings, const QString& ASystemName) {
  bool isNumber = false;
  const int stored =
      ASettings.Ini().value(SectionValueKey(ASystemName, LastConnectorValue)).toInt(&isNumber);
  // A missing or non-numeric value leaves isNumber false and takes the default, which is not
  // written back.
  if (isNumber && stored != -1)
    return stored;
  return ASettings.IsRussianOnly() ? 1 : 0;
}

void TOnlineDocumentBase::SaveLastConnector(TSettings& ASettings, const QString& ASystemName,
                                            int ALastConnector) {
  QSettings& ini = ASettings.Ini();
  ini.setValue(SectionValueKey(ASystemName, LastConnectorValue), ALastConnector);
  ini.sync();
}

QString TOnlineDocumentBase::ConnectorToData(int AConnector) {
  switch (AConnector) {
  case 0:
    return QStringLiteral("DataEn");
  case 2:
    return QStringLiteral("DataEx");
  default:
    return SessionDataValue;
  }
}

// The 32 hexadecimal digits pass IsValidSessionId, so the result can serve as a settings group
// directly.
QString TOnlineDocumentBase::GenerateSessionId() {
  const QByteArray guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toUtf8();
  return QString::fromLatin1(QCryptographicHash::hash(guid, QCryptographicHash::Md5).toHex());
}
