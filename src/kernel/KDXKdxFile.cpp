/*
 * Loads and saves the project model and gives shortcuts into its tree. Both ways of loading meet
 * in Load, which fills a separate model and hands it over through TakeContent; saving builds a new
 * XML document from the model each time. The shortcuts build on one another, so a null link
 * anywhere gives null at the end.
 */
#include "KDXKdxFile.h"

#include "AtomicFile.h"
#include "KDXConversion.h"
#include "RegularFile.h"
#include "ovConstants.h"

namespace {

const QString RootElementName = QStringLiteral("KdxFile");

} // namespace

void TKDXKdxFile::LoadFromFile(const QString& fileName) {
  Load(ReadRegularFile(fileName), fileName);
}

void TKDXKdxFile::LoadFromBytes(const QByteArray& bytes) {
  Load(bytes, QString());
}

void TKDXKdxFile::Load(const QByteArray& bytes, const QString& fileName) {
  QDomDocument document = ParseXmlDocument(bytes);
  QDomElement root = document.documentElement();
  if (root.attribute(QStringLiteral("KdxVersion")) == QString::number(KdxVersion42))
    ConvertKdx42(root);

  // Made through the class of this object, so a derived model is read as its own class and its
  // TakeContent can cast to it.
  std::shared_ptr<TMetaObject> made = MetaClass().Create();
  auto& loaded = static_cast<TKDXKdxFile&>(*made);
  XmlLoad(root, XmlSelfNode, loaded);
  // Set after XmlLoad because IsFromFile is a stored field and the file's value would overwrite
  // it.
  loaded.IsFromFile = true;
  loaded.FFileName = fileName;
  loaded.SetXMLNode(root);
  loaded.FViews->DeleteByName(GlobalStrings.Standard);
  loaded.FViews->ActiveView = GlobalStringsEnglish.Automatic;
  // Called for its effect: it adds the automatic view if the file had none, so the active view
  // named above exists.
  loaded.View();
  // The handover comes last, so an exception in any earlier step leaves this model as it was.
  TakeContent(std::move(loaded));
}

void TKDXKdxFile::TakeContent(TKDXKdxFile&& loaded) {
  *this = std::move(loaded);
}

QDomDocument TKDXKdxFile::Document() const {
  QDomDocument document = KdxNewDocument(RootElementName);
  XmlSave(*this, document.documentElement());
  return document;
}

void TKDXKdxFile::SaveToFile(const QString& fileName) const {
  WriteFileAtomic(fileName, XmlDocumentText(Document()));
}

QString TKDXKdxFile::AsText(const QString& fileName) const {
  const QByteArray text = XmlDocumentText(Document());
  if (!fileName.isEmpty())
    WriteFileAtomic(fileName, text);
  return QString::fromUtf8(text);
}

std::shared_ptr<TKDXCode> TKDXKdxFile::Code() const {
  return FKernel ? FKernel->Code() : nullptr;
}

std::shared_ptr<TKDXFilters> TKDXKdxFile::Filters() const {
  const std::shared_ptr<TKDXCode> code = Code();
  return code ? code->Filters() : nullptr;
}

std::shared_ptr<TKDXSource> TKDXKdxFile::Source() const {
  // Only the first source counts; later ones are not reached by the shortcuts.
  return FDataSources && !FDataSources->IsEmpty() ? FDataSources->Elements(0) : nullptr;
}

std::shared_ptr<TKDXParams> TKDXKdxFile::Params() const {
  const std::shared_ptr<TKDXSource> source = Source();
  return source ? source->Params() : nullptr;
}

std::shared_ptr<TKDXUserFields> TKDXKdxFile::UserFields() const {
  const std::shared_ptr<TKDXParams> params = Params();
  return params ? params->UserFields() : nullptr;
}

int32_t TKDXKdxFile::Sort() const {
  return FReport ? FReport->Sort : 0;
}

std::shared_ptr<TKDXView> TKDXKdxFile::View() {
  const QString& name = GlobalStringsEnglish.Automatic;
  // SetViews accepts null, so the list may have to be made first.
  if (!FViews)
    FViews = std::make_shared<TKDXViews>();
  if (std::shared_ptr<TKDXView> view = FViews->ElementsByName(name))
    return view;
  auto view = std::make_shared<TKDXView>();
  view->Name = name;
  FViews->Insert(0, view);
  return view;
}
