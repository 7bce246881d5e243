// The program's help: an HTML folder beside the program (help/<code>/index.html
// for a language, help/index.html in Russian for every other), opened in the
// desktop's browser. When there is no page, or no browser takes it, a message
// box says so and names the page and its folder.
#pragma once

#include <string>

class QWidget;

// The page for a language in a help folder (ending in "/"): the language's own
// index.html, else the Russian one; empty when the folder holds neither.
std::string HelpTopic(const std::string& helpDir, const std::string& lang);
// Opens the help page of a language. Without a page, or when the desktop
// cannot open it, shows the message box "HelpMessage" over `parent` naming
// the page (the Russian one when there is none) and its folder; false then.
bool ShowHelp(QWidget* parent, const std::string& lang, const std::string& helpDir);
