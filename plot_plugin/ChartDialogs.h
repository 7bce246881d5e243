// What both chart windows ask before they write a chart: a file to export to,
// a printer to print on.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QPrinter;
class QWidget;

// Asks for a PDF, SVG or PNG file (".pdf" when none is typed) and writes the
// chart with `write`; a message box tells a failure. The dialog proposes
// `name` (made safe as a file name, ".pdf" added) in the folder of the last
// export, else in `folder` (the program's reports directory).
void ExportAsked(QWidget* parent, const std::string& folder, const std::string& name,
                 const std::function<std::vector<std::string>(const std::string&)>& write);
// Asks for a printer and prints with `print`.
void PrintAsked(QWidget* parent, const std::function<void(QPrinter&)>& print);
// Shows the pages as `print` puts them on paper, to be printed from there.
void PreviewAsked(QWidget* parent, const std::function<void(QPrinter&)>& print);
