#pragma once
// The value encodings of the settings file for the two kinds of controls whose contents survive a restart:
// edit boxes (section "编辑框", the text on one line) and combo boxes (section "组合框", items, selection and
// text on one line). Pure functions; the Qt side reads/writes the widgets and SettingsFile stores the values.
//
//   file.Set(kEditBoxSection, name, EncodeEditText(text));
//   if (auto state = DecodeCombo(file.Get(kComboBoxSection, name))) { ...fill the combo box... }
#include <optional>
#include <string>
#include <vector>

namespace shangque {

inline constexpr const char* kEditBoxSection = "编辑框";
inline constexpr const char* kComboBoxSection = "组合框";

// Every line break (CR LF, or a lone LF or CR) becomes the five characters "><br><".
std::string EncodeEditText(const std::string& text);
// Every "><br><" becomes CR LF.
std::string DecodeEditText(const std::string& value);

struct ComboItem {
    std::string text;
    long long value = 0;

    bool operator==(const ComboItem&) const = default;
};

struct ComboState {
    std::vector<ComboItem> items;
    int selected = -1; // index into items, -1 when none
    std::string text;  // the combo box's own text

    bool operator==(const ComboState&) const = default;
};

// For each item: text "<|>" value "<||>"; then selected index "<|>" text. Item texts holding "<|>" or
// "<||>" are not escaped (the format has no escape) and do not come back the same.
std::string EncodeCombo(const ComboState& state);
// The reverse. nullopt for an empty value (the combo box keeps its design-time contents). A selected
// index outside the items comes back as -1. Numbers are read as far as they are digits (none gives 0).
std::optional<ComboState> DecodeCombo(const std::string& value);

// True when name equals one of the "|"-separated names in exclusions exactly (case-sensitive).
bool IsExcluded(const std::string& name, const std::string& exclusions);

} // namespace shangque
