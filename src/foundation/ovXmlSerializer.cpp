/*
 * Converts objects and records to and from DOM elements by walking the member lists of their
 * metadata, and converts whole DOM documents to and from bytes. WriteXmlValue and ReadXmlValue
 * choose the record or the object path, and both paths recurse through nested records, while the
 * object path also follows object properties and list items. Single values pass through TextForm
 * on the way out and StoreText on the way in, with special no-value markers standing for absent
 * numbers. List items are found by element name in TClassRegistry, so their classes must be
 * registered before anything is read. ParseXmlDocument and XmlDocumentText work on the document as
 * a whole and know nothing of members.
 */
#include "ovXmlSerializer.h"

#include "ovDateUtils.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Besides being recognised as input, this marker stands in for a missing attribute in ReadFields.
const QString kEmptyMarker = QStringLiteral("(empty)");
const QString kEmptyWord = QStringLiteral("Empty");

// The kinds that can hold a no-value marker. Date kinds belong here because they are stored as
// doubles and share NoValueFloat with mkFloat.
bool IsNumberKind(TMemberKind kind) {
  switch (kind) {
  case TMemberKind::mkInteger:
  case TMemberKind::mkInt64:
  case TMemberKind::mkFloat:
  case TMemberKind::mkDateTime:
  case TMemberKind::mkDate:
  case TMemberKind::mkTime:
    return true;
  default:
    return false;
  }
}

bool IsDateKind(TMemberKind kind) {
  return kind == TMemberKind::mkDateTime || kind == TMemberKind::mkDate ||
         kind == TMemberKind::mkTime;
}

bool IsList(const TMetaObject& object) {
  return object.MetaClass().InheritsFrom(TxmlList::StaticMetaClass());
}

// Null when the member has no AsNode attribute. The pointer leads into the attribute itself, so it
// must not be kept longer than the member's metadata.
const QString* AsNodeName(const TMember& member) {
  const AsNode* node = member.Attributes().Find<AsNode>();
  return node ? &node->Name : nullptr;
}

// QDomElement is a shared handle, so the returned copy refers to the node now in the tree, and
// filling it fills the document.
QDomElement AppendChild(QDomElement& parent, const QString& name) {
  QDomElement child = parent.ownerDocument().createElement(name);
  parent.appendChild(child);
  return child;
}

void AppendTextChild(QDomElement& parent, const QString& name, const QString& text) {
  QDomElement child = AppendChild(parent, name);
  child.appendChild(parent.ownerDocument().createTextNode(text));
}

// Date kinds as ISO texts of their wall-clock time; empty for a value outside years 1 to 9999.
QString DateTimeText(double value, TMemberKind kind) {
  // UTC has no daylight saving jumps, so each clock time exists there and its text comes out
  // unshifted.
  const QDateTime moment = DateTimeToQDateTime(value, Qt::UTC);
  if (!moment.isValid())
    return {};
  switch (kind) {
  case TMemberKind::mkDate:
    return moment.date().toString(Qt::ISODate);
  case TMemberKind::mkTime:
    return moment.time().toString(Qt::ISODateWithMs);
  default:
    return moment.date().toString(Qt::ISODate) + QLatin1Char('T') +
           moment.time().toString(Qt::ISODateWithMs);
  }
}

// Reads "yyyy-mm-dd", "yyyy-mm-ddThh:mm:ss[.zzz]" (or with a blank for the "T") and
// "hh:mm:ss[.zzz]".
double DateTimeFromText(const QString& text) {
  const QString trimmed = text.trimmed();
  QString iso = trimmed;
  // Index 10 is the place just after "yyyy-mm-dd". A time such as "07:30:00.000" is also longer
  // than 10 characters but has a digit there, so it stays as it is.
  if (iso.size() > 10 && iso[10] == QLatin1Char(' '))
    iso[10] = QLatin1Char('T');
  // The three forms are tried from the fullest to the shortest; a text that fits none raises, so
  // the caller's member is never set from it.
  const QDateTime moment = QDateTime::fromString(iso, Qt::ISODateWithMs);
  if (moment.isValid())
    return QDateTimeToDateTime(moment);
  const QDate date = QDate::fromString(trimmed, Qt::ISODate);
  if (date.isValid())
    return QDateToDateTime(date);
  const QTime time = QTime::fromString(trimmed, Qt::ISODateWithMs);
  if (time.isValid())
    return EncodeTime(time.hour(), time.minute(), time.second(), time.msec());
  throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
}

std::optional<double> FloatFromText(const QString& text) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (ok)
    return value;
  return std::nullopt;
}

// "." first, then "," as decimal separator.
std::optional<double> FloatFromEitherSeparator(const QString& text) {
  if (auto value = FloatFromText(text))
    return value;
  // Only a text without a point gets its commas replaced: "1,5" gives 1.5 and "1,234" gives 1.234,
  // not a thousand. "1,234.5" has both signs and "1,2,3" becomes "1.2.3", so neither yields a
  // value.
  if (text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('.')))
    return FloatFromText(QString(text).replace(QLatin1Char(','), QLatin1Char('.')));
  return std::nullopt;
}

int64_t IntegerFromText(const QString& text, const TMember& member) {
  bool ok = false;
  // mkInteger is parsed as int, so "3000000000" is refused for it but accepted for mkInt64.
  // Parsing straight to 64 bits for both would let a value through that does not fit the smaller
  // member.
  const int64_t value = member.Kind() == TMemberKind::mkInteger ? int64_t(text.toInt(&ok, 10))
                                                                : text.toLongLong(&ok, 10);
  if (!ok)
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value for %2 type")
                            .arg(text, member.TypeName()));
  return value;
}

// Accepts the words in either case, then numbers: "0" and "0.0" are false, "1" and "-1" are true.
// Other texts raise, the empty one included, so callers have to deal with a missing text first.
bool BooleanFromText(const QString& text) {
  if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
    return true;
  if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
    return false;
  if (auto number = FloatFromText(text))
    return *number != 0;
  throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
}

// The text form of a value member; empty for a float holding the no-value marker.
QString TextForm(const TMember& member, TMetaCRef owner) {
  const TMetaValue value = member.Get(owner);
  switch (member.Kind()) {
  case TMemberKind::mkInteger:
  case TMemberKind::mkInt64:
    return QString::number(std::get<int64_t>(value));
  case TMemberKind::mkFloat: {
    const double number = std::get<double>(value);
    // An empty result makes the writers leave the member out. Integers have no such test above, so
    // an integer holding NoValue is written as its digits and read back from them.
    return number == NoValueFloat ? QString() : XmlFloatText(number);
  }
  case TMemberKind::mkDateTime:
  case TMemberKind::mkDate:
  case TMemberKind::mkTime: {
    const double moment = std::get<double>(value);
    return moment == NoValueFloat ? QString() : DateTimeText(moment, member.Kind());
  }
  case TMemberKind::mkBoolean:
    return std::get<bool>(value) ? QStringLiteral("True") : QStringLiteral("False");
  case TMemberKind::mkEnumeration:
    return member.EnumName(std::get<int64_t>(value));
  default:
    return std::get<QString>(value);
  }
}

// Fields and record members are read with EitherSeparator, properties with DotOnly. The text "1,5"
// therefore becomes 1.5 in a field but raises for a property.
enum class TFloatRule { EitherSeparator, DotOnly };

// Converts a non-empty text by the member's kind and stores it. A float text that does not
// convert keeps the value (EitherSeparator) or raises (DotOnly); an enumeration name that names
// no value keeps the value.
void StoreText(const TMember& member, TMetaRef owner, const QString& text, TFloatRule rule) {
  switch (member.Kind()) {
  case TMemberKind::mkInteger:
  case TMemberKind::mkInt64:
    member.Set(owner, IntegerFromText(text, member));
    return;
  case TMemberKind::mkFloat:
    if (rule == TFloatRule::DotOnly) {
      const auto value = FloatFromText(text);
      if (!value)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value for %2 type")
                                .arg(text, member.TypeName()));
      member.Set(owner, *value);
    } else if (const auto value = FloatFromEitherSeparator(text)) {
      member.Set(owner, *value);
    }
    return;
  case TMemberKind::mkDateTime:
  case TMemberKind::mkDate:
  case TMemberKind::mkTime:
    member.Set(owner, DateTimeFromText(text));
    return;
  case TMemberKind::mkBoolean:
    member.Set(owner, BooleanFromText(text));
    return;
  case TMemberKind::mkEnumeration: {
    const auto names = member.EnumNames();
    // The position of a name is stored as the enumeration's value, so the names must be listed in
    // value order, starting at 0 without gaps. The comparison is case-sensitive.
    for (std::size_t i = 0; i < names.size(); ++i)
      if (QLatin1StringView(names[i].data(), qsizetype(names[i].size())) == text) {
        member.Set(owner, int64_t(i));
        return;
      }
    return;
  }
  default:
    member.Set(owner, text);
    return;
  }
}

// Texts like "", "(empty)" and "Empty" stand for no number.
bool IsNoNumberText(const QString& text) {
  return text.isEmpty() || text == kEmptyMarker || text == kEmptyWord;
}

// Integers and doubles have different markers, and the marker must match the member's storage
// type. Date kinds take the double one, which is what TextForm tests for when it decides to write
// nothing.
void SetNoValue(const TMember& member, TMetaRef owner) {
  if (member.Kind() == TMemberKind::mkInteger || member.Kind() == TMemberKind::mkInt64)
    member.Set(owner, int64_t(NoValue));
  else
    member.Set(owner, NoValueFloat);
}

// The text of a field: the marker for a number without a text, else the converted text.
void StoreFieldText(const TMember& member, TMetaRef owner, const QString& text) {
  if (IsNumberKind(member.Kind()) && IsNoNumberText(text))
    SetNoValue(member, owner);
  else
    StoreText(member, owner, text, TFloatRule::EitherSeparator);
}

// ---- Writing ------------------------------------------------------------------------------

void WriteObject(TMetaCRef object, QDomElement& element);
void WriteRecord(TMetaCRef record, QDomElement& element);

// A record member becomes a child element named after it.
void WriteRecordMember(const TMember& member, TMetaCRef owner, QDomElement& element) {
  QDomElement child = AppendChild(element, member.Name());
  member.VisitRecord(owner, [&](TMetaCRef record) { WriteRecord(record, child); });
}

// A field goes to a child element if it has AsNode, to an attribute if the record has AllFields,
// and is otherwise left out. Exposure is not looked at here, unlike in objects, so hidden fields
// of a record are written too.
void WriteRecord(TMetaCRef record, QDomElement& element) {
  const bool allFields = record.Class->Attributes().Has<AllFields>();
  for (const TMember& member : record.Class->Members()) {
    if (member.Sort() != TMemberSort::msField)
      continue;
    if (member.Kind() == TMemberKind::mkRecord) {
      WriteRecordMember(member, record, element);
      continue;
    }
    const QString text = TextForm(member, record);
    if (text.isEmpty())
      continue;
    const QString* node = AsNodeName(member);
    if (node)
      AppendTextChild(element, *node, text);
    else if (allFields)
      element.setAttribute(member.Name(), text);
  }
}

void WriteObjectProperty(const TMember& member, TMetaCRef owner, QDomElement& element) {
  const TMetaObject* value = member.Object(owner);
  if (!value)
    return;
  // An empty list leaves no element behind. When reading, ReadXmlValue finds no child of that name
  // and leaves the target list as it is.
  if (IsList(*value) && static_cast<const TxmlList*>(value)->IsEmpty())
    return;
  QDomElement child = AppendChild(element, member.Name());
  WriteObject(MetaRef(*value), child);
}

void WriteProperties(TMetaCRef object, QDomElement& element) {
  for (const TMember& member : object.Class->Members()) {
    if (member.Sort() != TMemberSort::msProperty || !member.Readable() ||
        member.Exposure() == TMemberExposure::meHidden)
      continue;
    switch (member.Kind()) {
    case TMemberKind::mkObject:
    case TMemberKind::mkList:
      WriteObjectProperty(member, object, element);
      break;
    case TMemberKind::mkRecord:
      WriteRecordMember(member, object, element);
      break;
    default: {
      const QString text = TextForm(member, object);
      if (text.isEmpty())
        break;
      // The attribute is written whatever the visible exposure. A public property with AsNode gets
      // the child element as well, because ReadProperties reads attributes only for published
      // properties and turns to the child element for the others.
      element.setAttribute(member.Name(), text);
      const QString* node = AsNodeName(member);
      if (node && member.Exposure() == TMemberExposure::mePublic)
        AppendTextChild(element, *node, text);
    }
    }
  }
}

void WriteFields(TMetaCRef object, QDomElement& element) {
  for (const TMember& member : object.Class->Members()) {
    if (member.Sort() != TMemberSort::msField || member.Exposure() == TMemberExposure::meHidden)
      continue;
    if (member.Kind() == TMemberKind::mkRecord) {
      WriteRecordMember(member, object, element);
      continue;
    }
    // Date fields of an object are not stored, whereas date properties and date fields inside
    // records are.
    if (IsDateKind(member.Kind()))
      continue;
    const QString text = TextForm(member, object);
    // False and None are left out as defaults. For a field without AsNode, ReadFields then keeps
    // whatever the object already holds, so the target of a load should start out with these
    // defaults.
    const bool isDefault =
        (member.Kind() == TMemberKind::mkBoolean && text == QLatin1String("False")) ||
        (member.Kind() == TMemberKind::mkEnumeration && text == QLatin1String("None"));
    if (text.isEmpty() || isDefault || text == QLatin1String("00.00.0000"))
      continue;
    if (const QString* node = AsNodeName(member))
      AppendTextChild(element, *node, text);
    else
      element.setAttribute(member.Name(), text);
  }
}

// Must be given an object, never a record, because the pointer is cast to TMetaObject. A list
// writes its fields and then one element per item, but not its properties; other objects write
// properties and then fields.
void WriteObject(TMetaCRef object, QDomElement& element) {
  const auto& asObject = *static_cast<const TMetaObject*>(object.Ptr);
  const bool isList = IsList(asObject);
  if (!isList)
    WriteProperties(object, element);
  WriteFields(object, element);
  if (!isList)
    return;
  for (const std::shared_ptr<TxmlBase>& item : static_cast<const TxmlList&>(asObject)) {
    // The element is named after the item's actual class, not the list's item class, so a list of
    // mixed descendants can be rebuilt with the right types.
    QDomElement child = AppendChild(element, XmlElementName(item->MetaClass()));
    WriteObject(MetaRef(*item), child);
  }
}

// ---- Reading ------------------------------------------------------------------------------

void ReadRecord(const QDomElement& element, TMetaRef record);

// A record member is read from the child element named after it, when there is one.
void ReadRecordMember(const TMember& member, TMetaRef owner, const QDomElement& element) {
  const QDomElement child = element.firstChildElement(member.Name());
  // Without a child element the record stays untouched: its numbers are not set to the no-value
  // marker, as they would be by an element that is present but empty.
  if (!child.isNull() && member.Writable())
    member.EditRecord(owner, [&](TMetaRef record) { ReadRecord(child, record); });
}

// Mirrors WriteRecord in where it looks for a text. A field with neither AsNode nor AllFields has
// no place to be read from, so its text counts as empty.
void ReadRecord(const QDomElement& element, TMetaRef record) {
  const bool allFields = record.Class->Attributes().Has<AllFields>();
  for (const TMember& member : record.Class->Members()) {
    if (member.Sort() != TMemberSort::msField)
      continue;
    if (member.Kind() == TMemberKind::mkRecord) {
      ReadRecordMember(member, record, element);
      continue;
    }
    const QString* node = AsNodeName(member);
    QString text;
    if (node)
      text = element.firstChildElement(*node).text();
    else if (allFields)
      text = element.attribute(member.Name());
    // An empty text gives numbers and dates the no-value marker and leaves other kinds unchanged.
    // The words "(empty)" and "Empty" have no special meaning here, unlike in object fields: an
    // integer holding one of them raises.
    if (text.isEmpty()) {
      if (IsNumberKind(member.Kind()))
        SetNoValue(member, record);
      continue;
    }
    StoreText(member, record, text, TFloatRule::EitherSeparator);
  }
}

void ReadObject(const QDomElement& element, TMetaRef object);

// Items are added behind those already in the list, which is not cleared, so loading twice into
// the same list doubles its contents.
void ReadListItems(const QDomElement& element, TxmlList& list) {
  for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
    if (!node.isElement())
      continue;
    const QDomElement child = node.toElement();
    const TMetaClass* cls = TClassRegistry::Find(child.tagName());
    // Elements of unknown or unaccepted classes are passed over without an error. This is also
    // what lets a list's record members and AsNode fields stand among its items.
    if (!cls || !list.Accepts(*cls))
      continue;
    auto item = std::static_pointer_cast<TxmlBase>(cls->Create());
    // The item joins the list before its content is read, so if a conversion raises inside
    // ReadObject, the list keeps the partly read item.
    list.Add(item);
    ReadObject(child, MetaRef(*item));
  }
}

void ReadProperties(const QDomElement& element, TMetaRef object) {
  for (const TMember& member : object.Class->Members()) {
    if (member.Sort() != TMemberSort::msProperty || member.Exposure() == TMemberExposure::meHidden)
      continue;
    switch (member.Kind()) {
    case TMemberKind::mkObject:
    case TMemberKind::mkList:
      // The nested object is filled in place and never created here. The owner must already hold
      // one, otherwise the child element is ignored; the property itself need not be writable.
      if (member.Readable()) {
        if (TMetaObject* value = member.Object(object))
          ReadXmlValue(element, member.Name(), MetaRef(*value));
      }
      break;
    case TMemberKind::mkRecord:
      ReadRecordMember(member, object, element);
      break;
    default: {
      if (!member.Writable())
        break;
      QString text;
      if (member.Exposure() == TMemberExposure::mePublished)
        text = element.attribute(member.Name());
      else if (const QString* node = AsNodeName(member))
        text = element.firstChildElement(*node).text();
      // A missing or empty text leaves the property at its current value, where a number field
      // without a text would receive the no-value marker.
      if (!text.isEmpty())
        StoreText(member, object, text, TFloatRule::DotOnly);
    }
    }
  }
}

// The attribute is looked at first and the AsNode child second. A number with neither gets the
// no-value marker, while other kinds with neither keep their value.
void ReadFields(const QDomElement& element, TMetaRef object) {
  for (const TMember& member : object.Class->Members()) {
    if (member.Sort() != TMemberSort::msField || member.Exposure() == TMemberExposure::meHidden)
      continue;
    if (member.Kind() == TMemberKind::mkRecord) {
      ReadRecordMember(member, object, element);
      continue;
    }
    const QString* node = AsNodeName(member);
    const bool hasAttribute = element.hasAttribute(member.Name());
    if (!hasAttribute && IsNumberKind(member.Kind()) &&
        (!node || element.firstChildElement(*node).isNull())) {
      SetNoValue(member, object);
      continue;
    }
    // Treating a missing attribute as the marker lets one test send missing, empty and marked
    // attributes alike to the child element. Without AsNode there is nowhere else to look and the
    // value is kept.
    QString text = hasAttribute ? element.attribute(member.Name()) : kEmptyMarker;
    if (text.isEmpty() || text == kEmptyMarker) {
      if (!node)
        continue;
      text = element.firstChildElement(*node).text();
    }
    StoreFieldText(member, object, text);
  }
}

// Fields come after properties, so where a property's setter fills a field that is read too, the
// field's own text or no-value marker has the last word.
void ReadObject(const QDomElement& element, TMetaRef object) {
  auto& asObject = *static_cast<TMetaObject*>(object.Ptr);
  if (IsList(asObject))
    ReadListItems(element, static_cast<TxmlList&>(asObject));
  ReadProperties(element, object);
  ReadFields(element, object);
}

// ---- Document text ------------------------------------------------------------------------

void WriteNode(QXmlStreamWriter& writer, const QDomNode& node) {
  switch (node.nodeType()) {
  case QDomNode::ElementNode: {
    const QDomElement element = node.toElement();
    writer.writeStartElement(element.tagName());
    const QDomNamedNodeMap attributes = element.attributes();
    std::vector<QDomAttr> sorted;
    sorted.reserve(std::size_t(attributes.count()));
    for (int i = 0; i < attributes.count(); ++i)
      sorted.push_back(attributes.item(i).toAttr());
    // The DOM's attribute map promises no order. Sorting by name, which is unique within an
    // element, makes equal documents give equal text.
    std::sort(sorted.begin(), sorted.end(),
              [](const QDomAttr& a, const QDomAttr& b) { return a.name() < b.name(); });
    for (const QDomAttr& attribute : sorted)
      writer.writeAttribute(attribute.name(), attribute.value());
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
      WriteNode(writer, child);
    writer.writeEndElement();
    break;
  }
  case QDomNode::TextNode: {
    // A carriage return written as it is would be read back as a line feed.
    const QStringList parts = node.nodeValue().split(QLatin1Char('\r'));
    // There is one reference between each two parts: "a\rb" splits into "a" and "b" and is written
    // as a, the reference, b. Empty parts are kept by split, so leading and doubled carriage
    // returns survive.
    for (qsizetype i = 0; i < parts.size(); ++i) {
      if (i > 0)
        writer.writeEntityReference(QStringLiteral("#13"));
      writer.writeCharacters(parts[i]);
    }
    break;
  }
  case QDomNode::CDATASectionNode:
    writer.writeCDATA(node.nodeValue());
    break;
  case QDomNode::CommentNode:
    writer.writeComment(node.nodeValue());
    break;
  case QDomNode::ProcessingInstructionNode: {
    const QDomProcessingInstruction instruction = node.toProcessingInstruction();
    // The "xml" declaration is dropped because writeStartDocument has already written one, and a
    // second would make the document malformed.
    if (instruction.target() != QLatin1String("xml"))
      writer.writeProcessingInstruction(instruction.target(), instruction.data());
    break;
  }
  default:
    break;
  }
}

// ---- Document bytes -----------------------------------------------------------------------

// The encoding a declaration "<?xml ... encoding="name"?>" at the start names; empty without one.
QByteArray DeclaredEncoding(const QByteArray& data) {
  static const QRegularExpression declaration(
      QStringLiteral(R"(^<\?xml\s[^>]*?\bencoding\s*=\s*["']([A-Za-z][A-Za-z0-9._:-]*)["'])"));
  if (!data.startsWith("<?xml"))
    return {};
  const qsizetype end = data.indexOf("?>");
  if (end < 0)
    return {};
  // Cutting the data at the first "?>" keeps an "encoding=" further down in the content from
  // matching. Latin-1 maps each byte to one character, so the conversion cannot fail whatever the
  // real encoding is.
  const QRegularExpressionMatch match = declaration.match(QString::fromLatin1(data.first(end + 2)));
  return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

// The characters of a document as the parser reads them: by its byte-order mark, else by the
// first character "<" in UTF-16 or UTF-32, else by the encoding its declaration names, else as
// UTF-8. Decoding first lets the limits be checked on exactly the text that is parsed.
QString DecodeXmlText(const QByteArray& data) {
  QStringDecoder decoder;
  // This has to come before the declaration is searched, since DeclaredEncoding compares single
  // bytes and would not recognise "<?xml" in UTF-16 or UTF-32. A byte-order mark thus also wins
  // over a differing declared name.
  if (const auto encoding = QStringConverter::encodingForData(data, u'<'))
    decoder = QStringDecoder(*encoding);
  else if (const QByteArray name = DeclaredEncoding(data); !name.isEmpty())
    decoder = QStringDecoder(name.constData());
  else
    decoder = QStringDecoder(QStringConverter::Utf8);
  if (!decoder.isValid())
    throw Exception(QStringLiteral("XML error: the encoding %1 is not supported")
                        .arg(QString::fromLatin1(DeclaredEncoding(data))));
  // decode returns a lazy result, and it is the conversion to QString that does the work. hasError
  // is meaningful only after it, so the type must not become auto.
  QString text = decoder.decode(data);
  if (decoder.hasError())
    throw Exception(QStringLiteral("XML error: the text is not valid %1")
                        .arg(QString::fromLatin1(decoder.name())));
  return text;
}

} // namespace

// ---- TxmlList ---------------------------------------------------------------------------------

TxmlList::TxmlList(const TMetaClass& itemClass) : FItemClass(&itemClass) {
  if (!itemClass.InheritsFrom(TxmlBase::StaticMetaClass()))
    throw Exception(
        QStringLiteral("List items of class %1 are not stored objects").arg(itemClass.Name()));
}

const std::shared_ptr<TxmlBase>& TxmlList::Items(int index) const {
  if (index < 0 || index >= Count())
    throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
  return FItems[std::size_t(index)];
}

void TxmlList::CheckItem(const TxmlBase* item) const {
  if (!item)
    throw Exception(QStringLiteral("A list of %1 holds no empty items").arg(FItemClass->Name()));
  if (!Accepts(item->MetaClass()))
    throw Exception(QStringLiteral("A list of %1 holds no item of class %2")
                        .arg(FItemClass->Name(), item->MetaClass().Name()));
}

void TxmlList::Add(std::shared_ptr<TxmlBase> item) {
  CheckItem(item.get());
  FItems.push_back(std::move(item));
}

void TxmlList::Insert(int index, std::shared_ptr<TxmlBase> item) {
  CheckItem(item.get());
  // An index equal to Count() is allowed and appends; Items and Delete refuse it.
  if (index < 0 || index > Count())
    throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
  FItems.insert(FItems.begin() + index, std::move(item));
}

void TxmlList::Delete(int index) {
  // Called only for its bounds check, which raises before erase could be given an invalid
  // iterator.
  Items(index);
  FItems.erase(FItems.begin() + index);
}

// Compares addresses, not names or contents. Add and Insert refuse null items, so asking for null
// gives -1, which DeleteByName relies on when no name matches.
int TxmlList::IndexOf(const TxmlBase* item) const {
  const auto it = std::find_if(FItems.begin(), FItems.end(),
                               [item](const auto& candidate) { return candidate.get() == item; });
  return it == FItems.end() ? -1 : int(it - FItems.begin());
}

// Returns the first item with exactly this name, case included, and passes over items that have no
// name. The list still owns the result, so the pointer must not be used once the item has been
// deleted.
TxmlBaseNamed* TxmlList::GetByName(const QString& name) const {
  const TMetaClass& named = TxmlBaseNamed::StaticMetaClass();
  for (const std::shared_ptr<TxmlBase>& item : FItems)
    if (item->MetaClass().InheritsFrom(named)) {
      auto* candidate = static_cast<TxmlBaseNamed*>(item.get());
      if (candidate->Name == name)
        return candidate;
    }
  return nullptr;
}

// With repeated names only the first such item goes; the result is false when there was none.
bool TxmlList::DeleteByName(const QString& name) {
  const int index = IndexOf(GetByName(name));
  if (index < 0)
    return false;
  Delete(index);
  return true;
}

// The result tells whether the name itself is free, while freeName is usable either way. With
// "Item" and "Item2" in the list, asking for "Item" gives false and "Item3". The two arguments
// must not be the same string: each try is built from name, which would then grow to "Item2",
// "Item23" and so on.
bool TxmlList::IsUniueName(const QString& name, QString& freeName) const {
  freeName = name;
  if (!GetByName(name))
    return true;
  for (int number = 2;; ++number) {
    freeName = name + QString::number(number);
    if (!GetByName(freeName))
      return false;
  }
}

// Appends to the given list without clearing it, and leaves out items that have no name.
void TxmlList::FillStringList(QStringList& list) const {
  const TMetaClass& named = TxmlBaseNamed::StaticMetaClass();
  for (const std::shared_ptr<TxmlBase>& item : FItems)
    if (item->MetaClass().InheritsFrom(named))
      list.append(static_cast<const TxmlBaseNamed&>(*item).Name);
}

void TxmlList::FromStringList(const QStringList& list, const TMetaClass& itemClass) {
  // The class is checked before Clear, so a refused call leaves the old items in place. This one
  // check also covers the items created below, which bypass Add.
  if (!itemClass.InheritsFrom(TxmlBaseNamed::StaticMetaClass()) || !Accepts(itemClass))
    throw Exception(QStringLiteral("A list of %1 holds no named items of class %2")
                        .arg(FItemClass->Name(), itemClass.Name()));
  Clear();
  for (const QString& name : list) {
    auto item = std::static_pointer_cast<TxmlBaseNamed>(itemClass.Create());
    item->Name = name;
    FItems.push_back(std::move(item));
  }
}

// ---- Serializer -------------------------------------------------------------------------------

QString XmlElementName(const TMetaClass& cls) {
  // Drops the first four characters, so "TxmlBaseNamed" becomes "BaseNamed". A name of four
  // characters or fewer would give an empty element name.
  return cls.Name().mid(4);
}

// ReadListItems looks classes up by the short name, since that is what WriteObject uses for the
// element. A class that is not registered can still be written in a list, but its elements are
// skipped when read.
void RegisterXmlClass(const TMetaClass& cls) {
  TClassRegistry::Register(cls, cls.Name());
  TClassRegistry::Register(cls, XmlElementName(cls));
}

void XmlSave(TMetaCRef object, QDomElement element) {
  WriteXmlValue(object, std::move(element));
}

void XmlLoad(const QDomElement& element, QStringView memberName, TMetaRef object) {
  ReadXmlValue(element, memberName, object);
}

// The element is passed by value, yet the copy shares its node with the caller's, so the caller's
// document is what gets filled. A null object leaves the element unchanged.
void WriteXmlValue(TMetaCRef object, QDomElement element) {
  if (!object.Ptr)
    return;
  if (object.Class->IsRecord())
    WriteRecord(object, element);
  else
    WriteObject(object, element);
}

// XmlSelfNode reads from the element itself, any other name from its first child of that name. If
// that child is missing, the object keeps all its values and nothing is raised.
void ReadXmlValue(const QDomElement& element, QStringView memberName, TMetaRef object) {
  const QDomElement own =
      memberName == XmlSelfNode ? element : element.firstChildElement(memberName.toString());
  if (own.isNull() || !object.Ptr)
    return;
  if (object.Class->IsRecord())
    ReadRecord(own, object);
  else
    ReadObject(own, object);
}

QString XmlFloatText(double value) {
  if (std::isnan(value))
    return QStringLiteral("NAN");
  if (std::isinf(value))
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  // Catches negative zero as well, which would otherwise be written as "-0".
  if (value == 0)
    return QStringLiteral("0");
  // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 is written as 0.3; a double that
  // needs more digits does not come back bit for bit.
  QString text = QString::number(value, 'g', 15);
  const qsizetype e = text.indexOf(QLatin1Char('e'));
  if (e < 0)
    return text;
  // Going through an integer removes the plus sign and leading zeros of the exponent: "1e+20"
  // becomes "1E20" and "1.5e-07" becomes "1.5E-7".
  const int exponent = QStringView(text).mid(e + 1).toInt();
  return text.left(e) + QLatin1Char('E') + QString::number(exponent);
}

// The order matters: the byte count is checked before decoding and the markup before the tree is
// built. Neither check returns a result that is used, so a refusal can only arrive as an
// exception, as the other errors here do.
QDomDocument ParseXmlDocument(const QByteArray& data, const TXmlLimits& limits) {
  CheckXmlSize(data.size(), limits);
  const QString text = DecodeXmlText(data);
  CheckXmlMarkup(text, limits);
  QDomDocument document;
  QString message;
  int line = 0;
  int column = 0;
  if (!document.setContent(text, &message, &line, &column))
    throw Exception(
        QStringLiteral("XML error at line %1, column %2: %3").arg(line).arg(column).arg(message));
  return document;
}

QByteArray XmlDocumentText(const QDomDocument& document) {
  QByteArray text;
  QBuffer buffer(&text);
  buffer.open(QIODevice::WriteOnly);
  QXmlStreamWriter writer(&buffer);
  writer.setAutoFormatting(true);
  writer.setAutoFormattingIndent(2);
  writer.writeStartDocument();
  // Walks the document's top-level nodes, so comments and processing instructions outside the root
  // element are kept too. Node types that WriteNode does not handle, such as a document type, are
  // left out.
  for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling())
    WriteNode(writer, node);
  writer.writeEndDocument();
  return text;
}
