#pragma once
// What the commands that show a captcha share: the picture goes to a file the user opens (owner-only),
// and answers are read one line at a time from standard input.
//
//   std::string path = a.Value("--captcha-file");           // "" : a fresh file in the temporary folder
//   if (!WriteCaptchaPicture(picture, path, error)) ...       // path now names the file
#include <iosfwd>
#include <string>

namespace shangque {

// Writes the picture to `path` (created 0600 or truncated), or to a fresh 0600 file in the temporary
// folder when `path` is empty, whose name is then stored in `path`.
bool WriteCaptchaPicture(const std::string& picture, std::string& path, std::string& error);

// One line of input without its line break (a CR before it goes too); false at the end of input.
bool ReadInputLine(std::istream& in, std::string& line);

} // namespace shangque
