// The program's help: an HTML folder beside the program (help/<code>/index.html
// for a language, help/index.html in Russian for every other), opened in the
// desktop's browser. Without the folder the help command does nothing.
#pragma once

#include <string>

// The page for a language in a help folder (ending in "/"): the language's own
// index.html, else the Russian one; empty when the folder holds neither.
std::string HelpTopic(const std::string& helpDir, const std::string& lang);
// Opens the help page of a language; false (and nothing opened) without one.
bool ShowHelp(const std::string& lang, const std::string& helpDir);
bool ShowHelp(const std::string& lang);
