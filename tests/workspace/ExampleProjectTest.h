/*
 * Base class for tests that need a complete, calculated project: it copies the example project to
 * a temporary folder, opens it and updates its figures before each test.
 */
#pragma once

#include "KernelFin.h"
#include "Parameter.h"
#include "Project.h"
#include "RecordingDesktop.h"
#include "WorkspaceTestSupport.h"
#include "ovDataSourceReg.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A test over the example project, loaded silently.
class TExampleProjectTest : public testing::Test {
protected:
  void SetUp() override {
    // Clears the global registrations first, so that sources left by an earlier test do not mix
    // with the new ones.
    TDataManager::UnInitialize();
    RegisterDataSources();
    if (!TProject::CreateFromFileName(CopyExampleProject(FDir.path()), FProject))
      throw Exception(QStringLiteral("The example project did not open"));
    FProject->SetIsSilentMode(true);
    ASSERT_EQ(FProject->UpdateFinance(true), TFinStatus::FinOk);
  }
  void TearDown() override { TDataManager::UnInitialize(); }

  TFinance& Fin() { return FProject->Fin(); }
  // Throws for an unknown column, so callers get a reference that needs no null check.
  TParameter& Column(const char* AName) {
    TParameter* column = Fin().FindParameterFromParameters(QString::fromUtf8(AName));
    if (!column)
      throw Exception(QStringLiteral("No column ") + QString::fromUtf8(AName));
    return *column;
  }

  // Declared first and so destroyed last, after the project whose files it holds.
  QTemporaryDir FDir;
  TScopedRecordingDesktop FDesktop;
  std::unique_ptr<TProject> FProject;
};
