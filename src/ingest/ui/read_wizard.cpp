#include "ingest/ui/read_wizard.h"

#include <QDialog>

#include "ingest/ui/drop_edit.h"
#include "ingest/ui/wizard_pages.h"
#include "uikit/user_preferences.h"

namespace mireva::ui {
namespace {

ReadWizard::PageRunner& pageRunner() {
    static ReadWizard::PageRunner runner;
    return runner;
}

int runPage(QDialog& page) {
    if (pageRunner()) return pageRunner()(page);
    return page.exec();
}

}  // namespace

bool hasCsvExtension(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return false;
    const QString ext = path.mid(dot + 1);
    return ext == QLatin1String("csv") || ext == QLatin1String("CSV");
}

bool ReadWizard::run(QWidget* parent, WizardPaths& out) {
    // Both pages open on the paths of the last completed wizard; 戻る comes back to
    // page 1 with the table chosen there, and page 2 keeps what was typed in it.
    QString table = UserPreferences::lastLocationTable();
    QString folder = UserPreferences::lastDataFolder();
    for (;;) {
        LocationTablePage first(parent);
        first.edit()->setText(table);
        if (runPage(first) != QDialog::Accepted) return false;
        table = first.path();
        DataFolderPage second(parent);
        second.setInitialFolder(table);
        second.edit()->setText(folder);
        const int result = runPage(second);
        folder = second.edit()->text();
        if (result != QDialog::Accepted) continue;
        out.locationTable = table;
        out.dataFolder = second.path();
        UserPreferences::setLastReadingPaths(out.locationTable, out.dataFolder);
        return true;
    }
}

void ReadWizard::setPageRunner(PageRunner runner) { pageRunner() = std::move(runner); }

}  // namespace mireva::ui
