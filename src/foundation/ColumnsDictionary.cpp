/*
 * Keeps column descriptions and turns a record's raw value into the text to show. The keyed
 * dictionary stores its columns in a vector, in the order the keys arrived, and a hash gives each
 * key's position there, so the two must change together. Columns live behind unique_ptr, so a
 * returned reference survives growth of the vector and ends when its column is replaced or
 * cleared.
 */
#include "ColumnsDictionary.h"

QString TUserFieldColumn::GetDisplayValue(int64_t ARowId) const {
  const auto value = Values.constFind(ARowId);
  if (value == Values.cend())
    return {};
  if (DisplayValues.isEmpty())
    return *value;
  return DisplayValues.value(*value);
}

void TUserFieldColumn::JsonToDisplayValues(const TJson& ADisplayValues) {
  if (!ADisplayValues.is_object())
    return;
  // Collected apart from DisplayValues, so a duplicate found halfway through leaves the existing
  // texts untouched.
  QHash<QString, QString> added;
  for (const auto& [name, value] : ADisplayValues.items()) {
    const QString key = QString::fromStdString(name);
    if (DisplayValues.contains(key) || added.contains(key))
      throw Exception(QStringLiteral("Duplicates not allowed: %1").arg(key));
    QString text;
    // A member that JsonTryGetStr can't read as text is kept as its JSON source.
    if (!JsonTryGetStr(value, QString(), text))
      text = QString::fromStdString(value.dump());
    added.insert(key, text);
  }
  DisplayValues.insert(added);
}

TUserFieldColumn& TColumnsDictionary::Add(const QString& AKey,
                                          std::unique_ptr<TUserFieldColumn> AColumn) {
  if (ContainsKey(AKey))
    throw Exception(QStringLiteral("Duplicates not allowed: %1").arg(AKey));
  return AddOrSetValue(AKey, std::move(AColumn));
}

TUserFieldColumn& TColumnsDictionary::AddOrSetValue(const QString& AKey,
                                                    std::unique_ptr<TUserFieldColumn> AColumn) {
  Q_ASSERT(AColumn);
  const auto found = FIndex.constFind(AKey);
  if (found != FIndex.cend()) {
    // The key keeps its position, but the old column is destroyed here, so pointers to it dangle.
    FItems[*found].Column = std::move(AColumn);
    return *FItems[*found].Column;
  }
  // The size before push_back is the new item's position: the third key gets 2.
  FIndex.insert(AKey, FItems.size());
  FItems.push_back({AKey, std::move(AColumn)});
  return *FItems.back().Column;
}

TUserFieldColumn* TColumnsDictionary::Find(const QString& AKey) const {
  const auto found = FIndex.constFind(AKey);
  return found == FIndex.cend() ? nullptr : FItems[*found].Column.get();
}

void TColumnsDictionary::Clear() {
  FItems.clear();
  FIndex.clear();
}

TUserFieldColumn& TColumnList::operator[](int AIndex) const {
  if (AIndex < 0 || AIndex >= Count())
    throw Exception(
        QStringLiteral("Column description %1 is outside the list of %2").arg(AIndex).arg(Count()));
  return *FItems[std::size_t(AIndex)];
}

TUserFieldColumn& TColumnList::Add(std::unique_ptr<TUserFieldColumn> AColumn) {
  Q_ASSERT(AColumn);
  FItems.push_back(std::move(AColumn));
  return *FItems.back();
}
