// Keeps the current survey up to date on a thread of its own, so that an edit on the
// user interface thread pays only for handing over what changed: reading the
// worksheet, packing it and committing it to the library happen on the second core.
// Updates of one survey that arrive while an earlier one waits replace it (only the
// latest state matters); flush() waits for everything handed over, as the program does
// before it quits, closes the survey or opens another.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "surveys/survey.h"
#include "surveys/survey_library.h"

namespace mireva {

class SurveySaver {
public:
    // What to keep: the worksheet file and the settings file are read when the update is
    // saved (a later edit's file, replaced in one step, is read whole or not at all).
    struct Update {
        SurveyId id = 0;
        std::filesystem::path worksheet;  // worksheet.csv
        std::filesystem::path settings;   // Mireva.ini (its site sections)
        SummarySets selection;
        std::int64_t changedAt = 0;  // when the change was made; now when 0
    };
    // A save that failed: the survey keeps its earlier state in the library.
    struct Failure {
        SurveyId id = 0;
        Sj message;
    };

    explicit SurveySaver(std::filesystem::path library);
    // Saves what is still waiting.
    ~SurveySaver();
    SurveySaver(const SurveySaver&) = delete;
    SurveySaver& operator=(const SurveySaver&) = delete;

    // Hands an update over and returns at once.
    void keepCurrent(Update update);
    // Waits until every update handed over has been saved or has failed; the failures
    // since the last flush().
    std::vector<Failure> flush();
    // Called on the saver's thread after each failed save (the program passes it on to
    // its window's thread to show it).
    void onFailure(std::function<void(const Failure&)> handler);
    // Called on the saver's thread after each save that succeeded (the program learns
    // from it that a failure it told of is over).
    void onSaved(std::function<void(SurveyId)> handler);

private:
    void run();
    void save(const Update& update);

    std::filesystem::path libraryFile_;
    std::unique_ptr<SurveyLibrary> library_;  // opened on the saver's thread at its first save
    std::mutex lock_;
    std::condition_variable wake_, idle_;
    std::deque<Update> waiting_;  // at most one per survey
    bool busy_ = false;
    bool stopping_ = false;
    std::vector<Failure> failures_;
    std::function<void(const Failure&)> onFailure_;
    std::function<void(SurveyId)> onSaved_;
    std::thread thread_;
};

}  // namespace mireva
