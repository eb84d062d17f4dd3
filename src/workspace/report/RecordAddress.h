#pragma once

// Addresses of CRM record pages. Only a whole number identifies a record, and only http and
// https addresses are made.

#include <QString>
#include <QStringView>
#include <QUrl>

#include <cstdint>

// A whole number, the identifier of a record.
bool ParseIdentifier(QStringView AText, int64_t& AIdentifier);
// True for an address, or an address template, that starts with http:// or https://.
bool IsWebAddress(const QString& ATemplate);

// The record's page on the account's portal: https://<domain>/<record path>/<identifier>/.
// Invalid when the domain is no plain host (with an optional port) or the record path is empty.
QUrl CrmRecordUrl(const QString& APortalDomain, const QString& ARecordPath, int64_t AIdentifier);
// The address template with "%d" standing for the identifier. Invalid unless that is an http or
// https address with a host.
QUrl RecordUrlFromTemplate(const QString& ATemplate, int64_t AIdentifier);
