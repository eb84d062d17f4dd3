/*
 * Turns project-file XML into one plain text by which two saves can be compared, and prepares
 * files and surroundings for the tests. The text of a saved model goes through ParsedRoot and then
 * CanonicalTree, which walks the nodes recursively. The environment object at the end is
 * registered during static initialization, so its variables are set before the first test runs.
 */
#include "KdxTestSupport.h"

#include "KDXKdxFile.h"
#include "UserSecret.h"
#include "ovXmlSerializer.h"

#include <QDomNamedNodeMap>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

QString KdxFixture(const QString& name) {
  return QStringLiteral(CORVEX_SOURCE_DIR "/tests/fixtures/kdx/") + name;
}

QByteArray ReadBytes(const QString& fileName) {
  QFile file(fileName);
  // A failed open is recorded but does not stop the test, because ASSERT_TRUE cannot be used in a
  // function that returns a value; the caller then gets empty bytes.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
  return file.readAll();
}

namespace {

bool IsSecret(const QString& attribute) {
  return attribute == QLatin1String("Password") || attribute == QLatin1String("ApiKey") ||
         attribute == QLatin1String("SessionId");
}

// Comments and texts end the recursion; an element prints its sorted attributes and then descends
// with the depth raised by one.
void AppendTree(const QDomNode& node, int depth, QString& out) {
  const QString indent(depth * 2, u' ');
  if (node.isComment()) {
    out += indent + QStringLiteral("<!--") + node.nodeValue() + QStringLiteral("-->\n");
    return;
  }
  if (node.isText()) {
    out += indent + QStringLiteral("\"") + node.nodeValue() + QStringLiteral("\"\n");
    return;
  }
  const QDomElement element = node.toElement();
  // QMap iterates in key order, so attributes written as b, a and as a, b give the same line.
  QMap<QString, QString> attributes;
  const QDomNamedNodeMap map = element.attributes();
  for (int i = 0; i < map.count(); ++i) {
    const QDomAttr attribute = map.item(i).toAttr();
    attributes.insert(attribute.name(), IsSecret(attribute.name())
                                            ? UserSecret().Unprotect(attribute.value())
                                            : attribute.value());
  }
  out += indent + element.tagName();
  for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
    out += QStringLiteral(" %1=\"%2\"").arg(it.key(), it.value());
  out += u'\n';
  for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
    AppendTree(child, depth + 1, out);
}

} // namespace

std::string CanonicalTree(const QDomElement& element) {
  QString out;
  AppendTree(element, 0, out);
  return out.toStdString();
}

std::string SavedTree(const TKDXKdxFile& model) {
  return CanonicalTree(ParsedRoot(model.AsText().toUtf8()));
}

QDomElement ParsedRoot(const QByteArray& text) {
  return ParseXmlDocument(text).documentElement();
}

QStringList Names(const TxmlList& list) {
  QStringList names;
  list.FillStringList(names);
  return names;
}

namespace {

// Secrets of the tests are kept under a temporary configuration folder, never the user's, and
// no desktop keyring is asked.
class TKdxTestEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    ASSERT_TRUE(FHome.isValid());
    qputenv("HOME", FHome.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (FHome.path() + QStringLiteral("/.config")).toUtf8());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

private:
  QTemporaryDir FHome;
};

// GoogleTest takes ownership of the registered environment and deletes it, so nothing here does.
// The variable exists for its initializer alone.
[[maybe_unused]] ::testing::Environment* const KdxEnvironment =
    ::testing::AddGlobalTestEnvironment(new TKdxTestEnvironment);

} // namespace
