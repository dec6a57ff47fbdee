#pragma once
// Keeps what the user typed across restarts: writes the edit boxes (QLineEdit, QPlainTextEdit, QTextEdit) and,
// when asked, the combo boxes (items with their integer values, selection, text) of one window into the
// settings file, keyed by objectName, and puts them back when the window opens again.
//
//   SettingsBinding::RestoreWindow(this, true);   // in the window's constructor, after its controls exist
//   SettingsBinding::SaveWindow(this, true);      // when the window closes
//
// Only controls with a non-empty objectName that belong to `window` itself are touched (controls of a
// separate top-level window parented to it are that window's own). A password box (echo mode Password or
// PasswordEchoOnEdit) is never written, never restored, and any value an older file kept for it is removed.
// An empty saved text leaves the box with its design-time text; an empty combo value leaves the combo box.
#include <QString>

class QWidget;

namespace shangque {

class SettingsBinding {
public:
    // path empty: SettingsFile::DefaultPath(). exclusions: control names separated by "|". Other sections
    // and other windows' keys in the file are kept. False when the file could not be written (nothing is
    // shown to the user).
    static bool SaveWindow(QWidget* window, bool with_combos = false, const QString& exclusions = {},
                           const QString& path = {});
    static void RestoreWindow(QWidget* window, bool with_combos = false, const QString& path = {});
};

} // namespace shangque
