/*
 * Checks the start-up splash: it takes two creation steps as callbacks, runs them in order from
 * the event loop, and is hidden once the window returned by the second is visible.
 */
#include "WorkspaceTestSupport.h"
#include "fmSplash.h"

#include <QGuiApplication>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace {

class SplashTest : public WorkspaceTest {};

TEST_F(SplashTest, CreatesTheDataModuleAndTheMainFormThenGivesWayToTheMainForm) {
  std::vector<std::string> steps;
  TfmSplash splash({[&] { steps.push_back("data module"); },
                    [&]() -> QWidget* {
                      steps.push_back("main form");
                      return &Form();
                    }});
  EXPECT_EQ(splash.size(), QSize(500, 250));
  splash.show();
  // show() alone runs no step; both wait for the event loop below.
  EXPECT_TRUE(steps.empty());
  ASSERT_TRUE(ProcessEventsUntil([&] { return Form().isVisible(); }));
  EXPECT_EQ(steps, (std::vector<std::string>{"data module", "main form"}));
  EXPECT_FALSE(splash.isVisible());
  EXPECT_EQ(splash.findChild<QProgressBar*>()->value(), 100);
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Corvex"));
}

} // namespace
