#pragma once

namespace platform {

// Marks this process as a running Fanfile for the life of the process, so
// that the installer and the uninstaller can tell that files of the program
// are in use: on Windows a named mutex of the user's session,
// "Local\Quillmere.Fanfile.Running" (packaging/windows/fanfile.nsi checks
// for it by that name); nothing elsewhere.
void markRunning();

} // namespace platform
