/*
 * Translates between three descriptions of a column: a model's members, the program's data field
 * types and SQLite's declared types. BuildFieldDefs walks a model's metadata and collects one
 * definition for each member that can be stored, and those definitions then render themselves as
 * column SQL. In the other direction, DeclaredTypeToFieldType reads a declared type back into a
 * field type. Names are checked when SQL is produced, not when a definition is filled.
 */
#include "ovSQLiteFDefs.h"

#include "ovSQLite.h"

#include <QRegularExpression>

QString SQLiteTypeWord(TSQLiteTypeField AType) {
  switch (AType) {
  case TSQLiteTypeField::ltInteger:
    return QStringLiteral("INTEGER");
  case TSQLiteTypeField::ltSmallInt:
    return QStringLiteral("SMALLINT");
  case TSQLiteTypeField::ltBigInt:
    return QStringLiteral("BIGINT");
  case TSQLiteTypeField::ltBoolean:
    return QStringLiteral("BOOLEAN");
  case TSQLiteTypeField::ltReal:
  // Money and plain reals share one word, so the declared type alone cannot tell them apart.
  case TSQLiteTypeField::ltMoney:
    return QStringLiteral("REAL");
  case TSQLiteTypeField::ltString:
    return QStringLiteral("VARCHAR");
  case TSQLiteTypeField::ltText:
    return QStringLiteral("TEXT");
  case TSQLiteTypeField::ltDate:
    return QStringLiteral("DATE");
  case TSQLiteTypeField::ltTime:
    return QStringLiteral("TIME");
  case TSQLiteTypeField::ltDateTime:
    return QStringLiteral("DATETIME");
  case TSQLiteTypeField::ltEmployee:
    return QStringLiteral("EMPLOYEE");
  case TSQLiteTypeField::ltUnknown:
    // Breaking out instead of using a default label lets the compiler warn when a new enum value
    // has no word here.
    break;
  }
  return QStringLiteral("UNKNOWN");
}

QString ConstraintWord(TConstraintsType AConstraint) {
  switch (AConstraint) {
  case TConstraintsType::ctPrimaryKey:
    return QStringLiteral("PRIMARY KEY");
  case TConstraintsType::ctUnique:
    return QStringLiteral("UNIQUE");
  case TConstraintsType::ctNotNull:
    return QStringLiteral("NOT NULL");
  case TConstraintsType::ctAutoInc:
    return QStringLiteral("AUTOINCREMENT");
  }
  return {};
}

bool IsValidSQLiteName(const QString& AName) {
  // The name must start with an ASCII letter or underscore, so an empty name, "1st" and "my field"
  // all fail. The expression is static so that it is compiled only once.
  static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return name.match(AName).hasMatch();
}

QString CheckedSQLiteName(const QString& AName) {
  if (!IsValidSQLiteName(AName))
    throw Exception(QStringLiteral("Invalid SQL name: %1").arg(AName));
  // Quoting still matters after the check, because a reserved word such as order passes it and
  // works as a column name only in quotes.
  return QuoteSQLiteIdentifier(AName);
}

// ---- TSQLiteFDef ------------------------------------------------------------------------------

TSQLiteFDef::TSQLiteFDef(const QString& AAlias, TSQLiteTypeField ADataType,
                         TConstraints AConstraints)
    : Alias(QString(AAlias).replace(u' ', u'_')), DataType(ADataType), Constraints(AConstraints) {}

namespace {

// SQLite takes AUTOINCREMENT only on an INTEGER PRIMARY KEY, whose values are 64-bit anyway.
QString TypeAndConstraints(const TSQLiteFDef& ADef) {
  // All three conditions must hold: a ltBigInt key with ctAutoInc is written as INTEGER, while the
  // same key without ctAutoInc stays BIGINT.
  const bool autoIncKey = ADef.Constraints.Contains(TConstraintsType::ctAutoInc) &&
                          ADef.Constraints.Contains(TConstraintsType::ctPrimaryKey) &&
                          ADef.DataType == TSQLiteTypeField::ltBigInt;
  QString result =
      autoIncKey ? SQLiteTypeWord(TSQLiteTypeField::ltInteger) : SQLiteTypeWord(ADef.DataType);
  // The words follow the order of the enum, not the order in which the constraints were included.
  // SQLite's grammar accepts AUTOINCREMENT only directly after PRIMARY KEY, so reordering the enum
  // changes whether the SQL is valid.
  for (int i = 0; i < EnumCount<TConstraintsType>(); ++i)
    if (ADef.Constraints.Contains(TConstraintsType(i)))
      result += u' ' + ConstraintWord(TConstraintsType(i));
  return result;
}

} // namespace

QString TSQLiteFDef::ToString() const {
  // The alias is written as it is, neither checked nor quoted; ColumnSQL is the form for
  // statements.
  return Alias + u' ' + TypeAndConstraints(*this);
}

QString TSQLiteFDef::ColumnSQL() const {
  // The constructor turns spaces into underscores, but Alias can be assigned afterwards, as
  // BuildFieldDefs does, so the check belongs here. An invalid alias throws.
  return CheckedSQLiteName(Alias) + u' ' + TypeAndConstraints(*this);
}

// ---- TSQLiteFDefs -----------------------------------------------------------------------------

TSQLiteFDef& TSQLiteFDefs::Add(const QString& AAlias, TSQLiteTypeField ADataType,
                               TConstraints AConstraints) {
  return Add(TSQLiteFDef(AAlias, ADataType, AConstraints));
}

TSQLiteFDef& TSQLiteFDefs::Add(TSQLiteFDef ADef) {
  // SQLite compares column names without regard to ASCII case, so "id" and "ID" would clash in one
  // table; Find ignores case for the same reason.
  if (Find(ADef.Alias))
    throw Exception(QStringLiteral("Existing field(%1) found").arg(ADef.Alias));
  FItems.push_back(std::move(ADef));
  return FItems.back();
}

const TSQLiteFDef* TSQLiteFDefs::Find(const QString& AAlias) const {
  for (const TSQLiteFDef& def : FItems)
    if (def.Alias.compare(AAlias, Qt::CaseInsensitive) == 0)
      return &def;
  return nullptr;
}

QString TSQLiteFDefs::PrimaryKey() const {
  // The first marked definition wins, and an empty string means that there is no key.
  for (const TSQLiteFDef& def : FItems)
    if (def.Constraints.Contains(TConstraintsType::ctPrimaryKey))
      return def.Alias;
  return {};
}

QString TSQLiteFDefs::FieldNames() const {
  QStringList names;
  for (const TSQLiteFDef& def : FItems)
    names << def.Alias;
  // The aliases are joined unquoted, as in "ID, Title"; an empty set gives an empty string.
  return names.join(QStringLiteral(", "));
}

// ---- Type tables ------------------------------------------------------------------------------

TSQLiteTypeField MemberTypeToSQLiteType(const TMember& AMember, bool AEnumAsString) {
  switch (AMember.Kind()) {
  case TMemberKind::mkInteger:
    return TSQLiteTypeField::ltInteger;
  case TMemberKind::mkInt64:
    return TSQLiteTypeField::ltBigInt;
  case TMemberKind::mkBoolean:
    return TSQLiteTypeField::ltBoolean;
  case TMemberKind::mkEnumeration:
    // The flag comes from the load context in BuildFieldDefs, so the column type follows the form
    // in which enumerations are kept: by name as VARCHAR or by number as SMALLINT.
    return AEnumAsString ? TSQLiteTypeField::ltString : TSQLiteTypeField::ltSmallInt;
  case TMemberKind::mkChar:
    return TSQLiteTypeField::ltString;
  case TMemberKind::mkText:
    return TSQLiteTypeField::ltText;
  case TMemberKind::mkDate:
    return TSQLiteTypeField::ltDate;
  case TMemberKind::mkDateTime:
    return TSQLiteTypeField::ltDateTime;
  case TMemberKind::mkTime:
    return TSQLiteTypeField::ltTime;
  case TMemberKind::mkFloat:
    return TSQLiteTypeField::ltReal;
  default:
    // BuildFieldDefs takes ltUnknown as "no column", so a member kind that is not listed above is
    // left out of the table without an error.
    return TSQLiteTypeField::ltUnknown;
  }
}

TSQLiteTypeField FieldTypeToSQLiteType(TDataFieldType AFieldType, TSQLiteTypeField ACurrent) {
  using enum TDataFieldType;
  switch (AFieldType) {
  case dfUnknown:
    // Unlike the types that fall to the default, an unknown field type discards ACurrent.
    return TSQLiteTypeField::ltUnknown;
  case dfString:
  case dfWideString:
    return TSQLiteTypeField::ltString;
  case dfSmallint:
  case dfShortint:
  case dfByte:
    return TSQLiteTypeField::ltSmallInt;
  case dfInteger:
    return TSQLiteTypeField::ltInteger;
  case dfLargeint:
    return TSQLiteTypeField::ltBigInt;
  case dfBoolean:
    return TSQLiteTypeField::ltBoolean;
  case dfFloat:
  case dfExtended:
  case dfSingle:
    return TSQLiteTypeField::ltReal;
  case dfDate:
    return TSQLiteTypeField::ltDate;
  case dfTime:
    return TSQLiteTypeField::ltTime;
  case dfDateTime:
    return TSQLiteTypeField::ltDateTime;
  case dfMemo:
  case dfWideMemo:
    return TSQLiteTypeField::ltText;
  default:
    // A type without a counterpart here keeps what the caller already had: dfCurrency with
    // ACurrent ltMoney stays ltMoney.
    return ACurrent;
  }
}

TDataFieldType DeclaredTypeToFieldType(const QString& ADeclaredType) {
  using enum TDataFieldType;
  // Trimming and upper case come first because the lookup is exact: " varchar(20) " becomes
  // "VARCHAR(20)", its first word is VARCHAR, and the result is dfWideString.
  const QString type = ADeclaredType.trimmed().toUpper();
  // The first word decides: "VARCHAR(20)" is VARCHAR, "UNSIGNED BIG INT" is UNSIGNED.
  const QString word = type.section(QRegularExpression(QStringLiteral("[ (]")), 0, 0);
  struct TWord {
    const char* Name;
    TDataFieldType Type;
  };
  static const TWord words[] = {
      {"BOOLEAN", dfBoolean},    {"BOOL", dfBoolean},       {"BIT", dfBoolean},
      {"TINYINT", dfSmallint},   {"SMALLINT", dfSmallint},  {"INT2", dfSmallint},
      {"SHORTINT", dfShortint},  {"BYTE", dfByte},          {"INTEGER", dfInteger},
      {"INT", dfInteger},        {"MEDIUMINT", dfInteger},  {"INT4", dfInteger},
      {"BIGINT", dfLargeint},    {"INT8", dfLargeint},      {"INT64", dfLargeint},
      {"LARGEINT", dfLargeint},  {"UNSIGNED", dfLargeint},  {"REAL", dfFloat},
      {"FLOAT", dfFloat},        {"DOUBLE", dfFloat},       {"NUMERIC", dfFloat},
      {"DECIMAL", dfFloat},      {"MONEY", dfCurrency},     {"CURRENCY", dfCurrency},
      {"EMPLOYEE", dfString},    {"DATE", dfDate},          {"TIME", dfTime},
      {"DATETIME", dfDateTime},  {"TIMESTAMP", dfDateTime}, {"CHAR", dfWideString},
      {"VARCHAR", dfWideString}, {"NCHAR", dfWideString},   {"NVARCHAR", dfWideString},
      {"STRING", dfWideString},  {"TEXT", dfWideMemo},      {"NTEXT", dfWideMemo},
      {"CLOB", dfWideMemo},      {"MEMO", dfWideMemo},      {"BLOB", dfBlob},
  };
  // Whole words are compared, not prefixes, so "DOUBLE PRECISION" is found by DOUBLE but
  // "VARCHAR2" gives dfUnknown. So does the empty type of an expression column.
  for (const TWord& w : words)
    if (word == QLatin1StringView(w.Name))
      return w.Type;
  return dfUnknown;
}

// ---- Definitions of a model -------------------------------------------------------------------

bool IsPrimaryKey(const TMember& AMember) {
  return AMember.Attributes().Has<PRIMARY_KEY>();
}

TSQLiteFDefs BuildFieldDefs(const TMetaClass& AModelClass, const TJsonLoadContext& AContext) {
  TSQLiteFDefs defs;
  for (const TMember& member : AModelClass.Members()) {
    const TSQLiteTypeField type = MemberTypeToSQLiteType(member, AContext.EnumAsString);
    // Hidden members and those without an SQLite type get no column.
    if (type == TSQLiteTypeField::ltUnknown || member.Exposure() == TMemberExposure::meHidden)
      continue;
    const TMetaAttributes& attributes = member.Attributes();
    // Constraints come from the member's attributes alone; ctNotNull is not set here.
    TConstraints constraints;
    if (IsPrimaryKey(member))
      constraints.Include(TConstraintsType::ctPrimaryKey);
    if (attributes.Has<UNIQUE>())
      constraints.Include(TConstraintsType::ctUnique);
    if (attributes.Has<AUTO_INC>())
      constraints.Include(TConstraintsType::ctAutoInc);
    TSQLiteFDef def(member.Name(), type, constraints);
    if (const auto* alias = attributes.Find<::Alias>()) {
      // An Alias attribute replaces the name taken from the member, and does so after the
      // constructor has run, so its spaces are not turned into underscores.
      def.Alias = alias->Value;
      def.JsonPath = alias->JsonPath;
    }
    def.AsJSON = attributes.Has<::AsJSON>();
    def.AsDepartment = attributes.Has<::AsDepartment>();
    // The flag is set along with the three values, so a reader can tell an absent attribute from
    // one with empty texts.
    if (const auto* parse = attributes.Find<ParseJsonValue>()) {
      def.IsParseJsonValue = true;
      def.ParseJsonAlias = parse->AliasName;
      def.ParseJsonPath = parse->JsonPath;
      def.ParseJsonType = parse->ParseType;
    }
    // Add throws when two members end up with the same alias, so a clash within a model shows up
    // here and not when the table is created.
    defs.Add(std::move(def));
  }
  return defs;
}
