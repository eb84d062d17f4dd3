/*
 * Drives the hint window through its public calls: content goes in, then size, position, clipboard
 * text and grabbed pixels are read back. SetContent returns the size the window takes, while
 * ShowContent sets the content and places the window in one call. The tests build widgets, so they
 * need a running QApplication and a screen.
 */
#include "HintFrame.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

THintContent SampleContent() {
  THintData bold("Sum", "+7%");
  bold.Bold = true;
  return THintContent{QStringLiteral("Manager 01"), {THintData("Count", "-5%"), bold}};
}

TEST(HintFrameTest, ShowsItsRowsAtAScreenPositionAndStaysOnTheScreen) {
  QWidget owner;
  THintFrame hint(&owner);
  EXPECT_FALSE(hint.isVisible());
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

  const QSize size = hint.SetContent(SampleContent());
  EXPECT_EQ(hint.size(), size);
  hint.ShowAt(screen.topLeft() + QPoint(10, 20));
  EXPECT_TRUE(hint.isVisible());
  EXPECT_EQ(hint.pos(), screen.topLeft() + QPoint(10, 20));

  // Past the bottom right corner: moved back, whole, onto the screen.
  hint.ShowContent(SampleContent(), screen.bottomRight() - QPoint(5, 5));
  // The point lies 5 pixels inside the corner, so a larger hint has to be shifted left and up to
  // pass.
  EXPECT_TRUE(screen.contains(hint.geometry())) << hint.x() << "," << hint.y();
  EXPECT_EQ(hint.ToClipboardString(u'\t'), "Manager 01\r\nCount\t-5%\r\nSum\t+7%\r\n");
  hint.hide();
  EXPECT_FALSE(hint.isVisible());
}

TEST(HintFrameTest, PaintsTheValuesInTheirColours) {
  THintFrame hint;
  hint.SetContent(THintContent{QStringLiteral("H"), {THintData("Count", "-55555%")}});
  const QImage image = hint.grab().toImage();
  bool red = false;
  // Scans the right half, where the value is expected, and stops at the first reddish pixel.
  for (int y = 0; y < image.height() && !red; ++y)
    for (int x = image.width() / 2; x < image.width() && !red; ++x) {
      const QColor pixel = image.pixelColor(x, y);
      red = pixel.red() > 200 && pixel.green() < 140 && pixel.blue() < 140;
    }
  EXPECT_TRUE(red);
  // The background is the hint's own light colour.
  EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() - 4).rgb(),
            QColor::fromRgba(HintColours::Background).rgb());
}

} // namespace
