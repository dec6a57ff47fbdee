// Fuzz target: the settings file reader and the edit/combo value decoders on arbitrary bytes.
#include "store/SettingsCodec.h"
#include "store/SettingsFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);

    shangque::SettingsFile file("unused.ini");
    file.FromText(input);
    const std::string text = file.ToText();
    for (const auto& section : file.Sections())
        for (const auto& key : file.Keys(section))
            file.Set(section, key, file.Get(section, key));
    shangque::SettingsFile again("unused.ini");
    again.FromText(text);
    if (again.ToText() != text)
        std::abort(); // what the writer writes reads back unchanged

    if (auto combo = shangque::DecodeCombo(input)) {
        if (combo->selected < -1 || combo->selected >= static_cast<int>(combo->items.size()))
            std::abort();
        shangque::DecodeCombo(shangque::EncodeCombo(*combo));
    }
    shangque::DecodeEditText(shangque::EncodeEditText(input));
    shangque::IsExcluded(input, input);
    return 0;
}
