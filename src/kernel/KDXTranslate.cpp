/*
 * Walks an element tree through its member tables and replaces chosen texts in place with their
 * translation. A text is touched only if its member is readable, writable and on a fixed list of
 * names. Member objects and lists are descended into, and the items of a list follow after its own
 * members. Each text goes through TranslateText first; a small set of CRM titles is the fallback.
 */
#include "KDXTranslate.h"

#include "ovConstants.h"
#include "ovTranslate.h"

#include <QSet>

namespace {

// Matches the bare member name, whatever class it belongs to, so a name added here takes effect in
// each element type with a text member so called.
bool IsTranslatedMember(const QString& name) {
  static const QSet<QString> names{
      QStringLiteral("Name"),           QStringLiteral("Parameter"),
      QStringLiteral("Money"),          QStringLiteral("Time"),
      QStringLiteral("DateParam"),      QStringLiteral("SumParam"),
      QStringLiteral("Filter"),         QStringLiteral("Description"),
      QStringLiteral("UniqueByColumn"), QStringLiteral("Ratio1"),
      QStringLiteral("Ratio2"),         QStringLiteral("Symbol"),
      QStringLiteral("AutoFilter"),     QStringLiteral("SelectedColumn"),
      QStringLiteral("ScoringRatio"),   QStringLiteral("Rows"),
      QStringLiteral("Columns"),        QStringLiteral("Ratios")};
  return names.contains(name);
}

// CRM column titles that have no translation of their own.
QString TranslateCrmTitle(const QString& text) {
  // Upper case makes the comparison ignore case: "Deals:Id" gives the translated deals name
  // followed by ": ID".
  const QString upper = text.toUpper();
  const QString separator = QStringLiteral(": ");
  if (upper == QLatin1String("LEADS:ID"))
    return GlobalStrings.Leads + separator + QStringLiteral("ID");
  if (upper == QLatin1String("DEALS:ID"))
    return GlobalStrings.Deals + separator + QStringLiteral("ID");
  if (upper == QLatin1String("CONTACTS:ID"))
    return GlobalStrings.Contacts + separator + QStringLiteral("ID");
  if (upper == QLatin1String("COMPANIES:ID"))
    return GlobalStrings.Companies + separator + QStringLiteral("ID");
  if (upper == QLatin1String("DEALS:STAGE GROUP"))
    return GlobalStrings.Deals + separator + GlobalStrings.StageGroup;
  if (upper == QLatin1String("LEADS:STATUS GROUP"))
    return GlobalStrings.Leads + separator + GlobalStrings.StatusGroup;
  return text;
}

QString TranslateName(const QString& text) {
  const QString translated = TranslateText(text);
  // An unchanged text counts as untranslated; the colon test spares ordinary names the title
  // lookup.
  if (translated == text && text.contains(u':'))
    return TranslateCrmTitle(text);
  return translated;
}

} // namespace

void TranslateKdxElement(TMetaObject& element) {
  const TMetaRef self = MetaRef(element);
  for (const TMember& member : element.MetaClass().Members()) {
    if (member.Kind() == TMemberKind::mkText) {
      if (!member.Readable() || !member.Writable() || !IsTranslatedMember(member.Name()))
        continue;
      const QString translated = TranslateName(std::get<QString>(member.Get(self)));
      // An empty result is dropped so that it cannot wipe a stored name.
      if (!translated.isEmpty())
        member.Set(self, translated);
    } else if (member.Kind() == TMemberKind::mkObject || member.Kind() == TMemberKind::mkList) {
      if (TMetaObject* child = member.Object(self))
        TranslateKdxElement(*child);
    }
  }
  if (const auto* list = dynamic_cast<const TMetaList*>(&element)) {
    for (int i = 0; i < list->Count(); ++i)
      TranslateKdxElement(*list->ItemObject(i));
  }
}
