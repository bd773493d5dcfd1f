/*
 * Keeps the survey library and the survey held by the working files in step with the window.
 * startOpening opens the library on a thread of its own and parks the outcome under openingLock_.
 * waitUntilOpen joins that thread once and hands the outcome to finishOpening, which creates the
 * saver. The saver reports from its own thread through report(), which queues SaveReports under
 * reportsLock_. takeReports then applies them on the window's thread to unsaved_, told_ and
 * lastFailure_. keepReading and open replace the current survey through makeCurrent. saveNow,
 * remove, exportTo, closeShown and leaveCurrent flush the saver first.
 */
#include "surveys/ui/current_survey.h"

#include <QGuiApplication>
#include <QWidget>

#include "core/cp932.h"
#include "core/file_io.h"
#include "settings/settings_file.h"
#include "settings/ui/settings_cache.h"
#include "surveys/survey_library.h"
#include "surveys/survey_saver.h"
#include "surveys/survey_site.h"
#include "uikit/message_boxes.h"
#include "uikit/progress_box.h"
#include "uikit/qt_path.h"
#include "uikit/qt_text.h"

namespace mireva::ui {

namespace {

// The wait cursor while the window's thread does a short piece of work.
class WaitCursor {
public:
    // Setting the cursor in the constructor and restoring it in the destructor pairs one set with
    // one restore on every way out of the scope, early returns included. Copying is deleted so
    // that no second restore can happen.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The reason is a code page 932 text; it goes into the box's details, under the main text.
void showFailure(QWidget* parent, const QString& text, const Sj& reason, MessageIcon icon = MessageIcon::Error) {
    MessageRequest request{text, icon};
    request.details = fromSj(reason);
    MessageBoxes::show(parent, request);
}

}  // namespace

QString CurrentSurvey::saveFailedText() {
    return QStringLiteral(
        "測定記録に変更を保存できませんでした。\n作業中の測定データは保存されていますが、"
        "測定記録には前の状態が残っています。");
}
QString CurrentSurvey::addFailedText() {
    return QStringLiteral(
        "読み込んだ測定データを測定記録に保存できませんでした。\n作業中の測定データは保存されています。");
}
QString CurrentSurvey::openFailedText() {
    return QStringLiteral("測定記録を開けませんでした。\n作業中の測定データは変更していません。");
}
QString CurrentSurvey::unavailableIntroText() {
    return QStringLiteral("測定記録を使用できません。\n読み込んだ測定データは測定記録に保存されません。");
}
QString CurrentSurvey::goOnWithoutSavingText() {
    return QStringLiteral("現在の測定記録に最新の変更を保存できません。\n保存しないまま続けますか？");
}
QString CurrentSurvey::quitWithoutSavingText() {
    return QStringLiteral("現在の測定記録に最新の変更を保存できません。\n保存しないまま終了しますか？");
}
QString CurrentSurvey::adoptionFailedText() {
    return QStringLiteral(
        "これまでの測定データを測定記録に取り込めませんでした。\n次回の起動時にもう一度取り込みます。");
}

CurrentSurvey::CurrentSurvey(AppSession& session, SettingsCache* settings, QWidget* window, QObject* parent)
    : QObject(parent),
      session_(session),
      settings_(settings),
      window_(window),
      library_(std::make_unique<SurveyLibrary>()) {}

// The opening thread captures this and uses library_, so it must end before the members go away.
CurrentSurvey::~CurrentSurvey() {
    if (opening_.joinable()) opening_.join();
    if (saver_) {
        // Nothing more is passed on to this object; what is still waiting is saved.
        saver_->onFailure({});
        saver_->onSaved({});
        saver_.reset();
    }
}

void CurrentSurvey::startOpening() {
    // Starts at most one opening: not while a thread runs, and not after its outcome has been
    // taken over.
    if (opening_.joinable() || openingDone_) return;
    // Copies are made on the window's thread, so the thread never reads session_.
    const std::filesystem::path file = session_.locations.surveyLibrary();
    const DataLocations locations = session_.locations;
    const std::filesystem::path settings = session_.settingsPath;
    // The page check reads the whole file (about 0.3 s for 10,000 surveys): the window
    // is up meanwhile. Nothing else touches the library or the working files before
    // waitUntilOpen() has returned.
    opening_ = std::thread([this, file, locations, settings] {
        // The outcome is built locally and only moved into openingResult_ under the lock, which
        // finishOpening takes too.
        Opening result;
        result.opened = library_->open(file);
        if (!result.opened) {
            result.error = library_->error().message;
        } else {
            result.movedAside = library_->movedAside();
            std::optional<SurveyId> adopted;
            // A failed adoption does not make the library unusable; only its message is kept, to
            // be shown in finishOpening.
            if (!adoptExistingWorksheet(*library_, locations, settings, adopted))
                result.adoptionError = library_->error().message;
            result.current = library_->currentSurvey();
        }
        {
            const std::lock_guard<std::mutex> hold(openingLock_);
            openingResult_ = std::move(result);
        }
        // Posts the takeover to the window's thread. If waitUntilOpen has already run there, the
        // queued call finds openingDone_ set and only returns available_.
        QMetaObject::invokeMethod(
            this, [this] { waitUntilOpen(); }, Qt::QueuedConnection);
    });
}

bool CurrentSurvey::waitUntilOpen() {
    // The first call blocks the window's thread on join, starting the opening first when
    // startOpening was never called. Every later call only returns the remembered answer.
    if (!openingDone_) {
        if (!opening_.joinable()) startOpening();
        opening_.join();
        openingDone_ = true;
        finishOpening();
    }
    return available_;
}

// Runs once, after the join. On failure available_ stays false and saver_ stays null, so saveNow,
// keepCurrentNow and leaveCurrent do nothing.
void CurrentSurvey::finishOpening() {
    Opening result;
    {
        const std::lock_guard<std::mutex> hold(openingLock_);
        result = std::move(openingResult_);
    }
    if (!result.opened) {
        unavailable_ = result.error;
        showFailure(window_, unavailableIntroText(), unavailable_);
        return;
    }
    available_ = true;
    current_ = result.current;
    saver_ = std::make_unique<SurveySaver>(library_->file());
    // The saver tells from its own thread; the window's thread takes it over.
    saver_->onFailure([this](const SurveySaver::Failure& failure) { report({failure.id, false, failure.message}); });
    saver_->onSaved([this](SurveyId id) { report({id, true, {}}); });
    if (!result.movedAside.empty()) MessageBoxes::warn(window_, fromSj(movedAsideMessage(result.movedAside)));
    if (!result.adoptionError.empty()) showFailure(window_, adoptionFailedText(), result.adoptionError);
}

// The fixed introduction followed, on its own line, by the library's reason.
QString CurrentSurvey::unavailableText() const { return unavailableIntroText() + "\n" + fromSj(unavailable_); }

std::string CurrentSurvey::siteSettingsNow() const { return siteSettingsText(settings_->settings()); }

// Resets the save state for the new survey and snapshots its site sections, so settingsChanged
// compares against what this survey got.
void CurrentSurvey::makeCurrent(SurveyId id) {
    // The library remembers which survey the working files hold; a failure to note it
    // changes nothing the user works on.
    library_->setCurrentSurvey(id);
    current_ = id;
    shown_ = true;
    unsaved_ = told_ = false;
    lastFailure_ = {};
    siteSettings_ = siteSettingsNow();
    emit shownChanged();
}

void CurrentSurvey::keepReading(const QString& locationTable, const QString& dataFolder) {
    // Cleared first so that reports still arriving for the previous survey are dropped, and no
    // failure path leaves an old survey current.
    current_.reset();
    shown_ = false;
    if (!waitUntilOpen()) {
        emit shownChanged();
        return;
    }
    WaitCursor wait;
    Survey survey;
    SurveyState state;
    const DataLocations& locations = session_.locations;
    // Reads the worksheet, the channel selection and the site's settings as the working files hold
    // them now.
    if (!workingState(locations.worksheet(), session_.settingsPath, session_.summary, state)) {
        showFailure(window_, addFailedText(),
                    sj("ファイルを開けません") + "\n" + toSj(pathText(locations.worksheet())));
        emit shownChanged();
        return;
    }
    survey.worksheet = std::move(state.worksheet);
    survey.worksheetAsRead = survey.worksheet;
    survey.selection = state.selection;
    survey.siteSettings = std::move(state.siteSettings);
    // A location table or error log that cannot be read is kept as empty, not treated as a
    // failure.
    if (!readWholeFile(toPath(locationTable), survey.locationTable)) survey.locationTable.clear();
    if (!readWholeFile(locations.errorLog(), survey.errorLog)) survey.errorLog.clear();
    survey.tablePath = toSj(locationTable);
    survey.dataFolder = toSj(dataFolder);
    // A new survey's read time and change time start as the same moment.
    survey.readAt = survey.changedAt = surveyNow();
    const std::optional<SurveyId> id = library_->add(survey);
    if (!id) {
        showFailure(window_, addFailedText(), library_->error().message);
        emit shownChanged();
        return;
    }
    makeCurrent(*id);
}

bool CurrentSurvey::open(SurveyId id) {
    if (!waitUntilOpen()) return false;
    SummarySets selection;
    Sj error;
    bool opened = false;
    {
        // Scoped so the progress box is gone before a failure message appears.
        ProgressBox progress(window_, ProgressBox::readingText());
        opened = openSurvey(*library_, id, session_.locations, session_.settingsPath, {true, true}, selection, error);
    }
    if (!opened) {
        showFailure(window_, openFailedText(), error);
        return false;
    }
    // The session's channel sets change only after the survey was opened.
    session_.summary = selection;
    makeCurrent(id);
    return true;
}

std::string CurrentSurvey::currentProperty() const {
    return shown_ ? settings_->settings().printData2.properName : std::string();
}

// Taking the reports here, rather than waiting for the queued call, shows a failure now. The later
// queued call then finds nothing left to take.
void CurrentSurvey::saveNow() {
    if (!saver_) return;
    saver_->flush();
    takeReports(true);
}

bool CurrentSurvey::remove(SurveyId id, Sj& error) {
    // Flushing first ends every handed-over save before the survey is removed.
    saveNow();
    if (!library_->remove(id)) {
        error = library_->error().message;
        return false;
    }
    // Forgetting the removed survey makes takeReports drop its reports and keepCurrentNow do
    // nothing.
    if (current_ == id) {
        current_.reset();
        shown_ = false;
    }
    return true;
}

bool CurrentSurvey::exportTo(SurveyId id, const std::filesystem::path& file, Sj& error) {
    saveNow();
    if (!library_->exportTo(id, file)) {
        error = library_->error().message;
        return false;
    }
    return true;
}

void CurrentSurvey::keepCurrent() {
    if (shown_) keepCurrentNow();
}

void CurrentSurvey::keepCurrentNow() {
    if (!current_ || !saver_) return;
    // Unlike keepCurrent, this ignores shown_; leaveCurrent relies on that for its second try.
    saver_->keepCurrent({*current_, session_.locations.worksheet(), session_.settingsPath, session_.summary, 0});
}

void CurrentSurvey::settingsChanged() {
    if (!shown_ || !current_) return;
    std::string now = siteSettingsNow();
    // Other sections (the format names) are no part of the survey.
    if (now != siteSettings_) {
        siteSettings_ = std::move(now);
        keepCurrent();
    }
    // Emitted even when the site sections are unchanged, because the title shows the property.
    emit shownChanged();  // the property may have changed
}

// Called on the saver's thread; it touches only reports_, under the lock. The queued lambda runs
// takeReports on this object's thread.
void CurrentSurvey::report(SaveReport report) {
    {
        const std::lock_guard<std::mutex> hold(reportsLock_);
        reports_.push_back(std::move(report));
    }
    QMetaObject::invokeMethod(
        this, [this] { takeReports(true); }, Qt::QueuedConnection);
}

// Reports are applied in order, so the last one for the current survey decides. A failure followed
// by a success leaves unsaved_ false; a success followed by a failure leaves it true with that
// message. told_ limits the box to the first failure since the last success.
void CurrentSurvey::takeReports(bool tell) {
    std::vector<SaveReport> reports;
    {
        const std::lock_guard<std::mutex> hold(reportsLock_);
        reports.swap(reports_);
    }
    for (SaveReport& r : reports) {
        // With no current survey, every report is dropped.
        if (r.id != current_) continue;  // a survey left since
        if (r.saved) {
            // A later save went through: a next failure is told again.
            unsaved_ = told_ = false;
            lastFailure_ = {};
        } else {
            unsaved_ = true;
            lastFailure_ = std::move(r.message);
        }
    }
    if (tell && unsaved_ && !told_) {
        told_ = true;
        showFailure(window_, saveFailedText(), lastFailure_);
    }
}

// Returns true at once when there is no saver, that is when the library could not be used. It
// takes the reports without telling, so the only message is the question.
bool CurrentSurvey::leaveCurrent(const QString& goOnText) {
    if (!saver_) return true;
    saver_->flush();
    takeReports(false);
    if (current_ && unsaved_) {
        // One more try with the files as they stand (the disk may have room again).
        keepCurrentNow();
        saver_->flush();
        takeReports(false);
        if (unsaved_) {
            // Set before asking, so a later takeReports does not show the same failure again.
            told_ = true;
            MessageRequest question{goOnText, MessageIcon::Question, MessageButtons::YesNo};
            question.details = fromSj(lastFailure_);
            return MessageBoxes::show(window_, question) == MessageAnswer::Yes;
        }
    }
    return true;
}

// current_ stays set, so the survey stays current. With shown_ false, keepCurrent and
// settingsChanged no longer hand it over.
void CurrentSurvey::closeShown() {
    saveNow();
    shown_ = false;
    emit shownChanged();
}

}  // namespace mireva::ui
