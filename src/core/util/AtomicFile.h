#pragma once
// Whole-file writes that never leave a half-written file: the bytes go to a temporary file beside the
// target, are flushed to disk, and the temporary file is renamed over the target. On any failure the
// temporary file is removed and an old file of that name stays as it was.
//
//     if (!ReplaceFileContents(path, bytes)) { ... report ... }
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace shangque {

// mode: permissions of the new file (applied whatever the umask is when it is stricter than 0644).
// On failure, `error` (when given) receives the system's reason.
bool ReplaceFileContents(const std::filesystem::path& file, const std::string& bytes, mode_t mode = 0644,
    std::string* error = nullptr);

// The mode of an exported file (lists may hold buyers' names, phones and addresses): owner-only 0600, or
// the mode of the file being replaced when that one is stricter still (a subset of 0600, say 0400).
mode_t ExportFileMode(const std::filesystem::path& file);

} // namespace shangque
