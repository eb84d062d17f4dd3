#pragma once

// The cell delegate of the editor's grids: a cell with entries is edited with a drop-down whose
// choice is handed to the editor (which stores it in its model and refills the row); other
// cells are typed. A cell painter may draw a cell itself (colour swatches, evaluation blocks,
// the filter list's colours).

#include <QStyledItemDelegate>
#include <functional>

class TEditorDelegate final : public QStyledItemDelegate {
  Q_OBJECT

public:
  // The entries of a cell's drop-down; none for a typed cell.
  using TEntries = std::function<QStringList(const QModelIndex&)>;
  // The entry chosen for a cell, by position and text.
  using TChosen = std::function<void(const QModelIndex&, int AEntry, const QString& AText)>;
  // Draws a cell; false leaves it to the standard look.
  using TPaint =
      std::function<bool(QPainter*, const QStyleOptionViewItem&, const QModelIndex&)>;

  explicit TEditorDelegate(QObject* AParent = nullptr) : QStyledItemDelegate(AParent) {}

  void SetEntries(TEntries AEntries, TChosen AChosen) {
    FEntries = std::move(AEntries);
    FChosen = std::move(AChosen);
  }
  void SetPaint(TPaint APaint) { FPaint = std::move(APaint); }
  // Whether a cell without entries is typed; without this every such cell is.
  void SetTyped(std::function<bool(const QModelIndex&)> ATyped) { FTyped = std::move(ATyped); }
  // Whether the cell has a drop-down.
  bool HasEntries(const QModelIndex& AIndex) const { return !Entries(AIndex).isEmpty(); }
  // Drop-downs take a text of their own as well (the colour column).
  void SetEditableEntries(bool AValue) { FEditableEntries = AValue; }
  // The least width of a drop-down.
  void SetMinimumEntriesWidth(int AValue) { FMinimumWidth = AValue; }

  QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                        const QModelIndex& AIndex) const override;
  void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
  void setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                    const QModelIndex& AIndex) const override;
  void updateEditorGeometry(QWidget* AEditor, const QStyleOptionViewItem& AOption,
                            const QModelIndex& AIndex) const override;
  void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
             const QModelIndex& AIndex) const override;

protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
  QStringList Entries(const QModelIndex& AIndex) const;

  std::function<bool(const QModelIndex&)> FTyped;
  TEntries FEntries;
  TChosen FChosen;
  TPaint FPaint;
  bool FEditableEntries = false;
  int FMinimumWidth = 100;
};

