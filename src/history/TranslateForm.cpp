/*
 * Walks a window's object tree and swaps every text it finds there for its translation.
 * TranslateForm takes the current Translator, wraps it in a FormTranslation and hands it the
 * window, then each object below it, as a widget or as an action. A widget first has the texts
 * common to all widgets looked up, then those of its kind, with list, tree and table items reached
 * through the widget that holds them. Each of these paths ends in the same replace step, which
 * reads a text, looks it up and writes it back only if it changed. The one state shared between
 * calls is a dynamic property on widgets that are to be left alone.
 */
#include "TranslateForm.h"

#include "common/Translate.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBox>
#include <QTreeWidget>

namespace {

// The mark is a dynamic property, so any widget can carry it without a subclass; setter and reader
// must use this same name.
constexpr const char *KeepTextsProperty = "tuckloKeepsTexts";

// Looks each text up once; an empty text or one without a translation is left alone, so
// nothing is set (and no signal sent) for texts that stay the same.
class FormTranslation
{
public:
    explicit FormTranslation(Translator translator) : m_translate(std::move(translator)) {}

    // The getter and setter are passed as callables so that one rule serves plain properties as
    // well as indexed ones such as tab 2's text. The text goes to the translator exactly as read,
    // with a mnemonic's "&" or a suffix's leading space still in it.
    template <typename Get, typename Set>
    void replace(Get get, Set set) const
    {
        const QString text = get();
        if (text.isEmpty())
            return;
        const QString translated = m_translate(text);
        if (translated != text)
            set(translated);
    }

    void widget(QWidget *widget) const;
    void action(QAction *action) const;

private:
    void treeItem(QTreeWidgetItem *item) const;
    void kindSpecific(QWidget *widget) const;

    Translator m_translate;
};

// Handles this one widget only; its children come separately from TranslateForm's list.
void FormTranslation::widget(QWidget *w) const
{
    // The mark covers the widget's own texts and items, not its children: a marked container's
    // labels are still translated unless they are marked too.
    if (w->property(KeepTextsProperty).toBool())
        return;
    replace([w] { return w->windowTitle(); }, [w](const QString &t) { w->setWindowTitle(t); });
    replace([w] { return w->toolTip(); }, [w](const QString &t) { w->setToolTip(t); });
    replace([w] { return w->statusTip(); }, [w](const QString &t) { w->setStatusTip(t); });
    replace([w] { return w->whatsThis(); }, [w](const QString &t) { w->setWhatsThis(t); });
    replace([w] { return w->accessibleName(); }, [w](const QString &t) { w->setAccessibleName(t); });
    replace([w] { return w->accessibleDescription(); }, [w](const QString &t) { w->setAccessibleDescription(t); });
    kindSpecific(w);
}

// The first matching branch wins, and a cast also matches subclasses, so check boxes and tool
// buttons are handled as QAbstractButton. A new branch for a subclass of a type listed here must
// stand before that type's branch. A QTabWidget needs none, because its QTabBar is a child widget
// and arrives on its own.
void FormTranslation::kindSpecific(QWidget *w) const
{
    if (auto *label = qobject_cast<QLabel *>(w)) {
        replace([label] { return label->text(); }, [label](const QString &t) { label->setText(t); });
    } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        replace([button] { return button->text(); }, [button](const QString &t) { button->setText(t); });
    } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
        replace([group] { return group->title(); }, [group](const QString &t) { group->setTitle(t); });
    } else if (auto *line = qobject_cast<QLineEdit *>(w)) {
        replace([line] { return line->placeholderText(); }, [line](const QString &t) { line->setPlaceholderText(t); });
    } else if (auto *text = qobject_cast<QTextEdit *>(w)) {
        replace([text] { return text->placeholderText(); }, [text](const QString &t) { text->setPlaceholderText(t); });
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) {
        replace([plain] { return plain->placeholderText(); },
                [plain](const QString &t) { plain->setPlaceholderText(t); });
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        replace([combo] { return combo->placeholderText(); },
                [combo](const QString &t) { combo->setPlaceholderText(t); });
        // Only the items' display texts change; data stored with them under other roles stays, so
        // code should identify an entry by its data or index, not its text.
        for (int i = 0; i < combo->count(); ++i)
            replace([combo, i] { return combo->itemText(i); },
                    [combo, i](const QString &t) { combo->setItemText(i, t); });
    } else if (auto *spin = qobject_cast<QSpinBox *>(w)) {
        replace([spin] { return spin->prefix(); }, [spin](const QString &t) { spin->setPrefix(t); });
        replace([spin] { return spin->suffix(); }, [spin](const QString &t) { spin->setSuffix(t); });
        // The special value text is what the spin box shows in place of its minimum, so it is a
        // caption and not a value.
        replace([spin] { return spin->specialValueText(); },
                [spin](const QString &t) { spin->setSpecialValueText(t); });
    } else if (auto *spin = qobject_cast<QDoubleSpinBox *>(w)) {
        replace([spin] { return spin->prefix(); }, [spin](const QString &t) { spin->setPrefix(t); });
        replace([spin] { return spin->suffix(); }, [spin](const QString &t) { spin->setSuffix(t); });
        replace([spin] { return spin->specialValueText(); },
                [spin](const QString &t) { spin->setSpecialValueText(t); });
    } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
        for (int i = 0; i < tabs->count(); ++i) {
            replace([tabs, i] { return tabs->tabText(i); }, [tabs, i](const QString &t) { tabs->setTabText(i, t); });
            replace([tabs, i] { return tabs->tabToolTip(i); },
                    [tabs, i](const QString &t) { tabs->setTabToolTip(i, t); });
        }
    } else if (auto *toolBox = qobject_cast<QToolBox *>(w)) {
        for (int i = 0; i < toolBox->count(); ++i) {
            replace([toolBox, i] { return toolBox->itemText(i); },
                    [toolBox, i](const QString &t) { toolBox->setItemText(i, t); });
            replace([toolBox, i] { return toolBox->itemToolTip(i); },
                    [toolBox, i](const QString &t) { toolBox->setItemToolTip(i, t); });
        }
    } else if (auto *list = qobject_cast<QListWidget *>(w)) {
        // Writing an item's text makes the list emit itemChanged, as trees and tables do for
        // theirs, so connected slots run during the translation.
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            replace([item] { return item->text(); }, [item](const QString &t) { item->setText(t); });
            replace([item] { return item->toolTip(); }, [item](const QString &t) { item->setToolTip(t); });
        }
    } else if (auto *tree = qobject_cast<QTreeWidget *>(w)) {
        // The column captions of a tree live in an item of their own, outside the top-level items.
        treeItem(tree->headerItem());
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            treeItem(tree->topLevelItem(i));
    } else if (auto *table = qobject_cast<QTableWidget *>(w)) {
        // A table creates no items by itself: cells and headers that were never given one return
        // null and are skipped.
        const auto tableItem = [this](QTableWidgetItem *item) {
            if (!item)
                return;
            replace([item] { return item->text(); }, [item](const QString &t) { item->setText(t); });
            replace([item] { return item->toolTip(); }, [item](const QString &t) { item->setToolTip(t); });
        };
        for (int column = 0; column < table->columnCount(); ++column)
            tableItem(table->horizontalHeaderItem(column));
        for (int row = 0; row < table->rowCount(); ++row) {
            tableItem(table->verticalHeaderItem(row));
            for (int column = 0; column < table->columnCount(); ++column)
                tableItem(table->item(row, column));
        }
    }
}

// Translates the item's columns, then descends into its children, so collapsed branches are
// covered too. The column count is the item's own, which may differ from that of its siblings.
void FormTranslation::treeItem(QTreeWidgetItem *item) const
{
    if (!item)
        return;
    for (int column = 0; column < item->columnCount(); ++column) {
        replace([item, column] { return item->text(column); },
                [item, column](const QString &t) { item->setText(column, t); });
        replace([item, column] { return item->toolTip(column); },
                [item, column](const QString &t) { item->setToolTip(column, t); });
    }
    for (int i = 0; i < item->childCount(); ++i)
        treeItem(item->child(i));
}

void FormTranslation::action(QAction *a) const
{
    // While no tool tip or icon text of its own is set, an action derives them from its text.
    // One that still reads as before once the text is translated is its own, and is looked up.
    const QString toolTip = a->toolTip();
    // Both texts must be read before setText below, since a derived one changes along with the
    // text. For example, an action "&Save..." with no tool tip of its own reads "Save" here and
    // the translated word afterwards; it then differs from this copy and is not looked up again. A
    // tool tip such as "Save the file" stays equal and gets its own lookup.
    const QString iconText = a->iconText();
    replace([a] { return a->text(); }, [a](const QString &t) { a->setText(t); });
    if (a->toolTip() == toolTip)
        replace([&toolTip] { return toolTip; }, [a](const QString &t) { a->setToolTip(t); });
    if (a->iconText() == iconText)
        replace([&iconText] { return iconText; }, [a](const QString &t) { a->setIconText(t); });
    replace([a] { return a->statusTip(); }, [a](const QString &t) { a->setStatusTip(t); });
    replace([a] { return a->whatsThis(); }, [a](const QString &t) { a->setWhatsThis(t); });
}

} // namespace

// Must run after the window's widgets and items have been created, because it changes what exists
// at the time of the call and nothing added later.
void TranslateForm(QWidget *window)
{
    Translator translator = Translator::current();
    if (!window || translator.translatesNothing())
        return;
    const FormTranslation translation(std::move(translator));
    // findChildren does not return the object it is called on, so the window itself is done first.
    translation.widget(window);
    // The search is recursive and includes dialogs owned by the window. Actions count by
    // ownership: one that is merely shown in a menu here but has its parent elsewhere is not
    // found.
    const QList<QObject *> owned = window->findChildren<QObject *>();
    for (QObject *object : owned) {
        if (auto *widget = qobject_cast<QWidget *>(object))
            translation.widget(widget);
        else if (auto *action = qobject_cast<QAction *>(object))
            translation.action(action);
    }
}

// Takes effect only for later TranslateForm calls; texts already translated are not turned back.
void keepTextsUntranslated(QWidget *widget)
{
    widget->setProperty(KeepTextsProperty, true);
}
