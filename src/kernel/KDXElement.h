#pragma once

// Common pieces of the project file elements.

#include "ovXmlSerializer.h"

#include <QDomDocument>
#include <memory>
#include <ranges>

// Registers every project file element class for reading lists, under its element name
// ("Filter") and its full class name ("TKDXFilter"). Runs once; every element list calls it.
void RegisterKdxClasses();

// A list of project file elements of class T.
template <typename T> class TKDXList : public TxmlListOf<T> {
public:
  TKDXList() { RegisterKdxClasses(); }

  // The item at the index; raises for an index outside the list.
  std::shared_ptr<T> Elements(int index) const { return this->Item(index); }
  // The first item named exactly so, or none.
  std::shared_ptr<T>
  ElementsByName(const QString& name) const requires std::is_base_of_v<TxmlBaseNamed, T> {
    const int index = this->IndexOf(this->GetByName(name));
    return index < 0 ? nullptr : this->Item(index);
  }
  // The items, typed, in list order.
  auto All() const {
    return std::ranges::ref_view(*this) |
           std::views::transform(
               [](const std::shared_ptr<TxmlBase>& item) -> T& { return static_cast<T&>(*item); });
  }
};

// A document with the XML declaration (version "1.0", encoding "utf-8") and an empty root
// element of the given name.
QDomDocument KdxNewDocument(const QString& rootName);

// A deep copy made through XML: exactly what a file would keep of the element.
std::shared_ptr<TxmlBase> KdxCloneElement(const TxmlBase& element);

template <typename T> std::shared_ptr<T> KdxClone(const T& element) {
  return std::static_pointer_cast<T>(KdxCloneElement(element));
}
