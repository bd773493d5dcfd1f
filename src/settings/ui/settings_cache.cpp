/*
 * Caches the parsed settings: every access reads the file's bytes, but they are parsed only when
 * they differ from the last bytes seen.
 */
#include "settings/ui/settings_cache.h"

namespace mireva::ui {

SettingsCache::SettingsCache(std::filesystem::path file, QObject* parent)
    : QObject(parent), file_(std::move(file)), settings_(ReportSettings::defaults()) {}

bool SettingsCache::load() const {
    std::string text = file_.text();
    if (loaded_ && text == text_) return false;
    settings_ = ReportSettings::defaults();
    readSettingsText(text, settings_);
    text_ = std::move(text);
    loaded_ = true;
    return true;
}

const ReportSettings& SettingsCache::settings() const {
    load();
    return settings_;
}

void SettingsCache::refresh() {
    const bool seen = loaded_;
    // The first load emits nothing; only a later change does.
    if (load() && seen) emit changed();
}

}  // namespace mireva::ui
