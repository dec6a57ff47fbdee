// Fuzz target: JsonDoc reading arbitrary response text, and the set-walk on arbitrary paths.
#include "extract/JsonDoc.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The first line is a path, the rest the document.
    const std::size_t newline = input.find('\n');
    const std::string path = newline == std::string::npos ? input : input.substr(0, newline);
    const std::string text = newline == std::string::npos ? std::string() : input.substr(newline + 1);

    shangque::JsonDoc doc;
    if (doc.Parse(text)) {
        const std::string written = doc.ToText();
        shangque::JsonDoc again;
        // What ToText writes reads back to the same text (a root that was not finite reads as null).
        if (again.Parse(written) && again.ToText() != written)
            std::abort();
    }
    doc.GetText(path);
    doc.GetCount(path);
    doc.GetString(path);
    doc.SetText(path, text);
    doc.SetRaw(path, text);
    doc.Push(path, text);
    doc.PushTexts(path, text);
    doc.SetBool(path, true);
    doc.Length(path);
    shangque::JsonDoc back;
    if (!back.Parse(doc.ToText()) && doc.HasValue())
        std::abort(); // a built document is always valid JSON
    return 0;
}
