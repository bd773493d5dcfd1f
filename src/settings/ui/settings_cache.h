// Mireva.ini as the windows of the program see it: one object for the program, read
// again only when the file's bytes changed, so a band tab switch or a repaint does not
// parse the file, and a changed() signal when a dialog (or another program) changed it,
// so that the views showing its values refresh.
#pragma once

#include <QObject>

#include <filesystem>
#include <string>

#include "settings/report_settings.h"
#include "settings/settings_file.h"

namespace mireva::ui {

class SettingsCache : public QObject {
    Q_OBJECT
public:
    explicit SettingsCache(std::filesystem::path file, QObject* parent = nullptr);

    const std::filesystem::path& path() const { return file_.path(); }

    // The settings as the file holds them now (the defaults without a file).
    const ReportSettings& settings() const;

    // Looks at the file again, after a dialog wrote it: changed() when its content
    // differs from what was last seen.
    void refresh();

signals:
    void changed();

private:
    // Reads the file's bytes; parses them when they changed. True when they did.
    bool load() const;

    SettingsFile file_;
    mutable bool loaded_ = false;
    mutable std::string text_;
    mutable ReportSettings settings_;
};

}  // namespace mireva::ui
