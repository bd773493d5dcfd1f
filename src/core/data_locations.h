// Where the system keeps its working files: one data folder per user holding the
// worksheet family, the error log, the channel settings family and Mireva.ini.
// - Linux: $XDG_DATA_HOME/ORVANE (or ~/.local/share/ORVANE), all files in it.
// - Windows: the user's AppData\Local\ORVANE (%LOCALAPPDATA%, or the system's local
//   application data folder). A family whose file there cannot be opened for
//   appending (the worksheet family by worksheet.csv, the error log by errorlog.csv,
//   the channel settings family by checklist.txt) lives in the legacy folder
//   C:\ORVANE\KPL05 instead, which is made when missing (C:\ORVANE must exist). On a
//   system of major version 5 or lower (Windows XP and older) there is no per-user
//   folder: every file is named bare, in the current folder.
// The decision is made once, at the program's start.
#pragma once

#include <filesystem>
#include <string>

namespace mireva {

class DataLocations {
public:
    DataLocations() = default;
    // Every file in `folder`.
    explicit DataLocations(std::filesystem::path folder)
        : folder_(folder), errorLogFolder_(folder), channelSettingsFolder_(std::move(folder)) {}

    // The per-user folder of this platform (not created); on Windows empty when the
    // system cannot name the user's local application data folder.
    static std::filesystem::path perUserFolder();

    // The locations of this platform's rule, with their folders made and probed. On a
    // failure `error` says what failed; the locations then still name the folders of
    // the rule, and each file that cannot be used fails when it is opened.
    static DataLocations resolve(std::string* error = nullptr);

    // What the Windows rule goes by: the system's major version and the two folders.
    struct WindowsRule {
        int majorVersion = 10;
        std::filesystem::path perUser;  // ...\AppData\Local\ORVANE (empty: none)
        std::filesystem::path legacy;   // C:\ORVANE\KPL05
    };
    // The Windows rule on the given folders (resolve() on Windows; tests elsewhere).
    static DataLocations resolveByWindowsRule(const WindowsRule& rule, std::string* error = nullptr);

    // The worksheet family's folder (empty: the current folder, by bare names).
    const std::filesystem::path& folder() const { return folder_; }
    const std::filesystem::path& errorLogFolder() const { return errorLogFolder_; }
    const std::filesystem::path& channelSettingsFolder() const { return channelSettingsFolder_; }

    std::filesystem::path worksheet() const { return folder_ / "worksheet.csv"; }
    std::filesystem::path worksheetReset() const { return folder_ / "worksheet_reset.csv"; }
    std::filesystem::path worksheetTmp() const { return folder_ / "worksheet_tmp.csv"; }
    std::filesystem::path errorLog() const { return errorLogFolder_ / "errorlog.csv"; }
    std::filesystem::path checklist() const { return channelSettingsFolder_ / "checklist.txt"; }
    std::filesystem::path checklistTmp() const { return channelSettingsFolder_ / "checklist_tmp.txt"; }
    std::filesystem::path bcnamelist() const { return channelSettingsFolder_ / "bcnamelist.txt"; }
    std::filesystem::path bcnamelistTmp() const { return channelSettingsFolder_ / "bcnamelist_tmp.txt"; }
    std::filesystem::path bermercnlist() const { return channelSettingsFolder_ / "bermercnlist.txt"; }
    // Without an extension in a folder; "bermercnlist_TMP.txt" by its bare name.
    std::filesystem::path bermercnlistTmp() const {
        return channelSettingsFolder_.empty() ? std::filesystem::path("bermercnlist_TMP.txt")
                                              : channelSettingsFolder_ / "bermercnlist_TMP";
    }
    std::filesystem::path settingsFile() const { return folder_ / "Mireva.ini"; }
    // The survey library: every site read, kept (surveys/survey_library.h).
    std::filesystem::path surveyLibrary() const { return folder_ / "surveys.sqlite"; }

private:
    std::filesystem::path folder_;
    std::filesystem::path errorLogFolder_;
    std::filesystem::path channelSettingsFolder_;
};

}  // namespace mireva
