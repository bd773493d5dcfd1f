// The survey library in the program: the library opened at start (on a thread of its
// own, with its page check and the adoption of a worksheet that was there before it),
// the survey whose worksheet the working files hold, and keeping that survey up to
// date while the main panel shows it.
//
// - A reading run that reads a site becomes a survey and the current one.
// - 開く makes a survey of the library the working files again and the current one.
// - Every edit of the worksheet, a confirmed channel selection and a change of the
//   site's settings (report data, standard values, broadcaster names) hand the current
//   survey's state to the background saver, which saves it on the second core. A save
//   that fails is told once, with its reason; the library keeps the survey's earlier
//   state, the working files the latest.
// - Before the working files are replaced by another survey (a reading run, 開く) and
//   before the program quits, everything handed over is saved; when the latest state
//   still cannot be saved the user is asked whether to go on without it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/app_session.h"
#include "core/sj.h"
#include "surveys/survey.h"

class QWidget;

namespace mireva {
class SurveyLibrary;
class SurveySaver;
}  // namespace mireva

namespace mireva::ui {

class SettingsCache;

class CurrentSurvey : public QObject {
    Q_OBJECT
public:
    // `window`: the owner of the messages (the main window).
    CurrentSurvey(AppSession& session, SettingsCache* settings, QWidget* window, QObject* parent = nullptr);
    // Saves what is still handed over.
    ~CurrentSurvey() override;

    // Opens the library (surveys.sqlite of the data folder) on a thread of its own; its
    // outcome is told once it is over, on the window's thread.
    void startOpening();
    // Waits for the opening to end and tells its outcome if that has not been done: a
    // library moved aside (where it went), a library that cannot be used. False when
    // the library cannot be used.
    bool waitUntilOpen();
    // The library opened by waitUntilOpen(); only while available().
    SurveyLibrary& library() { return *library_; }
    bool available() const { return available_; }
    // Why the library cannot be used (after waitUntilOpen() said so).
    QString unavailableText() const;

    // The survey whose worksheet the working files hold, if any.
    std::optional<SurveyId> current() const { return current_; }
    // Whether the main panel shows it (edits and settings changes are kept only then).
    bool shown() const { return shown_; }

    // After a reading run that read a site: the working files kept as a new survey,
    // which becomes the current one and shown. A survey that cannot be added is told;
    // the worksheet is then shown without a survey.
    void keepReading(const QString& locationTable, const QString& dataFolder);
    // 開く: survey `id` made the working files (worksheet.csv, worksheet_reset.csv, the
    // site's settings, errorlog.csv) and the used-channel sets of the session, then the
    // current survey, shown. False after telling why when it could not be done: every
    // working file is then as it was.
    bool open(SurveyId id);

    // The property (物件名) of the survey shown, code page 932; empty when none is shown.
    std::string currentProperty() const;

    // Deletes survey `id` from the library (what is still handed over saved first).
    // False with the reason in `error`.
    bool remove(SurveyId id, Sj& error);
    // Writes survey `id` to a .mireva file, with everything handed over saved first.
    bool exportTo(SurveyId id, const std::filesystem::path& file, Sj& error);

    // Waits until everything handed over is saved; a failure of the current survey is
    // told (once) as it is when it happens.
    void saveNow();

    // Hands the current survey's state to the saver: after an edit of the worksheet or
    // of the channel selection.
    void keepCurrent();
    // The settings file changed: the current survey is kept when its site's sections did.
    void settingsChanged();

    // Everything handed over saved, before the working files are replaced by another
    // survey. When the current survey's latest state cannot be saved, the user is asked
    // whether to go on without it (`goOnText`); false when they chose to stay.
    bool leaveCurrent(const QString& goOnText);
    // 閉じる: the survey kept as it stands and no longer shown.
    void closeShown();
    // Quitting: leaveCurrent() with the question of quitting.
    bool quit() { return leaveCurrent(quitWithoutSavingText()); }

    // Texts of the messages, for the widget tests.
    static QString saveFailedText();         // a save of the current survey failed
    static QString addFailedText();          // a site read could not be kept as a survey
    static QString openFailedText();         // 開く failed
    static QString unavailableIntroText();   // the library cannot be used
    static QString goOnWithoutSavingText();  // before another survey replaces the working files
    static QString quitWithoutSavingText();  // before quitting
    static QString adoptionFailedText();     // the worksheet there before could not be taken in

signals:
    // The survey shown changed (another one, none, its property): the title follows.
    void shownChanged();

private:
    struct Opening {
        bool opened = false;
        Sj error;
        std::filesystem::path movedAside;
        std::optional<SurveyId> current;
        Sj adoptionError;
    };
    // What the saver said of a save, in order, taken over on the window's thread.
    struct SaveReport {
        SurveyId id = 0;
        bool saved = false;
        Sj message;
    };
    void finishOpening();
    void report(SaveReport report);
    // Takes over the saver's reports: the current survey's state after the last of
    // them, and the failure told (once) when `tell` and that state is a failure.
    void takeReports(bool tell);
    // The current survey's state to the saver, shown or not.
    void keepCurrentNow();
    std::string siteSettingsNow() const;
    void makeCurrent(SurveyId id);

    AppSession& session_;
    SettingsCache* settings_;
    QPointer<QWidget> window_;
    std::unique_ptr<SurveyLibrary> library_;
    std::unique_ptr<SurveySaver> saver_;
    std::thread opening_;
    std::mutex openingLock_;
    Opening openingResult_;
    bool openingDone_ = false;  // its outcome has been taken over and told
    std::mutex reportsLock_;
    std::vector<SaveReport> reports_;
    bool available_ = false;
    Sj unavailable_;

    std::optional<SurveyId> current_;
    bool shown_ = false;
    bool unsaved_ = false;  // the latest save of the current survey failed
    bool told_ = false;     // and the user has been told
    Sj lastFailure_;
    std::string siteSettings_;  // the site's sections as the current survey last got them
};

}  // namespace mireva::ui
