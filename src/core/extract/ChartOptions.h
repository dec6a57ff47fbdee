#pragma once
// The one program-wide document in which the chart windows assemble the options of a line chart before the
// chart page shows it. A build always starts with Parse("{}"), so nothing of an earlier chart survives.
// User-interface thread only; builds never overlap.
//
//   JsonDoc& options = ChartOptions::Document();
//   options.Parse("{}");
//   options.SetText("title.text", title);
//   ...
//   std::string text = options.ToText();
#include "extract/JsonDoc.h"

namespace shangque {

class ChartOptions {
public:
    static JsonDoc& Document();
};

} // namespace shangque
