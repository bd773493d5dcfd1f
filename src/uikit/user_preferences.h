// What the program remembers for its user between runs that is not the site's data:
// the paths of the last reading run and the folder last used for each kind of file.
// Kept in the program's own per-user file ($XDG_CONFIG_HOME/mireva/preferences.ini,
// ~/.config/mireva/preferences.ini), never in Mireva.ini, which travels with the site.
#pragma once

#include <QByteArray>
#include <QString>

namespace mireva::ui {

// The kinds of file whose folder is remembered, each on its own: a location table is
// usually beside the survey's papers, the meter's card elsewhere, outputs elsewhere again.
enum class FileKind {
    Any,            // nothing remembered
    LocationTable,  // location tables (read wizard, location table editor)
    MeterData,      // the meter's data folders
    Output,         // workbooks, PDF files, CSV files, charts
    SurveyFile,     // .mireva files carried between computers (a memory stick, a shared folder)
};

class UserPreferences {
public:
    static QString filePath();

    // The read wizard's two paths, as the last completed wizard left them.
    static QString lastLocationTable();
    static QString lastDataFolder();
    static void setLastReadingPaths(const QString& locationTable, const QString& dataFolder);

    // Where the main window was left (QWidget::saveGeometry); empty before the first close.
    static QByteArray windowGeometry();
    static void setWindowGeometry(const QByteArray& geometry);

    // The folder last used for `kind`; empty when none was used or it is gone.
    static QString folderFor(FileKind kind);
    // Remembers the folder of a chosen file, or the chosen folder itself.
    static void rememberFolder(FileKind kind, const QString& folder);
};

}  // namespace mireva::ui
