/*
 * Works out which cache tables a query needs by searching its text for table names, without
 * parsing the SQL. Tables are registered first; SQLToTables then rebuilds the load list for each
 * query, and LoadFromKDX and SaveToKDX copy titles and visibility between the project and the
 * user-field tables found so far. That last list grows from query to query and is emptied only by
 * Clear.
 */
#include "SQLtoTables.h"

#include "KDXDataSource.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// Whether the query names the table: a blank, then the name as a whole word, in any case.
bool NamesTable(const QString& ASQL, const QString& AName) {
  // The leading blank keeps "x.Deals" from counting and the word end keeps "Deals_old" out, while
  // "from deals" matches. Escaping makes signs in a name plain text.
  const QRegularExpression word(
      QStringLiteral("\\s\\b%1\\b").arg(QRegularExpression::escape(AName)),
      QRegularExpression::CaseInsensitiveOption);
  return word.match(ASQL).hasMatch();
}

bool NamesTableOrLinked(const QString& ASQL, const TTableBase& ATable) {
  return NamesTable(ASQL, ATable.Name()) ||
         std::ranges::any_of(ATable.LinkedTables(), [&](const auto& ALinked) {
           return NamesTable(ASQL, ALinked->Name());
         });
}

template <typename List, typename Item> bool Holds(const List& AList, const Item& AItem) {
  return std::ranges::find(AList, AItem) != AList.end();
}

} // namespace

void TSQLtoTables::Register(std::shared_ptr<TTableBase> ATable) {
  FRegisteredTables.push_back(std::move(ATable));
}

void TSQLtoTables::Clear() {
  FRegisteredTables.clear();
  FTablesToLoad.clear();
  FUserFieldTables.clear();
}

void TSQLtoTables::SQLToTables(const QString& ASQL) {
  FTablesToLoad.clear();
  bool needsFieldDefinitions = false;
  for (const std::shared_ptr<TTableBase>& table : FRegisteredTables) {
    // Such a table is created whether or not the query names it, and stays out of the load list.
    if (table->HoldsConstantRows()) {
      table->CreateTable();
      continue;
    }
    if (!NamesTableOrLinked(ASQL, *table))
      continue;
    FTablesToLoad.push_back(table);
    if (const std::shared_ptr<TUserFields>& userFields = table->UserFields()) {
      needsFieldDefinitions = true;
      if (NamesTable(ASQL, userFields->Name()) && !Holds(FUserFieldTables, userFields))
        FUserFieldTables.push_back(userFields);
    }
  }
  if (needsFieldDefinitions && !FRegisteredTables.empty()) {
    // Relies on the definitions being registered first. Erasing before inserting keeps them from
    // being listed twice when the query names them too.
    const std::shared_ptr<TTableBase>& definitions = FRegisteredTables.front();
    std::erase(FTablesToLoad, definitions);
    FTablesToLoad.insert(FTablesToLoad.begin(), definitions);
  }
}

void TSQLtoTables::LoadFromKDX(const TKDXUserFields& AUserFields) {
  for (const std::shared_ptr<TUserFields>& table : FUserFieldTables)
    for (const std::unique_ptr<TcColumn>& column : table->FieldColumns())
      if (const std::shared_ptr<TKDXUserField> field = AUserFields.ElementsByName(column->Name())) {
        column->SetVisible(field->IsSelected);
        column->SetTitle(field->Title);
      }
}

void TSQLtoTables::SaveToKDX(TKDXUserFields& AUserFields) const {
  AUserFields.Clear();
  for (const std::shared_ptr<TUserFields>& table : FUserFieldTables)
    for (const std::unique_ptr<TcColumn>& column : table->FieldColumns()) {
      auto field = std::make_shared<TKDXUserField>();
      field->Name = column->Name();
      field->Title = column->Title();
      field->IsSelected = column->Visible();
      AUserFields.Add(field);
    }
}
