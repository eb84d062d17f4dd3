#pragma once

// The base of every document whose data comes from a web service, and the stored sessions of
// the web accounts (tokens and settings of each account the user logged in to).

#include "ovDBDocuments.h"

#include <QNetworkAccessManager>
#include <QString>
#include <QStringList>

class TSettings;

class TOnlineDocumentBase : public TCustomBase {
public:
  TOnlineDocumentBase();
  ~TOnlineDocumentBase() override;

  // The progress text of a load, translated, with the step ("(3)") or step and total ("(3/10)")
  // when AStep is above 0; sent to the connection dialog while the document shows one.
  virtual void ShowProgress(const QString& AText, int AStep = 0, int ATotal = 0);
  // The address of the account's portal; the CRM clients know it.
  virtual QString PortalDomainGet() const { return {}; }

  // The settings groups of this document type: its sessions, and the user's report list.
  QString GetSection() const { return SessionsSection(GetTypeName()); }
  QString GetUserReportSection() const;
  // The stored session ids of this document type; AIds is unchanged when there are none.
  void ReadSessionIds(TSettings& ASettings, QStringList& AIds) const;

  // The HTTP client of the descendants' requests (main thread).
  QNetworkAccessManager& RestClient() { return FRestClient; }

  // --- Sessions, by system name (the document type name) ------------------------------------
  static QString SessionsSection(const QString& ASystemName);
  // An id may become a settings group: letters, digits and ".-_@:", at most 255 of them.
  static bool IsValidSessionId(const QString& ASessionId);
  // Stores the data protected, and the id as the one saved last. An id that is not valid
  // raises and nothing is written.
  static void SaveSessionData(TSettings& ASettings, const QString& ASystemName,
                              const QString& ASessionId, const QString& ASessionData);
  // The data of a stored session in clear; False with empty data when there is none (or the id
  // is not valid). Data an older version stored in clear reads as it is and is stored protected.
  static bool LoadSessionData(TSettings& ASettings, const QString& ASystemName,
                              const QString& ASessionId, QString& ASessionData);
  // The id saved last; empty when none.
  static QString LastPortal(TSettings& ASettings, const QString& ASystemName);
  // The connector (OAuth application) chosen last; without one (or -1), 1 for an interface
  // that is Russian only and 0 otherwise.
  static int LastConnector(TSettings& ASettings, const QString& ASystemName);
  static void SaveLastConnector(TSettings& ASettings, const QString& ASystemName,
                                int ALastConnector);
  // The name of a connector's data value: "DataEn" for 0, "DataEx" for 2, else "Data".
  static QString ConnectorToData(int AConnector);
  // A new id: the MD5 of a new braced upper-case GUID, as 32 lower-case hexadecimal digits.
  static QString GenerateSessionId();

private:
  QNetworkAccessManager FRestClient;
};
