/*
 * Translates between CRM field paths, column kinds and record page paths. The lookup table is
 * built once, from fixed field names and from paths derived from the names of the identifier
 * kinds, and whole paths are looked up in it without regard to case. The reverse reading of
 * "table:ID" does not use that table: it rebuilds the kind's name from the table name, so both
 * directions rely on how the kinds are named.
 */
#include "ovDataScheme.h"

#include "CrmTypes.h"
#include "ovGlobals.h"

void TTypeByPath::Add(const QString& APathAlias, TFieldType AType) {
  const QString key = APathAlias.toUpper();
  // QHash::insert would silently replace an existing entry. "id" and "ID" count as the same path.
  if (FItems.contains(key))
    throw Exception(QStringLiteral("Duplicates not allowed: %1").arg(APathAlias));
  FItems.insert(key, AType);
}

TFieldType TTypeByPath::Find(const QString& APath) const {
  return FItems.value(APath.toUpper(), TFieldType::ftUnknown);
}

namespace {

TTypeByPath BuildTypeByPath() {
  using enum TFieldType;
  TTypeByPath paths;
  // These match only as whole paths: "created_at" is found, "Deals:created_at" is not.
  const std::pair<const char*, TFieldType> fixed[] = {
      {"id", ftInteger},
      {"name", ftString},
      {"sale", ftDouble},
      {"is_deleted", ftBoolean},
      {"responsible_user_id", ftInteger},
      {"status_id", ftInteger},
      {"created_by", ftInteger},
      {"created_at", ftDatetime},
      {"updated_at", ftDatetime},
      {"closed_at", ftDatetime},
      {"company_id", ftInteger},
      {"pipeline_id", ftInteger},
      {"tags", ftisMultiple},
      {"accomplices", ftisMultiple},
      {"Participants", ftisMultiple},
      {"Overdue", ftBoolean},
      {"AmoCRM_EventsAmoStyle_Leads:UpdateDate", ftDatetime},
      {"DURATION", ftDuration},
  };
  for (const auto& [path, type] : fixed)
    paths.Add(QString::fromLatin1(path), type);
  // Kinds from ftIndex to ftIndexProducts must be consecutive and all start with "ftIndex", or
  // building the table raises. ftIndexDeals adds "Deals:ID", and ftIndex itself adds ":ID".
  for (int i = int(ftIndex); i <= int(ftIndexProducts); ++i)
    paths.Add(TOvDataScheme::FieldTypeIndexToEntityTableName(TFieldType(i)) + QStringLiteral(":ID"),
              TFieldType(i));
  return paths;
}

const QString IndexPrefix = QStringLiteral("ftIndex");

} // namespace

const TTypeByPath& TypeByPath() {
  // Built on the first call, which must come after IndexPrefix has been initialized.
  static const TTypeByPath paths = BuildTypeByPath();
  return paths;
}

TFieldType FieldPathToFieldType(const QString& APath) {
  return TypeByPath().Find(APath);
}

bool TOvDataScheme::TryFieldPathToFieldTypeIndex(const QString& APath, TFieldType& AType) {
  if (APath.toLower() == u"id") {
    AType = TFieldType::ftIndex;
    return false;
  }
  QString field, table;
  SplitFieldPath(APath, field, table);
  if (field.compare(u"ID", Qt::CaseInsensitive) != 0)
    return false;
  QString entity = table.toLower();
  // An empty string has no first character to change; the name looked up is then just "ftIndex".
  if (!entity.isEmpty())
    entity[0] = entity[0].toUpper();
  if (const std::optional<TFieldType> type = EnumFromName<TFieldType>(IndexPrefix + entity)) {
    AType = *type;
    return true;
  }
  return false;
}

QString TOvDataScheme::FieldTypeIndexToEntityTableName(TFieldType AType) {
  const QString name = EnumName(AType);
  if (!EnumInRange<TFieldType>(int(AType)) || !name.startsWith(IndexPrefix))
    TovSysUtils::ValueNotSupported(QStringLiteral("TFieldType.") + name,
                                   QStringLiteral("TOvDataScheme.FieldTypeIndexToEntityTableName"));
  // The prefix has 7 characters, so "ftIndexDeals" leaves "Deals".
  return name.mid(IndexPrefix.size());
}

bool TOvDataScheme::MatchFieldTypeUrlPath(TFieldType AType, QString& APath) {
  using enum TFieldType;
  static const std::pair<TFieldType, const char*> pages[] = {
      {ftIndexDeals, "crm/deal/show"},
      {ftIndexLeads, "crm/lead/show"},
      {ftIndexInvoices, "crm/invoice/show"},
      {ftIndexQuotes, "crm/quote/show"},
      {ftIndexCompanies, "crm/company/show"},
      {ftIndexContacts, "crm/contact/show"},
      {ftIndexUsers, "company/personal/user"},
      {ftIndexTasks, "company/personal/user/0/tasks/task/view"},
      {ftIndexProducts, "crm/product/show"},
  };
  for (const auto& [type, path] : pages)
    if (type == AType) {
      APath = QString::fromLatin1(path);
      return true;
    }
  // APath is left unchanged here, as for ftIndex, which names no table.
  return false;
}
