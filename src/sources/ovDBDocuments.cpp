/*
 * Fills a document's string table from a database query, for files opened directly through SQLite
 * or through a Qt SQL driver. A load opens the database, settles on the stored SQL or a query of
 * the first table, asks the subclass for a cursor and copies that cursor into the table. The same
 * filling routine serves QueryData, which first rewrites the cursor's titles. A cursor is read
 * once, front to back, so titles and preliminary column kinds are settled before the first record.
 * Kinds that depend on the values are settled after the last one.
 */
#include "ovDBDocuments.h"

#include "CrmTypes.h"
#include "ovConstants.h"
#include "ovDBHelpers.h"
#include "ovDataScheme.h"
#include "ovFunctions.h"
#include "ovTranslate.h"

#include <QFileInfo>
#include <optional>

namespace {

// Columns of these names among the first ones hold the stages of a funnel.
constexpr int StageColumnsLimit = 30;

// The comparison is exact and case-sensitive, and the caller passes the field's own name, so a
// translated title does not affect it.
bool IsStageFieldName(const QString& AName) {
  return AName == u"Status" || AName == u"Deal stage" || AName == u"Lead status";
}

// The kind a field's data type gives; none for a type outside the classes that have one.
std::optional<TFieldType> KindOfDataType(TDataFieldType AType) {
  using enum TDataFieldType;
  switch (AType) {
  case dfBoolean:
    return TFieldType::ftBoolean;
  case dfSmallint:
  case dfShortint:
  case dfByte:
  case dfInteger:
  case dfLargeint:
    return TFieldType::ftInteger;
  case dfFloat:
  case dfExtended:
  case dfSingle:
  case dfCurrency:
    return TFieldType::ftDouble;
  case dfString:
  case dfWideString:
    return TFieldType::ftString;
  case dfDate:
  case dfTime:
  case dfDateTime:
    return TFieldType::ftDatetime;
  // No value here makes the caller check the column's contents for Y and N instead.
  default:
    return std::nullopt;
  }
}

bool IsYesOrNo(QStringView AText) {
  return AText == u"Y" || AText == u"N";
}

// Rows are handed to the table in batches of this many.
constexpr int RowBatch = 4096;

// A result of a statement on an SQLite connection; the field types come from the declared types
// of the table columns.
class TSQLiteCursor final : public IQueryCursor {
public:
  // The field list is complete before the first step, so a result without rows still has titles
  // and types.
  TSQLiteCursor(const TSQLiteConnection& AConnection, const QString& ASQL)
      : FStatement(AConnection, ASQL) {
    for (int i = 0; i < FStatement.ColumnCount(); ++i)
      FFields.push_back({FStatement.ColumnName(i),
                         {},
                         DeclaredTypeToFieldType(FStatement.ColumnDeclaredType(i))});
  }

  int FieldCount() const override { return int(FFields.size()); }
  // The cast turns a negative index into a huge one, so at() throws for it just as for an index
  // past the end.
  const TQueryField& Field(int AIndex) const override { return FFields.at(std::size_t(AIndex)); }
  void SetDisplayLabel(int AIndex, const QString& ALabel) override {
    FFields.at(std::size_t(AIndex)).DisplayLabel = ALabel;
  }
  bool Next() override { return FStatement.Step(); }
  QString Text(int AIndex) const override { return FStatement.ColumnText(AIndex); }

private:
  TSQLiteStatement FStatement;
  std::vector<TQueryField> FFields;
};

} // namespace

std::unique_ptr<IQueryCursor> OpenSQLiteCursor(const TSQLiteConnection& AConnection,
                                               const QString& ASQL) {
  return std::make_unique<TSQLiteCursor>(AConnection, ASQL);
}

// ---- TCustomBase ------------------------------------------------------------------------------

bool TCustomBase::LoadFromFile(const QString& AFileName) {
  TDocument::LoadFromFile(AFileName);
  return DoLoadFromFile(AFileName);
}

bool TCustomBase::Reload() {
  const QString path = GetFullPath();
  // A document without a path gives False without a message. Otherwise the file is opened again,
  // and SQL stored by an earlier load is kept and runs again.
  return !path.isEmpty() && DoLoadFromFile(path);
}

bool TCustomBase::QueryData(const QString& ASQL) {
  const std::unique_ptr<IQueryCursor> cursor = OpenSQL(ASQL);
  if (!cursor)
    return false;
  // Labels must be set before the fill, which copies them into row 0. With the suffix cut off
  // here, it can no longer set a column's kind, as it can in FillFromSQL.
  TranslateDisplayLabels(*cursor);
  DoFillArrayFromDataSet(*cursor);
  return true;
}

void TCustomBase::TranslateDisplayLabels(IQueryCursor& ACursor) {
  for (int i = 0; i < ACursor.FieldCount(); ++i) {
    const QString& name = ACursor.Field(i).Name;
    // The character in front of "#" is the blank that separates a kind suffix.
    const qsizetype hash = name.indexOf(u'#');
    // For "Amount #ftDouble" the "#" is at 7, so left(6) gives "Amount". A "#" at 0 would give
    // left(-1), which returns the whole string, hence the lower bound of 0.
    ACursor.SetDisplayLabel(
        i, TranslateText(hash < 0 ? name : name.left(std::max<qsizetype>(hash - 1, 0))));
  }
}

bool TCustomBase::FillFromSQL(const QString& ASQL) {
  const std::unique_ptr<IQueryCursor> cursor = OpenSQL(ASQL);
  if (cursor)
    DoFillArrayFromDataSet(*cursor);
  // A result without records still counts as success; only a missing cursor gives False.
  return cursor != nullptr;
}

bool TCustomBase::DoLoadFromFile(const QString& AFileName) {
  try {
    // The path is set before opening, so it is already in place for a later Reload() when opening
    // fails.
    SetFullPath(AFileName);
    OpenDatabase(AFileName);
    // A database without tables ends the chain with False and shows no message, unlike a raised
    // Exception.
    return ChooseStoredSQL() && FillFromSQL(GetSQL());
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Error: TCustomFileBase.DoLoadFromFile: ") + e.Message());
    return false;
  }
}

bool TCustomBase::ChooseStoredSQL() {
  // Tables are listed even when SQL is stored, so a stored query does not run on a database that
  // has none.
  const QStringList tables = GetTableNames();
  if (tables.isEmpty())
    return false;
  if (GetSQL().isEmpty())
    SetSQL(QStringLiteral("select * from ") + QuoteTableName(tables.first()));
  return true;
}

void TCustomBase::DoFillArrayFromDataSet(IQueryCursor& ACursor) {
  const int count = ACursor.FieldCount();
  TStringTable& data = Data();
  data.Clear();
  TGridArrayWrapper& table = GetDataObj();
  // The column count only grows here. Each field's path is read by index below, so the parameters
  // must cover all fields.
  if (table.ColumnParams().Count() < count)
    table.SetColumnCount(count);
  TOvFieldTypes& kinds = GetColumnTypes();
  kinds.Clear();
  kinds.SetCount(count);

  // Kinds the source gives, then by the columns' field paths (CRM queries set both), then by
  // titles and data types.
  const TColumnList& params = table.ColumnParams();
  for (int i = 0; i < count; ++i) {
    const TFieldType given = ACursor.Field(i).Kind;
    // A kind from the source wins over one found by the path.
    kinds.SetItem(i,
                  given != TFieldType::ftUnknown ? given : FieldPathToFieldType(params[i].Path()));
  }
  std::vector<QString> titles(static_cast<std::size_t>(count));
  // Fields of another type class are Boolean when every value is "Y", "N" or empty.
  std::vector<bool> yesNo(static_cast<std::size_t>(count), false);
  for (int i = 0; i < count; ++i) {
    const TQueryField& field = ACursor.Field(i);
    QString& title = titles[std::size_t(i)];
    title = field.DisplayLabel.isEmpty() ? field.Name : field.DisplayLabel;
    // A kind already known skips the rules below, and the title stays whole, even with a "#ft"
    // suffix in it.
    if (kinds[i] != TFieldType::ftUnknown)
      continue;
    if (title.contains(QStringLiteral("#ft"))) {
      TFieldType suffixKind = TFieldType::ftUnknown;
      // The input is a copy because title is also the output, and writing it would change the text
      // being split.
      SplitFieldTypeSuffix(QString(title), title, suffixKind);
      if (suffixKind != TFieldType::ftUnknown) {
        kinds.SetItem(i, suffixKind);
        continue;
      }
    }
    if (title.toLower().contains(QStringLiteral("utm")))
      kinds.SetItem(i, TFieldType::ftIndex);
    // Only columns 0 to 29 qualify, and this test comes before the data type so that a text column
    // can still hold stages.
    if (i < StageColumnsLimit && IsStageFieldName(field.Name)) {
      kinds.SetItem(i, TFieldType::ftStages);
      continue;
    }
    if (const std::optional<TFieldType> kind = KindOfDataType(field.DataType))
      kinds.SetItem(i, *kind);
    else
      yesNo[std::size_t(i)] = true;
  }
  std::vector<QStringView> views(titles.begin(), titles.end());
  data.AppendRow(views);

  std::vector<QString> cells;
  cells.reserve(std::size_t(RowBatch) * std::size_t(count));
  auto flush = [&] {
    // The views point into cells, so cells may be cleared only after AppendRows has read them.
    views.assign(cells.begin(), cells.end());
    data.AppendRows(views, count);
    cells.clear();
  };
  bool first = true;
  while (ACursor.Next()) {
    for (int i = 0; i < count; ++i) {
      // The cells lie in one flat list, record after record, which is why AppendRows needs the
      // column count.
      QString text = ACursor.Text(i);
      // A Boolean data type decides first, and text that does not read as a Boolean gets the mark
      // for False. In columns that are Boolean by kind alone, only "Y" and "1" are true.
      if (ACursor.Field(i).DataType == TDataFieldType::dfBoolean)
        text = BoolToCheckMark(TryStrToBool(text).value_or(false));
      else if (kinds[i] == TFieldType::ftBoolean)
        text = BoolToCheckMark(text == u"Y" || text == u"1");
      else if (yesNo[std::size_t(i)])
        yesNo[std::size_t(i)] = first ? IsYesOrNo(text) : text.isEmpty() || IsYesOrNo(text);
      cells.push_back(std::move(text));
    }
    first = false;
    if (cells.size() >= std::size_t(RowBatch) * std::size_t(count))
      flush();
  }
  // Hands over the last, partly filled batch: 10000 records go in as 4096, 4096 and 1808.
  flush();

  for (int i = 0; i < count; ++i) {
    // With no records first is still true, and the column keeps its kind, since no value has shown
    // it to be Boolean.
    if (!yesNo[std::size_t(i)] || first)
      continue;
    kinds.SetItem(i, TFieldType::ftBoolean);
    // The batches are already in the table by the time the column proves Boolean, so its cells are
    // rewritten there. Row 0 holds the title and is skipped; an empty value gets the mark for
    // False.
    for (qsizetype row = 1; row < data.RowCount(); ++row)
      data.SetCell(row, i, BoolToCheckMark(data.Cell(row, i) == u"Y"));
  }
}

void TCustomBase::FormatBooleanCell(qsizetype ARow, int ACol) {
  if (GetColumnTypes()[ACol] != TFieldType::ftBoolean)
    return;
  // Text that does not read as a Boolean stays as it is.
  if (const std::optional<bool> value = TryStrToBool(Data().Cell(ARow, ACol)))
    Data().SetCell(ARow, ACol, BoolToCheckMark(*value));
}

// ---- TSQLiteBase ------------------------------------------------------------------------------

const TDocumentClass& TSQLiteBase::Class() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const TDocumentClass docClass{QStringLiteral("TSQLiteBase"),
                                       [] { return std::make_shared<TSQLiteBase>(); }};
  return docClass;
}

QStringList TSQLiteBase::GetTableNames() {
  // The "::" is needed because the member of the same name hides the helper function.
  return ::GetTableNames(FConnection);
}

void TSQLiteBase::OpenDatabase(const QString& AFileName) {
  FConnection.OpenOutsideFile(AFileName);
}

std::unique_ptr<IQueryCursor> TSQLiteBase::OpenSQL(const QString& ASQL) {
  if (!FConnection.IsOpen())
    return nullptr;
  // The cursor's statement belongs to FConnection, so the cursor must be gone before the
  // connection is.
  return OpenSQLiteCursor(FConnection, ASQL);
}

QString TSQLiteBase::QuoteTableName(const QString& AName) const {
  return QuoteSQLiteIdentifier(AName);
}

// ---- Files through Qt SQL drivers ---------------------------------------------------------------

TSqlFileBase::TSqlFileBase(QString AQtDriver, TSqlDialect ADialect)
    : FSession(std::move(AQtDriver), ADialect) {}

std::unique_ptr<IQueryCursor> TSqlFileBase::OpenSQL(const QString& ASQL) {
  return FSession.OpenQuery(ASQL);
}

QString TSqlFileBase::QuoteTableName(const QString& AName) const {
  return FSession.QuoteTableName(AName);
}

const TDocumentClass& TFirebirdBase::Class() {
  static const TDocumentClass docClass{QStringLiteral("TFirebirdBase"),
                                       [] { return std::make_shared<TFirebirdBase>(); }};
  return docClass;
}

TFirebirdBase::TFirebirdBase() : TSqlFileBase(QStringLiteral("QIBASE"), TSqlDialect::Firebird) {
  Params()->DriverID = QStringLiteral("FB_EMBED");
}

// The colon test also refuses "srv:/data/a.fdb" when a local file has exactly that name. A missing
// path or a directory fails the second test.
void TFirebirdBase::OpenDatabase(const QString& AFileName) {
  // The client reads "name:path" as a path on the server "name": only a local file is opened.
  if (AFileName.contains(u':') || !QFileInfo(AFileName).isFile())
    throw ESqlError(QStringLiteral("Not a local database file: ") + AFileName);
  TSqlConnectionSettings settings;
  settings.Database = AFileName;
  settings.UserName = QStringLiteral("SYSDBA");
  settings.Options = QStringLiteral("ISC_DPB_LC_CTYPE=UTF8");
  FSession.Open(settings);
}

const TDocumentClass& TMSAccessBase::Class() {
  static const TDocumentClass docClass{QStringLiteral("TMSAccessBase"),
                                       [] { return std::make_shared<TMSAccessBase>(); }};
  return docClass;
}

TMSAccessBase::TMSAccessBase() : TSqlFileBase(QStringLiteral("QODBC"), TSqlDialect::Access) {
  Params()->DriverID = QStringLiteral("MSAcc");
  UpdateName({});
}

QString TMSAccessBase::ConnectionString(const QString& AFileName) {
  // The driver reads its settings up to the next ";" and takes no braces around a value.
  if (AFileName.contains(u';'))
    throw ESqlError(
        QStringLiteral("The Access driver cannot open a file whose name has a \";\": ") +
        AFileName);
  // "/tmp/a.mdb" gives "DRIVER={MDBTools};DBQ=/tmp/a.mdb".
  return QStringLiteral("DRIVER={MDBTools};DBQ=") + AFileName;
}

void TMSAccessBase::OpenDatabase(const QString& AFileName) {
  if (!QFileInfo(AFileName).isFile())
    throw ESqlError(QStringLiteral("Not a database file: ") + AFileName);
  TSqlConnectionSettings settings;
  // The whole ODBC string travels as the database name; host, user and password are left unset.
  settings.Database = ConnectionString(AFileName);
  FSession.Open(settings);
}
