// Ending the program from outside as the user's "Выход" does: SIGTERM (the
// session ending, a service manager), SIGINT and SIGHUP close the windows
// through the event loop, so the main window saves its settings and edits.
#pragma once

// Installs the handlers; the windows are closed once the event loop runs.
void CloseWindowsOnQuitSignals();
