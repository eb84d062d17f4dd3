/*
 * Rewrites the DOM of a version-42 project file, section by section, into the version-43 layout.
 * ConvertKdx42 drives the work and hands each section to its own converter, which uses the small
 * helpers for renaming, wrapping and copying. Elements are passed by value, but a QDomElement is a
 * handle to a shared node, so changes reach the document. A missing section arrives as a null
 * element, which has no attributes or children, and is passed over.
 */
#include "KDXConversion.h"

#include "ovException.h"

#include <QDomDocument>
#include <QList>
#include <initializer_list>
#include <ranges>

namespace {

int NumberOf(const QString& text) {
  bool ok = false;
  const int number = text.toInt(&ok);
  // Qt's toInt returns 0 on failure, which NumberToName would take for the first name in its list,
  // so a bad text has to raise instead.
  if (!ok)
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
  return number;
}

// Child lists are taken as a copy first: the loops below add, move and remove children.
QList<QDomElement> ChildElements(const QDomNode& parent) {
  QList<QDomElement> result;
  for (QDomElement child = parent.firstChildElement(); !child.isNull();
       child = child.nextSiblingElement())
    result.append(child);
  return result;
}

// Unlike ChildElements, this also returns text and comment nodes, so Rename carries them over.
QList<QDomNode> ChildNodes(const QDomNode& parent) {
  QList<QDomNode> result;
  for (QDomNode child = parent.firstChild(); !child.isNull(); child = child.nextSibling())
    result.append(child);
  return result;
}

// A new element of the new name takes the old one's place and its children, not its
// attributes.
QDomElement Rename(QDomElement element, const QString& newName) {
  QDomElement renamed = element.ownerDocument().createElement(newName);
  // Appending a node that already has a parent moves it, so the old element is empty afterwards.
  for (QDomNode child : ChildNodes(element))
    renamed.appendChild(child);
  // The old element is now detached from the document; callers must go on with the returned one.
  element.parentNode().replaceChild(renamed, element);
  return renamed;
}

// Moves the children of an element into a new first child of the given name. The element
// keeps its attributes and comments; the wrapper gets copies of the comments.
QDomElement WrapChildren(QDomElement element, const QString& wrapperName) {
  // The deep copy must be taken before the children are removed below. It also carries the
  // element's attributes, which Rename drops at the end.
  QDomNode copy = element.cloneNode(true);
  for (QDomNode child : ChildNodes(element)) {
    if (!child.isComment())
      element.removeChild(child);
  }
  // The copy has to be in the tree before Rename, which replaces it through its parent. With no
  // comments left, firstChild is null and the copy simply becomes the first child.
  element.insertBefore(copy, element.firstChild());
  return Rename(copy.toElement(), wrapperName);
}

// A numeric attribute gives the target attribute the name at its position in names; a number
// without a name leaves the target as it is.
void NumberToName(QDomElement element, const QString& attribute, const QString& target,
                  std::initializer_list<const char*> names) {
  if (!element.hasAttribute(attribute))
    return;
  // The number is the zero-based position: Period 3 gives PeriodFast "Month", while 9 changes
  // nothing. A source attribute with another name than the target stays in place.
  const int number = NumberOf(element.attribute(attribute));
  if (number >= 0 && number < int(names.size()))
    element.setAttribute(target, QString::fromLatin1(names.begin()[number]));
}

void ConvertProject(QDomElement project) {
  NumberToName(project, QStringLiteral("Period"), QStringLiteral("PeriodFast"),
               {"Custom", "Day", "Week", "Month", "Year", "All"});
  NumberToName(project, QStringLiteral("ComparePeriod"), QStringLiteral("ComparePeriod"),
               {"NoCompare", "Previous", "Day", "Week", "Month", "Year", "days28", "Custom"});
}

void ConvertCondition(QDomElement condition) {
  const QString value = condition.attribute(QStringLiteral("Value"));
  // Value is a number in the model, so these two date words move to ValueDate and leave Value
  // blank.
  if (value == QLatin1String("BeginTime") || value == QLatin1String("EndTime")) {
    condition.setAttribute(QStringLiteral("ValueDate"), value);
    condition.setAttribute(QStringLiteral("Value"), QString());
  }

  // A date range that is not listed here keeps its text.
  static const QList<std::pair<QString, QString>> dateRanges{
      {QStringLiteral("This month"), QStringLiteral("ThisMonth")},
      {QStringLiteral("Last month"), QStringLiteral("LastMonth")},
      {QStringLiteral("Next month"), QStringLiteral("NextMonth")},
      {QStringLiteral("This year"), QStringLiteral("ThisYear")}};
  const QString dateRange = condition.attribute(QStringLiteral("DateRange"));
  for (const auto& [old, renamed] : dateRanges) {
    if (dateRange == old)
      condition.setAttribute(QStringLiteral("DateRange"), renamed);
  }

  // Must be taken before Segments is appended, or the new element would be treated as one of the
  // old items.
  const QList<QDomElement> segmentItems = ChildElements(condition);
  QDomElement segments = condition.ownerDocument().createElement(QStringLiteral("Segments"));
  condition.appendChild(segments);
  // The reverse walk also reverses the result: items A, B, C are stored as C, B, A. Only their
  // names are kept.
  for (const QDomElement& item : segmentItems | std::views::reverse) {
    QDomElement segment = condition.ownerDocument().createElement(QStringLiteral("Segment"));
    segment.setAttribute(QStringLiteral("Name"), item.attribute(QStringLiteral("Name")));
    segments.appendChild(segment);
    condition.removeChild(item);
  }
}

void ConvertCode(QDomElement code) {
  for (const QDomElement& filter :
       ChildElements(code.firstChildElement(QStringLiteral("Filters")))) {
    // The conditions stood directly under the filter; they now sit in a Parameters child, where
    // TKDXFilter has them, and are converted there.
    const QDomElement parameters = WrapChildren(filter, QStringLiteral("Parameters"));
    for (const QDomElement& condition : ChildElements(parameters) | std::views::reverse)
      ConvertCondition(condition);
  }
  for (QDomElement ratio : ChildElements(code.firstChildElement(QStringLiteral("CustomRatios")))) {
    if (ratio.attribute(QStringLiteral("Func")) == QLatin1String("-"))
      ratio.setAttribute(QStringLiteral("Func"), QStringLiteral("Minus"));
  }
}

void CopyAttribute(const QDomElement& from, const QString& name, QDomElement to,
                   const QString& newName) {
  // An attribute the old element lacks is not created, so it does not turn into an empty one.
  if (from.hasAttribute(name))
    to.setAttribute(newName, from.attribute(name));
}

void ConvertFirstSource(QDomElement source) {
  if (source.isNull())
    return;
  QDomElement params = source.firstChildElement(QStringLiteral("Params"));
  // Without Params, an element is made only if there is a DefinedName to put into it.
  if (params.isNull()) {
    if (!source.hasAttribute(QStringLiteral("DefinedName")))
      return;
    params = source.appendChild(source.ownerDocument().createElement(QStringLiteral("Params")))
                 .toElement();
  }
  // Params elements nested directly in Params are discarded with all their content.
  for (const QDomElement& nested : ChildElements(params)) {
    if (nested.tagName() == QLatin1String("Params"))
      params.removeChild(nested);
  }
  // Copied, not moved: the source element keeps its own DefinedName as well.
  CopyAttribute(source, QStringLiteral("DefinedName"), params, QStringLiteral("DefinedName"));

  QDomElement userFields = params.firstChildElement(QStringLiteral("UserFields"));
  // The list is fixed before the loop appends to the same parent, so new UserField elements are
  // neither converted again nor removed. Without UserFields it is empty and both loops do nothing.
  const QList<QDomElement> fields = ChildElements(userFields);
  for (const QDomElement& field : fields) {
    QDomElement userField = userFields.ownerDocument().createElement(QStringLiteral("UserField"));
    // Two attributes change their names on the way: FieldName becomes Name, and Type becomes
    // FieldType.
    CopyAttribute(field, QStringLiteral("FieldName"), userField, QStringLiteral("Name"));
    CopyAttribute(field, QStringLiteral("Title"), userField, QStringLiteral("Title"));
    CopyAttribute(field, QStringLiteral("Type"), userField, QStringLiteral("FieldType"));
    CopyAttribute(field, QStringLiteral("TableName"), userField, QStringLiteral("TableName"));
    CopyAttribute(field, QStringLiteral("FromTableName"), userField,
                  QStringLiteral("FromTableName"));
    userFields.appendChild(userField);
  }
  for (const QDomElement& field : fields) {
    if (field.tagName() == QLatin1String("field"))
      userFields.removeChild(field);
  }
}

void ConvertTable(QDomElement table) {
  const QList<QDomElement> children = ChildElements(table);
  QDomElement columns = table.ownerDocument().createElement(QStringLiteral("Columns"));
  table.appendChild(columns);
  // Columns end up in reverse order: 1, 2, 3 become 3, 2, 1. Only width and header survive, and
  // children with another tag stay directly under the table.
  for (const QDomElement& old : children | std::views::reverse) {
    if (old.tagName() != QLatin1String("Column"))
      continue;
    QDomElement column = table.ownerDocument().createElement(QStringLiteral("Column"));
    CopyAttribute(old, QStringLiteral("Width"), column, QStringLiteral("Width"));
    CopyAttribute(old, QStringLiteral("Header"), column, QStringLiteral("Header"));
    columns.appendChild(column);
    table.removeChild(old);
  }
}

void ConvertView(QDomElement view) {
  NumberToName(view, QStringLiteral("ChartTimePeriod"), QStringLiteral("ChartTimePeriod"),
               {"Auto", "Day", "Week", "Month", "Year"});
  // Whatever value the old file held is replaced by the fixed one; an attribute that is absent is
  // not added.
  static const QList<std::pair<QString, QString>> fixedStyles{
      {QStringLiteral("ChartClusterType"), QStringLiteral("Line")},
      {QStringLiteral("ChartParamterType"), QStringLiteral("Pie")},
      {QStringLiteral("DrawChartStyle"), QStringLiteral("Pie")},
      {QStringLiteral("ChartSelectedType"), QStringLiteral("Parameter")}};
  for (const auto& [attribute, value] : fixedStyles) {
    if (view.hasAttribute(attribute))
      view.setAttribute(attribute, value);
  }
  for (const QDomElement& table : ChildElements(view.firstChildElement(QStringLiteral("Tables"))))
    ConvertTable(table);
}

} // namespace

void ConvertKdx42(QDomElement root) {
  // The stamp comes first, so an error raised further down leaves a document marked as version 43
  // but only partly converted. Such a document must be thrown away, as happens in
  // TKDXKdxFile::Load, where it is a local.
  root.setAttribute(QStringLiteral("KdxVersion"), QString::number(KdxCurrentVersion));
  root.setAttribute(QStringLiteral("Converted"), QStringLiteral("True"));

  const QDomElement columns = root.firstChildElement(QStringLiteral("Columns"));
  // Rename drops attributes, so only the children of Columns live on in ColumnsList.
  if (!columns.isNull())
    Rename(columns, QStringLiteral("ColumnsList"));

  ConvertProject(root.firstChildElement(QStringLiteral("Project")));
  ConvertCode(
      root.firstChildElement(QStringLiteral("Kernel")).firstChildElement(QStringLiteral("Code")));
  ConvertFirstSource(root.firstChildElement(QStringLiteral("DataSources"))
                         .firstChildElement(QStringLiteral("Source")));
  for (const QDomElement& view : ChildElements(root.firstChildElement(QStringLiteral("Views"))))
    ConvertView(view);
}
