#pragma once

#include "OpenedProjectTest.h"

#include <QTabWidget>
#include <gtest/gtest.h>

// The main window with the program's opener over a copy of the example project.
class AnalysisFrameTest : public TOpenedProjectTest {
protected:
  QTabWidget& Tabs() { return *Form().findChild<QTabWidget*>(QStringLiteral("tbcAnalyze")); }
  static QTabWidget& InnerTabs(TFrameAnalyze& AFrame) {
    return *AFrame.findChild<QTabWidget*>(QStringLiteral("TabControl1"));
  }
  QString Example() { return CopyExampleProject(Home()); }
  // The example's data file under AName, which names no example: its periods follow the clock.
  QString ExampleData(const QString& AName) {
    const QString file = Home() + u'/' + AName;
    QFile::copy(QStringLiteral(CORVEX_SOURCE_DIR "/resources/examples/Deals.csv"), file);
    return file;
  }
  // The example as A.kdx, and P.kdx over the same data naming A as its sub-project, with a
  // ratio of A's.
  void WriteProjectWithSubProject() {
    const QString example = Example();
    QFile::copy(example, Home() + QStringLiteral("/A.kdx"));
    QString text = QString::fromUtf8(FileBytes(example));
    ASSERT_FALSE(text.isEmpty());
    text.replace(QStringLiteral("<CustomRatios>"),
                 QStringLiteral("<CustomRatios><Ratio Name=\"Deals of A\" SubProject=\"A.kdx\" "
                                "SubProjectRatio=\"Deals\"/>"));
    text.replace(QStringLiteral("<Views"),
                 QStringLiteral("<Project><SubProjects><SubProject Name=\"A.kdx\"/>"
                                "</SubProjects></Project><Views"));
    WriteBytes(Home() + QStringLiteral("/P.kdx"), text.toUtf8());
  }
};
