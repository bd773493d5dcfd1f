/*
 * Runs a single worker thread that takes queued updates one at a time, reads the working files
 * into a survey state and commits it to the library, reporting each outcome through the stored
 * callbacks. One mutex guards the queue, the busy and stopping flags, the failure list and both
 * handlers; it is released while a save runs.
 */
#include "surveys/survey_saver.h"

#include <cerrno>

#include "core/cp932.h"
#include "core/error_reason.h"
#include "ingest/error_log.h"
#include "surveys/survey_site.h"

namespace mireva {

// thread_ is the last member declared, so it starts only after the mutex, queue and flags are
// constructed.
SurveySaver::SurveySaver(std::filesystem::path library)
    : libraryFile_(std::move(library)), thread_([this] { run(); }) {}

SurveySaver::~SurveySaver() {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        // run() leaves only once stopping_ is set and the queue is empty, so updates still waiting
        // are saved before join returns.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SurveySaver::keepCurrent(Update update) {
    if (update.changedAt == 0) update.changedAt = surveyNow();
    {
        const std::lock_guard<std::mutex> hold(lock_);
        bool replaced = false;
        // A newer update for the same survey takes the older one's place in the queue rather than
        // going to the back.
        for (Update& waiting : waiting_) {
            if (waiting.id == update.id) {
                waiting = std::move(update);
                replaced = true;
                break;
            }
        }
        if (!replaced) waiting_.push_back(std::move(update));
    }
    wake_.notify_all();
}

std::vector<SurveySaver::Failure> SurveySaver::flush() {
    std::unique_lock<std::mutex> hold(lock_);
    // busy_ covers the update already taken off the queue but still being saved.
    idle_.wait(hold, [this] { return waiting_.empty() && !busy_; });
    std::vector<Failure> failures = std::move(failures_);
    failures_.clear();
    return failures;
}

void SurveySaver::onFailure(std::function<void(const Failure&)> handler) {
    const std::lock_guard<std::mutex> hold(lock_);
    onFailure_ = std::move(handler);
}

void SurveySaver::onSaved(std::function<void(SurveyId)> handler) {
    const std::lock_guard<std::mutex> hold(lock_);
    onSaved_ = std::move(handler);
}

void SurveySaver::run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [this] { return stopping_ || !waiting_.empty(); });
        if (waiting_.empty()) break;  // stopping, with nothing left
        const Update update = std::move(waiting_.front());
        waiting_.pop_front();
        busy_ = true;
        // Unlocked during the save so keepCurrent can queue further updates meanwhile.
        hold.unlock();
        save(update);
        hold.lock();
        busy_ = false;
        if (waiting_.empty()) idle_.notify_all();
    }
    library_.reset();
    idle_.notify_all();
}

void SurveySaver::save(const Update& update) {
    Failure failure{update.id, {}};
    SurveyState state;
    if (!library_) {
        library_ = std::make_unique<SurveyLibrary>();
        // The program's own connection has checked the file's pages when it opened it.
        if (!library_->open(libraryFile_, false)) {
            failure.message = library_->error().message;
            // Dropped after a failed open so the next save tries to open the file again.
            library_.reset();
        }
    }
    if (library_) {
        if (!workingState(update.worksheet, update.settings, update.selection, state)) {
            failure.message =
                sj("測定記録を保存できません") + "\n" + pathText(update.worksheet) + "\n" + toCp932(errorReason(errno));
        } else {
            state.changedAt = update.changedAt;
            if (!library_->update(update.id, state)) failure.message = library_->error().message;
        }
    }
    if (failure.message.empty()) {
        std::function<void(SurveyId)> saved;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            // The handler is copied under the lock and called outside it, so it can call
            // keepCurrent or onSaved without deadlocking on the non-recursive mutex.
            saved = onSaved_;
        }
        if (saved) saved(update.id);
        return;
    }
    std::function<void(const Failure&)> handler;
    {
        const std::lock_guard<std::mutex> hold(lock_);
        failures_.push_back(failure);
        handler = onFailure_;
    }
    if (handler) handler(failure);
}

}  // namespace mireva
