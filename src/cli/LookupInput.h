#pragma once
// What the rank lookup commands (keyword-rank, category-rank, activity-rank) share around their engines:
// the goods ids or keywords they read from standard input, and the app's header setting they take from
// the settings file.
//
//   if (input.goods_ids.empty()) input.goods_ids = ReadInputLines(ctx);
//   ApplyBundleSetting();
#include <string>
#include <vector>

namespace shangque {

class CliContext;

// All of standard input, a line each (a line's final "\r" dropped, blank lines kept for the engine).
std::vector<std::string> ReadInputLines(const CliContext& ctx);

// The bundle id of the app's header lines, from the settings file when it names one (never written here).
void ApplyBundleSetting();

} // namespace shangque
