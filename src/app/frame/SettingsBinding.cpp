/*
 * Saves and restores the named edit and combo boxes of one window through a SettingsFile.
 * SaveWindow loads the whole file first, overwrites only the keys of this window's controls in the
 * edit-box and combo-box sections, and writes the file back. RestoreWindow loads the file and puts
 * back each non-empty value it finds. Both walk the same list from OwnNamedControls, so a control
 * is matched to its key by objectName alone. Multi-line text is turned into CR LF on the way out
 * and back into LF on the way in, and both directions use the shared edit-text encoding.
 */
#include "frame/SettingsBinding.h"

#include "store/SettingsCodec.h"
#include "store/SettingsFile.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace shangque {

namespace {

// An empty path selects the default file. Any other path is handed to std::filesystem as UTF-16,
// so characters outside the local code page survive.
std::filesystem::path SettingsPath(const QString& path)
{
    if (path.isEmpty())
        return SettingsFile::DefaultPath();
    return std::filesystem::path(path.toStdU16String());
}

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

// Controls of `window` itself with a name of their own (Qt's internal children are named "qt_...").
template <typename T> QList<T*> OwnNamedControls(QWidget* window)
{
    QList<T*> result;
    // findChildren searches recursively, so the window() test drops controls that belong to a
    // separate top-level window parented somewhere below `window`.
    for (T* control : window->findChildren<T*>()) {
        const QString name = control->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || control->window() != window)
            continue;
        result.append(control);
    }
    return result;
}

bool IsPassword(const QLineEdit* edit)
{
    return edit->echoMode() == QLineEdit::Password || edit->echoMode() == QLineEdit::PasswordEchoOnEdit;
}

// The line edit inside an editable combo box or a spin box is part of that control, not an edit box.
bool IsInnerEdit(const QLineEdit* edit)
{
    QWidget* parent = edit->parentWidget();
    // qobject_cast yields null for any other parent, so a line edit placed directly in a layout or
    // frame counts as an edit box.
    return qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent);
}

// Multi-line widgets hold "\n"; the file keeps CR LF (encoded as "><br><").
std::string MultiLineToFile(const QString& text)
{
    QString crlf = text;
    // Replacing CR LF with LF first keeps an existing CR LF from becoming CR CR LF. For example,
    // "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    crlf.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return EncodeEditText(Utf8(crlf));
}

QString MultiLineFromFile(const std::string& value)
{
    // This reverses MultiLineToFile: a stored "a\r\nb" comes back as "a\nb".
    return QString::fromStdString(DecodeEditText(value)).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

bool SettingsBinding::SaveWindow(QWidget* window, bool with_combos, const QString& exclusions, const QString& path)
{
    if (!window)
        return false;
    SettingsFile file(SettingsPath(path));
    file.Load(); // keeps the other windows' keys and the other sections
    const std::string excluded = Utf8(exclusions);
    // Each control's UTF-8 objectName is tested against the "|"-separated list, and IsExcluded
    // decides what counts as a match.
    auto skip = [&](const QWidget* control) { return IsExcluded(Utf8(control->objectName()), excluded); };

    for (QLineEdit* edit : OwnNamedControls<QLineEdit>(window)) {
        if (IsInnerEdit(edit) || skip(edit))
            continue;
        const std::string name = Utf8(edit->objectName());
        // A password box's key is removed rather than just skipped, so no value from an earlier
        // save stays in the file for it.
        if (IsPassword(edit)) {
            file.Remove(kEditBoxSection, name);
            continue;
        }
        file.Set(kEditBoxSection, name, EncodeEditText(Utf8(edit->text())));
    }
    for (QPlainTextEdit* edit : OwnNamedControls<QPlainTextEdit>(window)) {
        // toPlainText drops any rich-text formatting of a QTextEdit, so only its text is kept.
        if (!skip(edit))
            file.Set(kEditBoxSection, Utf8(edit->objectName()), MultiLineToFile(edit->toPlainText()));
    }
    for (QTextEdit* edit : OwnNamedControls<QTextEdit>(window)) {
        if (!skip(edit))
            file.Set(kEditBoxSection, Utf8(edit->objectName()), MultiLineToFile(edit->toPlainText()));
    }
    if (with_combos) {
        for (QComboBox* combo : OwnNamedControls<QComboBox>(window)) {
            if (skip(combo))
                continue;
            ComboState state;
            for (int i = 0; i < combo->count(); ++i)
                state.items.push_back(ComboItem{Utf8(combo->itemText(i)), combo->itemData(i).toLongLong()});
            // Both the index and the current text are kept, so an editable combo box whose typed
            // text matches no item gets that text back on restore.
            state.selected = combo->currentIndex();
            state.text = Utf8(combo->currentText());
            file.Set(kComboBoxSection, Utf8(combo->objectName()), EncodeCombo(state));
        }
    }
    return file.Save();
}

void SettingsBinding::RestoreWindow(QWidget* window, bool with_combos, const QString& path)
{
    if (!window)
        return;
    SettingsFile file(SettingsPath(path));
    // When the file cannot be loaded, nothing is restored and the controls keep their design-time
    // contents.
    if (!file.Load())
        return;

    // Exclusions apply only to saving. An excluded control that still has a value in the file from
    // an earlier save is restored like any other.
    for (QLineEdit* edit : OwnNamedControls<QLineEdit>(window)) {
        if (IsInnerEdit(edit) || IsPassword(edit))
            continue;
        const std::string value = file.Get(kEditBoxSection, Utf8(edit->objectName()));
        // Only a non-empty stored value replaces the text the box already has.
        if (!value.empty())
            edit->setText(QString::fromStdString(DecodeEditText(value)));
    }
    for (QPlainTextEdit* edit : OwnNamedControls<QPlainTextEdit>(window)) {
        const std::string value = file.Get(kEditBoxSection, Utf8(edit->objectName()));
        if (!value.empty())
            edit->setPlainText(MultiLineFromFile(value));
    }
    for (QTextEdit* edit : OwnNamedControls<QTextEdit>(window)) {
        const std::string value = file.Get(kEditBoxSection, Utf8(edit->objectName()));
        if (!value.empty())
            edit->setPlainText(MultiLineFromFile(value));
    }
    if (!with_combos)
        return;
    for (QComboBox* combo : OwnNamedControls<QComboBox>(window)) {
        auto state = DecodeCombo(file.Get(kComboBoxSection, Utf8(combo->objectName())));
        // When DecodeCombo yields nothing, the combo box keeps its design-time items and
        // selection.
        if (!state)
            continue;
        // The saved list replaces the design-time items completely, and the items keep their saved
        // order.
        combo->clear();
        for (const ComboItem& item : state->items)
            combo->addItem(QString::fromStdString(item.text), QVariant::fromValue(item.value));
        combo->setCurrentIndex(state->selected);
        // The edit text is set last because setCurrentIndex overwrites an editable combo box's
        // text with the selected item's text.
        if (combo->isEditable())
            combo->setEditText(QString::fromStdString(state->text));
    }
}

} // namespace shangque
