#pragma once

#include <QWidget>
#include <functional>

class QToolButton;

// A document tab of the main window: the page that holds the tab's frame, and the close button
// shown in the tab's header.
class TTabItemClose final : public QWidget {
  Q_OBJECT

public:
  using TCloseQueryTab = std::function<void(TTabItemClose& ASender, bool& ACanClose)>;
  using TCloseTab = std::function<void(TTabItemClose& ASender)>;

  explicit TTabItemClose(QWidget* AParent = nullptr);

  void SetOnCloseQuery(TCloseQueryTab AHandler) { FOnCloseQuery = std::move(AHandler); }
  void SetOnCloseTab(TCloseTab AHandler) { FOnCloseTab = std::move(AHandler); }

  // The button that closes the tab; the tab bar shows it in the tab's header.
  QToolButton* CloseButton() const { return FCloseButton; }
  // Puts AFrame on the page.
  void SetFrame(QWidget* AFrame);

  // Asks the close query, and when it agrees runs the close event; true when the tab may close.
  bool Close();

private:
  TCloseTab FOnCloseTab;
  TCloseQueryTab FOnCloseQuery;
  QToolButton* FCloseButton;
};
