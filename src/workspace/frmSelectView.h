#pragma once

// The drop-down of the main window's "Select View" button: every view of every open project,
// and below them the buttons of the view actions with the "Save to:" box.

#include <QFrame>
#include <QPointer>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class TKDXView;
class TProject;

class TSelectView final : public QFrame {
  Q_OBJECT

public:
  explicit TSelectView(QWidget* AParent = nullptr);

  // Empties the list for a new fill.
  void Clear();
  // Appends the views of AProject (which must be given), each entry carrying ATab.
  void FillViews(const TProject* AProject, QWidget* ATab);
  // The buttons of the bottom panel.
  void SetActions(QAction* ANewView, QAction* ASaveView, QAction* AOptionsViews);

  // While set, the main window leaves the selector open (the user works in the save-to box).
  bool IsDontHide() const { return FIsDontHide; }
  void SetIsDontHide(bool AValue) { FIsDontHide = AValue; }
  QComboBox& SaveToBox() const { return *cbeViewSaveTo; }
  // The entry at ARow chosen, as a click does.
  void ChooseItem(int ARow);

signals:
  // An entry was clicked whose tab is still open; AView is none when its project let it go.
  void ViewChosen(QWidget* ATab, std::shared_ptr<TKDXView> AView);
  // The save-to box took another entry.
  void SaveToChanged(int AIndex);

protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
  void SearchChanged(const QString& AText);

  struct TEntry {
    QPointer<QWidget> Tab;
    std::weak_ptr<TKDXView> View;
  };
  std::vector<TEntry> FEntries;
  bool FIsDontHide = false;

  QLineEdit* edSearch;
  QListWidget* lbViews;
  QWidget* pnBottom;
  QComboBox* cbeViewSaveTo;
};
