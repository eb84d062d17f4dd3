#pragma once

// Stand-ins shared by the tests of the data sources.

#include "OpenFileDialog.h"
#include "ovDataSourceOnline.h"

#include <QString>
#include <memory>

// Answers the open-file dialog with a file and records the filter it was asked with.
class TAnsweringOpenDialog final : public IOpenFileDialog {
public:
  explicit TAnsweringOpenDialog(QString AAnswer) : FAnswer(std::move(AAnswer)) {}
  QString GetOpenFileName(const QString& AFilter, const QString&, const QString&) override {
    Filter = AFilter;
    return FAnswer;
  }
  QString Filter;

private:
  QString FAnswer;
};

// An online document of the class AClassName with no data of its own.
class TTestOnlineDocument final : public TOnlineDocumentBase {
public:
  explicit TTestOnlineDocument(QString AClassName) : FClassName(std::move(AClassName)) {}
  QString ClassName() const override { return FClassName; }
  QStringList GetTableNames() override { return {}; }

protected:
  void OpenDatabase(const QString&) override {}
  std::unique_ptr<IQueryCursor> OpenSQL(const QString&) override { return nullptr; }
  QString QuoteTableName(const QString& AName) const override { return AName; }

private:
  QString FClassName;
};
