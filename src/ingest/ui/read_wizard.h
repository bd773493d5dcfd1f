// The read wizard: page 1 for the location table, page 2 for the data folder. Each page
// checks its path before it closes (page 1: the extension and that the table can be
// read; page 2: a folder that can be listed) and stays open with the path when it is
// refused. "戻る" goes back to page 1 with its path; the paths of the last completed
// wizard are where both pages start.
#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace mireva::ui {

struct WizardPaths {
    QString locationTable;
    QString dataFolder;
};

// True when the text after the last "." is exactly "csv" or "CSV".
bool hasCsvExtension(const QString& path);

class ReadWizard {
public:
    // Runs the pages modally; true with both paths when the user finished the wizard,
    // false when page 1 was cancelled.
    static bool run(QWidget* parent, WizardPaths& out);

    // Runs one modal page and returns its result; tests replace it to drive the real
    // page widgets without a nested event loop. An empty runner restores exec().
    using PageRunner = std::function<int(QDialog&)>;
    static void setPageRunner(PageRunner runner);
};

}  // namespace mireva::ui
