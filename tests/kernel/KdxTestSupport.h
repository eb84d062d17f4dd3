#pragma once

#include "TestSupport.h"

#include <QByteArray>
#include <QDomElement>
#include <QString>
#include <QStringList>
#include <string>

class TKDXKdxFile;
class TxmlList;

// A fixture of tests/fixtures/kdx.
QString KdxFixture(const QString& name);

QByteArray ReadBytes(const QString& fileName);

// The tree below an element as one text: element names, attributes by name, texts and children
// in order. Stored secrets are given in clear, so two saves of the same model compare equal.
std::string CanonicalTree(const QDomElement& element);
// The canonical tree of the model as it would be saved.
std::string SavedTree(const TKDXKdxFile& model);

// The text of a saved project file, parsed.
QDomElement ParsedRoot(const QByteArray& text);

// The names of the named items of a list, in order.
QStringList Names(const TxmlList& list);
