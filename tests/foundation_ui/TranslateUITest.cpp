/*
 * Builds a window full of translatable controls and runs the translation over it, using a
 * dictionary written to a temporary directory. The engine starts in English, so tests that expect
 * changes select the other language before translating. Translation works from the object it is
 * given down to the controls below it and rewrites their texts in place; a text without a
 * dictionary entry stays as it was. One test starts from the application object instead, which
 * also covers the display name, actions the application owns and top-level windows.
 */
#include "TestSupport.h"
#include "ovTranslate.h"
#include "ovTranslateUI.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString English = QStringLiteral("English");

// A form with one control of each kind the translation reaches.
struct TForm {
  TForm() {
    Window.setWindowTitle(QStringLiteral("Options"));
    auto* layout = new QVBoxLayout(&Window);
    Button = new QPushButton(QStringLiteral("Close"), &Window);
    Button->setToolTip(QStringLiteral("Close the window"));
    Radio = new QRadioButton(QStringLiteral("Sum"), &Window);
    // The blanks around the word are deliberate: the dictionary key is "Period", so the lookup has
    // to trim the text first.
    Label = new QLabel(QStringLiteral("  Period "), &Window);
    Edit = new QLineEdit(QStringLiteral("Name"), &Window);
    Edit->setPlaceholderText(QStringLiteral("Input view name"));
    Combo = new QComboBox(&Window);
    // "Unknown" is missing from the dictionary and shows that such an item passes through
    // unchanged.
    Combo->addItems({QStringLiteral("Sum"), QStringLiteral("Count"), QStringLiteral("Unknown")});
    Tabs = new QTabWidget(&Window);
    Tabs->addTab(new QWidget, QStringLiteral("Ratios"));
    Tabs->addTab(new QWidget, QStringLiteral("Period"));
    Tabs->setTabToolTip(0, QStringLiteral("Custom ratios"));
    Table = new QTableWidget(2, 2, &Window);
    Table->setHorizontalHeaderLabels({QStringLiteral("Sum"), QStringLiteral("Count")});
    // Only row 1 gets a header item. Row 0 has none, so verticalHeaderItem(0) is null and the
    // translation has to cope with that.
    Table->setVerticalHeaderItem(1, new QTableWidgetItem(QStringLiteral("Total")));
    Tree = new QTreeWidget(&Window);
    Tree->setHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Value")});
    Group = new QGroupBox(QStringLiteral("Period"), &Window);
    // The four lines cover a known word, an empty line, an indented word and a text without an
    // entry.
    Memo = new QPlainTextEdit(QStringLiteral("Sum\n\n  Count\nKeep me"), &Window);
    Rich = new QTextEdit(&Window);
    // The bold first paragraph lets a test check that replacing the text keeps its character
    // format.
    Rich->setHtml(QStringLiteral("<p><b>Sum</b></p><p>Count</p>"));
    Menu = new QMenu(QStringLiteral("Period"), &Window);
    // No tool tip is set here, so Qt derives it from the action's text and it changes along with
    // that text.
    Action = Menu->addAction(QStringLiteral("Close"));
    OwnTip = new QAction(QStringLiteral("Sum"), &Window);
    // An explicit tool tip no longer follows the text, so it needs a lookup of its own.
    OwnTip->setToolTip(QStringLiteral("Close the window"));
    for (QWidget* w : std::initializer_list<QWidget*>{Button, Radio, Label, Edit, Combo, Tabs,
                                                      Table, Tree, Group, Memo, Rich})
      layout->addWidget(w);
  }

  // Owns the controls below through Qt's parent links, so the raw pointers are valid only while
  // the form lives.
  QWidget Window;
  QPushButton* Button;
  QRadioButton* Radio;
  QLabel* Label;
  QLineEdit* Edit;
  QComboBox* Combo;
  QTabWidget* Tabs;
  QTableWidget* Table;
  QTreeWidget* Tree;
  QGroupBox* Group;
  QPlainTextEdit* Memo;
  QTextEdit* Rich;
  QMenu* Menu;
  QAction* Action;
  QAction* OwnTip;
};

class TranslateUITest : public testing::Test {
protected:
  void SetUp() override {
    // Keys are whole texts, not words: "Close" and "Close the window" are separate entries, and a
    // partial match is not enough.
    const QString dictionary = QStringLiteral(u"Options=Параметры\n"
                                              "Close=Закрыть\n"
                                              "Close the window=Закрыть окно\n"
                                              "Sum=Сумма\n"
                                              "Count=Количество\n"
                                              "Period=Период\n"
                                              "Name=Имя\n"
                                              "Input view name=Введите имя вида\n"
                                              "Ratios=Показатели\n"
                                              "Custom ratios=Свои показатели\n"
                                              "Total=Итого\n"
                                              "Parameter=Параметр\n"
                                              "Value=Значение\n"
                                              "Corvex=Корвекс\n");
    // The dictionary is written while the arguments are evaluated, so it exists before the engine
    // is constructed.
    FEngine = std::make_unique<TTranslate>(
        WriteDictionary(FDir, QStringLiteral("Русский"), dictionary), English);
  }

  QTemporaryDir FDir;
  std::unique_ptr<TTranslate> FEngine;
};

TEST_F(TranslateUITest, EnglishChangesNothing) {
  TForm form;
  TranslateForm(*FEngine, &form.Window);
  EXPECT_EQ(form.Window.windowTitle(), "Options");
  EXPECT_EQ(form.Button->text(), "Close");
  // In English the label keeps its blanks, whereas a translated label loses them.
  EXPECT_EQ(form.Label->text(), "  Period ");
  EXPECT_EQ(form.Combo->itemText(0), "Sum");
  EXPECT_EQ(form.Tabs->tabText(0), "Ratios");
}

TEST_F(TranslateUITest, TranslatesEveryKindOfControl) {
  FEngine->SetLanguage(QStringLiteral("Русский"));
  TForm form;
  TranslateForm(*FEngine, &form.Window);

  EXPECT_EQ(form.Window.windowTitle(), "Параметры");
  EXPECT_EQ(form.Button->text(), "Закрыть");
  EXPECT_EQ(form.Button->toolTip(), "Закрыть окно");
  EXPECT_EQ(form.Radio->text(), "Сумма");
  EXPECT_EQ(form.Label->text(), "Период") << "looked up without its blanks";
  EXPECT_EQ(form.Edit->text(), "Имя");
  EXPECT_EQ(form.Edit->placeholderText(), "Введите имя вида");
  EXPECT_EQ(form.Combo->itemText(0), "Сумма");
  EXPECT_EQ(form.Combo->itemText(1), "Количество");
  EXPECT_EQ(form.Combo->itemText(2), "Unknown");
  EXPECT_EQ(form.Tabs->tabText(0), "Показатели");
  EXPECT_EQ(form.Tabs->tabText(1), "Период");
  EXPECT_EQ(form.Tabs->tabToolTip(0), "Свои показатели");
  EXPECT_EQ(form.Table->horizontalHeaderItem(0)->text(), "Сумма");
  EXPECT_EQ(form.Table->horizontalHeaderItem(1)->text(), "Количество");
  EXPECT_EQ(form.Table->verticalHeaderItem(1)->text(), "Итого");
  EXPECT_EQ(form.Tree->headerItem()->text(0), "Параметр");
  EXPECT_EQ(form.Tree->headerItem()->text(1), "Значение");
  EXPECT_EQ(form.Group->title(), "Период");
  EXPECT_EQ(form.Menu->title(), "Период");
  EXPECT_EQ(form.Action->text(), "Закрыть");
  EXPECT_EQ(form.Action->toolTip(), "Закрыть") << "the tool tip follows the text";
  EXPECT_EQ(form.OwnTip->text(), "Сумма");
  EXPECT_EQ(form.OwnTip->toolTip(), "Закрыть окно");
}

TEST_F(TranslateUITest, TranslatesMemoLinesOneByOne) {
  FEngine->SetLanguage(QStringLiteral("Русский"));
  TForm form;
  TranslateForm(*FEngine, &form.Window);
  // Each line is looked up separately. "  Count" loses its indent when translated, while the empty
  // line and "Keep me" stay, so the line count remains four.
  EXPECT_EQ(form.Memo->toPlainText(), "Сумма\n\nКоличество\nKeep me");
  // Translating must not look like a user's edit: an undo step could bring the English text back,
  // and a modified flag would signal a change nobody made.
  EXPECT_FALSE(form.Memo->document()->isUndoAvailable());
  EXPECT_FALSE(form.Memo->document()->isModified());

  // The two HTML paragraphs are separate blocks, which toPlainText joins with a newline.
  EXPECT_EQ(form.Rich->toPlainText(), "Сумма\nКоличество");
  const QTextBlock first = form.Rich->document()->begin();
  EXPECT_EQ(first.begin().fragment().charFormat().fontWeight(), QFont::Bold)
      << "the line keeps its format";
}

TEST_F(TranslateUITest, ApplicationObjectTranslatesItsTitleAndWindows) {
  FEngine->SetLanguage(QStringLiteral("Русский"));
  // The display name is shared by the whole process, so it is saved here and put back at the end
  // for later tests.
  const QString title = QGuiApplication::applicationDisplayName();
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Corvex"));
  // Parented to the application, so the translation can find it among the application's children.
  // As a local it is destroyed first and detaches itself from that parent.
  QAction owned(QStringLiteral("Sum"), qApp);
  TForm form;

  TranslateComponent(*FEngine, qApp);
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Корвекс");
  EXPECT_EQ(owned.text(), "Сумма");
  // The window has no parent and is not a child of the application object, so it has to be reached
  // as a top-level window.
  EXPECT_EQ(form.Window.windowTitle(), "Параметры");
  EXPECT_EQ(form.Combo->itemText(0), "Сумма");
  QGuiApplication::setApplicationDisplayName(title);
}

} // namespace
