/*
 * Names entity bundles, looks up pipeline statuses and takes column labels apart. Enumeration
 * names read from XML or JSON are matched ignoring case, and an unknown one falls back to a
 * default instead of raising. A label is split in two steps, first the kind after "#", then the
 * table before ":".
 */
#include "CrmTypes.h"

namespace {

// E{} is the zero value, so the fallback relies on Void and Plain standing first in their
// enumerations.
template <typename E> E EnumAttribute(const QDomElement& ANode, const QString& AName) {
  return EnumFromName<E>(ANode.attribute(AName), Qt::CaseInsensitive).value_or(E{});
}

} // namespace

TovEntityBundle TovEntityBundle::FromNodeAttributes(const QDomElement& AReportNode) {
  return {
      EnumAttribute<TovEntityType>(AReportNode, QStringLiteral("EntityType")),
      EnumAttribute<TovEntityType>(AReportNode, QStringLiteral("SubEntityType")),
      EnumAttribute<TovReportSpecification>(AReportNode, QStringLiteral("BundleSpecification"))};
}

QString TovEntityBundle::GetReportTitle(bool ALocalize) const {
  if (Typ == TovEntityType::Void)
    return {};
  QString title = EnumToString(Typ, ALocalize);
  if (SubType != TovEntityType::Void)
    title += u' ' + EnumToString(SubType, ALocalize);
  if (Specification != TovReportSpecification::Plain)
    title += u' ' + EnumToString(Specification, ALocalize);
  return title;
}

ENotSupported::ENotSupported(const TovEntityBundle& ABundle)
    : Exception(QStringLiteral("TovEntityBundle is not supported : (%1, %2, %3)")
                    .arg(EnumToString(ABundle.Typ, false), EnumToString(ABundle.SubType, false),
                         EnumToString(ABundle.Specification, false))) {}

TCrmStatus& TCrmStatusDictionary::AddOrSetValue(TCrmStatus AStatus) {
  // Indexing creates an empty entry for a new id, and the id is read before AStatus is moved from.
  // Map nodes stay put, so the returned reference survives later additions.
  TCrmStatus& stored = FItems[AStatus.Id];
  stored = std::move(AStatus);
  return stored;
}

const TCrmStatus* TCrmStatusDictionary::Find(int64_t AId) const {
  const auto it = FItems.find(AId);
  return it == FItems.end() ? nullptr : &it->second;
}

TCrmStatus* TCrmStatusDictionary::Find(int64_t AId) {
  const auto it = FItems.find(AId);
  return it == FItems.end() ? nullptr : &it->second;
}

// Passing the found Sort back as ASort walks the statuses in sort order, but of those sharing a
// sort only the first is visited. With sorts 10, 20, 20 and 30, starting from 10 gives the first
// 20, then 30.
bool TCrmStatusDictionary::NextBySort(int32_t ASort, const TCrmStatus*& AStatus) const {
  AStatus = nullptr;
  for (const auto& [id, status] : FItems)
    if (status.Sort > ASort && (!AStatus || status.Sort < AStatus->Sort))
      AStatus = &status;
  return AStatus != nullptr;
}

TCrmStat TCrmStat::Create(const QString& AColor, int32_t ASort, const TJson& AJson,
                          const QString& ATitle) {
  TCrmStat stat{ASort, AColor, TB24Semantics::process, ATitle};
  QString semantics;
  if (AJson.is_object() && JsonTryGetStr(AJson, QStringLiteral("EXTRA.SEMANTICS"), semantics))
    stat.Semantics = EnumFromName<TB24Semantics>(semantics, Qt::CaseInsensitive)
                         .value_or(TB24Semantics::process);
  return stat;
}

TCrmStat TCrmStat::FromCrmStatus(const TCrmStatus& ACrmStatus) {
  return {ACrmStatus.Sort, ACrmStatus.Color, TB24Semantics::process, QString()};
}

void SplitFieldPath(const QString& APath, QString& AField, QString& ATable) {
  const qsizetype colon = APath.indexOf(u':');
  // A trailing colon doesn't split: "Deals:" is all field. A leading one does: ":TITLE" gives an
  // empty table and TITLE.
  if (colon < 0 || colon == APath.size() - 1) {
    AField = APath;
    ATable.clear();
    return;
  }
  ATable = APath.left(colon);
  AField = APath.mid(colon + 1);
}

void SplitFieldTypeSuffix(const QString& ALabel, QString& AName, TFieldType& AFieldType) {
  const qsizetype hash = ALabel.indexOf(u'#');
  if (hash < 0) {
    AName = ALabel;
    AFieldType = TFieldType::ftUnknown;
    return;
  }
  // The kind is read before AName is written, so ALabel and AName may be the same string.
  AFieldType =
      EnumFromName<TFieldType>(QStringView(ALabel).mid(hash + 1).trimmed(), Qt::CaseInsensitive)
          .value_or(TFieldType::ftUnknown);
  AName = ALabel.left(hash).trimmed();
}

void ParseColumnLabel(const QString& ALabel, TFieldType& AFieldType, QString& ATable,
                      QString& AField) {
  QString name;
  // The suffix goes first, so a ":" after "#" can't be taken for the table separator.
  SplitFieldTypeSuffix(ALabel, name, AFieldType);
  SplitFieldPath(name, AField, ATable);
}

QString TranslateFieldTitle(const QString& ATitle, bool ASplitWords) {
  const QString translated = TranslateText(ATitle);
  // A result equal to the trimmed title, ignoring case, counts as no translation; only then are
  // the split words tried.
  if (!ASplitWords || translated.compare(ATitle.trimmed(), Qt::CaseInsensitive) != 0)
    return translated;
  return TranslateText(SplitCamelCase(ATitle));
}
