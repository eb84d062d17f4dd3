/*
 * Checks that a scoped saver object changes Qt's application-wide override cursor for as long as
 * it lives, and that one made on another thread leaves it unset. The fixture installs the
 * Qt-backed service before each test and removes it afterwards.
 */
#include "QtCursorService.h"
#include "ovTypes.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <thread>

namespace {

class QtCursorSaverTest : public ::testing::Test {
protected:
  void SetUp() override { SetCursorService(std::make_shared<TQtCursorService>()); }
  void TearDown() override { SetCursorService(nullptr); }

  static const QCursor* Override() { return QGuiApplication::overrideCursor(); }
};

} // namespace

TEST_F(QtCursorSaverTest, OverridesTheApplicationCursorAndRestoresIt) {
  ASSERT_EQ(Override(), nullptr);
  {
    const TCursorSaver wait;
    ASSERT_NE(Override(), nullptr);
    EXPECT_EQ(Override()->shape(), Qt::WaitCursor);
    {
      // Savers nest: the busy shape covers the wait shape, and leaving this block uncovers it.
      const TCursorSaver busy(Qt::BusyCursor);
      EXPECT_EQ(Override()->shape(), Qt::BusyCursor);
    }
    EXPECT_EQ(Override()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(Override(), nullptr);
}

TEST_F(QtCursorSaverTest, SetsNothingFromAnotherThread) {
  std::thread([] { const TCursorSaver wait; }).join();
  EXPECT_EQ(Override(), nullptr);
}
