// Where the program's own files lie on Linux, found from the running
// executable, and the user's directories that the program defaults to.
//
// Two layouts share one rule:
//   build tree     build/<kind>/bin/ holds programs, libraries, definitions,
//                  templates/, locale/, help/, plugins/ and sample/ side by side;
//   installation   <prefix>/bin/ the programs, <prefix>/lib/quendel/ the
//                  libraries (plugins/ below it), <prefix>/share/quendel/ the
//                  definitions, templates/, locale/, help/ and sample/.
// A program directory named "bin" beside a "share/quendel" directory is an
// installation; anything else keeps everything beside the program (a build
// tree or a portable copy).
#pragma once

#include "qdexport.h"

#include <string>

struct TPlaces {
    std::string ProgramDir;  // the executable's directory
    std::string LibDir;  // qdcore, the office module, plugins/; the plug-ins' fall-back directory
    std::string ShareDir;  // racep.cfg, holep.cfg, templates/, locale/, help/, sample/
    bool Installed = false;
};
// All directories end in "/".

// The places of a program whose executable lies in programDir.
QD_API TPlaces PlacesFor(const std::string& programDir);
// The places of the running program.
QD_API const TPlaces& Places();

// Plug-in libraries: "plugins/" in the library directory; when that yields
// none, the library directory itself.
QD_API std::string PluginsDir(const TPlaces& places = Places());
QD_API std::string PluginsFallbackDir(const TPlaces& places = Places());
// A file shipped with the program, such as "racep.cfg".
QD_API std::string ShareFile(const std::string& name, const TPlaces& places = Places());
// Report templates of a language, with a trailing "/".
QD_API std::string TemplatesDir(const std::string& lang, const TPlaces& places = Places());
// Translation catalogues (locale/<code>/LC_MESSAGES/default.mo), without a trailing "/".
QD_API std::string CatalogueDir(const TPlaces& places = Places());
// The HTML help folder, with a trailing "/".
QD_API std::string HelpDir(const TPlaces& places = Places());

// ---- the user's directories ----

// $HOME, or the password database's home directory when it is not set.
QD_API std::string HomeDir();
// $XDG_CONFIG_HOME, $XDG_DATA_HOME when set to an absolute path, else
// ~/.config and ~/.local/share; without a trailing "/".
QD_API std::string ConfigHome();
QD_API std::string DataHome();
// The user's documents directory as `xdg-user-dir DOCUMENTS` gives it: the
// entry XDG_DOCUMENTS_DIR of the configuration's "user-dirs.dirs", else the
// home directory.
QD_API std::string DocumentsDir();

// ---- defaults of the settings ----

// The sample data that comes with the program. In the build tree (or a
// portable copy) it is the copy beside the program, which the user may edit.
// An installed copy is read-only: the user's own copy in
// $XDG_DATA_HOME/quendel/sample is taken when it exists (UserSampleDir; making
// that copy belongs to the installation's first start).
QD_API std::string SampleDataDir(const TPlaces& places = Places());
QD_API std::string UserSampleDir();
// The first start of an installation: copies the installed sample data once
// to UserSampleDir, where the user may edit it and save rebuilt journals (the
// installed copy belongs to the package). The copy is made under a temporary
// name and renamed, so an interrupted copy is never taken for the sample.
// True when the user's copy exists afterwards; false for a build tree.
QD_API bool ProvideUserSample(const TPlaces& places = Places());
// Whether a directory holds a hole: it, or one of its subdirectories, has an
// "inpgti.ini" (letter case ignored). The program's own "sample" directory
// does not count.
QD_API bool HoldsHole(const std::string& dir);
// The data directory when the settings name none: the program's directory when
// it holds a hole (station data beside a portable copy), else the sample data.
QD_API std::string DefaultDataDir(const TPlaces& places = Places());
// The reports directory when the settings name none: "Quendel" in the user's
// documents directory.
QD_API std::string DefaultReportsDir();

// ---- the settings file ----

// "Quendel.ini" beside the program when that directory is writable and neither
// a system directory (under /usr) nor an installation's bin/ (installed under a
// prefix the user owns); else $XDG_CONFIG_HOME/quendel/Quendel.ini.
QD_API std::string SettingsFileName(const TPlaces& places = Places());

// ---- path helpers ----

// One trailing "/" removed; "/" itself stays "/".
QD_API std::string RemoveTrailingSlash(const std::string& dir);
// Creates a directory with every missing parent; true when it exists afterwards.
QD_API bool ForceDirectories(const std::string& dir);
