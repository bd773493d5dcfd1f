/*
 * Reads and writes the user's preferences through a QSettings in INI format opened on filePath()
 * afresh for each call, so nothing is cached: every getter reads the file as it stands, and every
 * setter writes through a new QSettings object. folderKey() maps a FileKind to its own key under
 * "folders/". FileKind::Any maps to an empty key, which folderFor() and rememberFolder() treat as
 * nothing remembered. folderFor() also drops a stored folder that is no longer a directory.
 */
#include "uikit/user_preferences.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace mireva::ui {
namespace {

// Writes go to the file at once: a second instance is refused, so the values the
// program holds are the file's.
QSettings settings() { return QSettings(UserPreferences::filePath(), QSettings::IniFormat); }

// Each kind has its own key, so remembering one kind's folder never moves another's; Any breaks
// out and returns an empty QString, which the callers check before touching the settings.
QString folderKey(FileKind kind) {
    switch (kind) {
        case FileKind::LocationTable:
            return QStringLiteral("folders/locationTables");
        case FileKind::MeterData:
            return QStringLiteral("folders/meterData");
        case FileKind::Output:
            return QStringLiteral("folders/outputs");
        case FileKind::SurveyFile:
            return QStringLiteral("folders/surveyFiles");
        case FileKind::Any:
            break;
    }
    return {};
}

}  // namespace

QString UserPreferences::filePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/mireva/preferences.ini");
}

QString UserPreferences::lastLocationTable() {
    return settings().value(QStringLiteral("reading/locationTable")).toString();
}

QString UserPreferences::lastDataFolder() { return settings().value(QStringLiteral("reading/dataFolder")).toString(); }

// Both paths go through one QSettings object, so they are written together when it is destroyed at
// the end of the function.
void UserPreferences::setLastReadingPaths(const QString& locationTable, const QString& dataFolder) {
    QSettings s = settings();
    s.setValue(QStringLiteral("reading/locationTable"), locationTable);
    s.setValue(QStringLiteral("reading/dataFolder"), dataFolder);
}

QByteArray UserPreferences::windowGeometry() {
    return settings().value(QStringLiteral("window/geometry")).toByteArray();
}

void UserPreferences::setWindowGeometry(const QByteArray& geometry) {
    settings().setValue(QStringLiteral("window/geometry"), geometry);
}

QString UserPreferences::folderFor(FileKind kind) {
    const QString key = folderKey(kind);
    if (key.isEmpty()) return {};
    const QString folder = settings().value(key).toString();
    // A folder deleted or replaced by a file since it was stored comes back empty, so a caller
    // never gets a path that is not a directory.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void UserPreferences::rememberFolder(FileKind kind, const QString& folder) {
    const QString key = folderKey(kind);
    // An empty folder is ignored rather than stored, so it never wipes out the folder remembered
    // before.
    if (key.isEmpty() || folder.isEmpty()) return;
    settings().setValue(key, folder);
}

}  // namespace mireva::ui
