/*
 * Creates empty XML documents and clones elements by saving them into one and loading them back.
 */
#include "KDXElement.h"

QDomDocument KdxNewDocument(const QString& rootName) {
  QDomDocument document;
  document.appendChild(document.createProcessingInstruction(
      QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
  document.appendChild(document.createElement(rootName));
  return document;
}

std::shared_ptr<TxmlBase> KdxCloneElement(const TxmlBase& element) {
  QDomDocument document = KdxNewDocument(QStringLiteral("XMLFile"));
  const QDomElement root = document.documentElement();
  XmlSave(element, root);
  // Created through the element's own class, so KdxClone can cast the result. Members that are not
  // stored, such as ExactSegments of TKDXParameter, start at their defaults.
  auto copy = std::static_pointer_cast<TxmlBase>(element.MetaClass().Create());
  XmlLoad(root, XmlSelfNode, *copy);
  return copy;
}
