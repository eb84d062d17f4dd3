#pragma once

// Objects stored as XML elements by their member tables (ovMeta.h).
//
// Writing (XmlSave) turns the members of an object into attributes and child elements of an
// existing element; reading (XmlLoad) fills an existing object from an element. Default values
// are left out: empty texts, false Booleans, enumeration values named "None", floats holding the
// no-value marker (ovNoValue.h), date-time fields, and lists without items; absent number fields
// read as the marker. Numbers are always written and read with "." whatever the user's locale;
// nothing process-wide is switched.
//
// Items of a list become child elements named after their class without its first four
// characters (TKDXFilter: "Filter"). Reading a list makes its items by element name through the
// class registry and takes only classes derived from the list's item class, so a file can never
// put an object of another class into a list. Register the classes with RegisterXmlClass.
//
// Parse documents with ParseXmlDocument: it refuses document type definitions, so no entity of
// a file is ever expanded or fetched, and documents beyond the bounds of XmlLimits.h.

#include "XmlLimits.h"
#include "ovMeta.h"
#include "ovNoValue.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QStringList>
#include <memory>
#include <vector>

// The member name of XmlLoad that means the given element itself.
inline constexpr QStringView XmlSelfNode = u"SelfNode";

// Base of every object stored as an XML element.
class TxmlBase : public TMetaObject {
public:
  QString Comment;

  TxmlBase() = default;

  // The element the object was read from, when its owner keeps it.
  const QDomElement& XMLNode() const { return FXMLNode; }
  void SetXMLNode(const QDomElement& node) { FXMLNode = node; }

  // A copy of the object; classes that are copied supply it, the base answers none.
  virtual std::shared_ptr<TxmlBase> Clone() const { return nullptr; }

  OV_CLASS(TxmlBase, TMetaObject, OV_FIELD(Comment))

private:
  QDomElement FXMLNode;
};

// A stored object with a name, the key of every lookup by name.
class TxmlBaseNamed : public TxmlBase {
public:
  QString Name;

  OV_CLASS(TxmlBaseNamed, TxmlBase, OV_FIELD(Name))
};

// A list owning its items, all of them of its item class (or derived from it). A class derived
// from it may add value members: they are stored as attributes of the list's element.
class TxmlList : public TMetaList {
public:
  explicit TxmlList(const TMetaClass& itemClass);
  TxmlList(const TxmlList&) = delete;
  TxmlList& operator=(const TxmlList&) = delete;

  const TMetaClass& ItemClass() const { return *FItemClass; }
  // Whether items of this class belong in the list.
  bool Accepts(const TMetaClass& cls) const { return cls.InheritsFrom(*FItemClass); }

  int Count() const override { return int(FItems.size()); }
  bool IsEmpty() const { return FItems.empty(); }
  TMetaObject* ItemObject(int index) const override { return Items(index).get(); }
  // The item at the index; raises for an index outside the list.
  const std::shared_ptr<TxmlBase>& Items(int index) const;
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

  // Raise for an item the list does not accept.
  void Add(std::shared_ptr<TxmlBase> item);
  void Insert(int index, std::shared_ptr<TxmlBase> item);
  void Delete(int index);
  void Clear() { FItems.clear(); }
  int IndexOf(const TxmlBase* item) const;

  // The first named item whose Name equals the name exactly, or nullptr.
  TxmlBaseNamed* GetByName(const QString& name) const;
  // Removes the item GetByName finds; whether there was one.
  bool DeleteByName(const QString& name);
  // True when no item has the name (freeName is then the name); otherwise false, and freeName
  // is the name followed by the first of 2, 3, ... that no item has.
  bool IsUniueName(const QString& name, QString& freeName) const;
  // Appends the names of the named items, in list order.
  void FillStringList(QStringList& list) const;
  // Replaces the items by one new item of the class per text, named after it.
  void FromStringList(const QStringList& list, const TMetaClass& itemClass);

  OV_CLASS(TxmlList, TMetaList)

private:
  void CheckItem(const TxmlBase* item) const;

  const TMetaClass* FItemClass;
  std::vector<std::shared_ptr<TxmlBase>> FItems;
};

// A list of items of class T, with typed access.
template <typename T> class TxmlListOf : public TxmlList {
public:
  TxmlListOf() : TxmlList(T::StaticMetaClass()) {}

  std::shared_ptr<T> Item(int index) const { return std::static_pointer_cast<T>(Items(index)); }
  void Add(std::shared_ptr<T> item) { TxmlList::Add(std::move(item)); }
  T* GetByName(const QString& name) const requires std::is_base_of_v<TxmlBaseNamed, T> {
    return static_cast<T*>(TxmlList::GetByName(name));
  }
  void FromStringList(const QStringList& list) requires std::is_base_of_v<TxmlBaseNamed, T> {
    TxmlList::FromStringList(list, T::StaticMetaClass());
  }
};

// The element name of a list item of this class: the class name without its first four
// characters.
QString XmlElementName(const TMetaClass& cls);

// Registers a class for reading lists, under its element name and its full name.
void RegisterXmlClass(const TMetaClass& cls);
template <typename... T> void RegisterXmlClasses() {
  (RegisterXmlClass(T::StaticMetaClass()), ...);
}

// Writes an object (or record) into an existing element.
void XmlSave(TMetaCRef object, QDomElement element);
// Fills an existing object (or record) from the element itself (memberName XmlSelfNode) or
// from its first child element of that name (nothing happens when there is none). A value that
// does not convert ends the load with EConvertError; members read before keep their new values.
void XmlLoad(const QDomElement& element, QStringView memberName, TMetaRef object);

// The recursive cores of XmlSave and XmlLoad.
void WriteXmlValue(TMetaCRef object, QDomElement element);
void ReadXmlValue(const QDomElement& element, QStringView memberName, TMetaRef object);

template <typename T>
requires MetaDescribed<T> || std::is_base_of_v<TMetaObject, T>
void XmlSave(const T& object, QDomElement element) {
  XmlSave(MetaRef(object), std::move(element));
}
template <typename T>
requires MetaDescribed<T> || std::is_base_of_v<TMetaObject, T>
void XmlLoad(const QDomElement& element, QStringView memberName, T& object) {
  XmlLoad(element, memberName, MetaRef(object));
}

// Text forms of numbers in stored objects: "." as decimal separator, up to 15 significant
// digits, exponent form ("1E20", "1.5E-7") for very large or small magnitudes.
QString XmlFloatText(double value);

// Parses an XML document; raises for a malformed text, for any document type definition and for
// a document beyond the limits.
QDomDocument ParseXmlDocument(const QByteArray& data, const TXmlLimits& limits = {});
// The UTF-8 text of a document, one element a line, indented by two blanks a level, with the
// attributes of each element in name order so that the same document always gives the same text.
QByteArray XmlDocumentText(const QDomDocument& document);
