// A survey: one building as a reading run found it and as the user has corrected it
// since, kept in the survey library (survey_library.h) and in .mireva files
// (survey_file.h). Texts are code page 932 bytes, as the files hold them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/aggregation_summary.h"
#include "core/sj.h"

namespace mireva {

using SurveyId = std::int64_t;

// Everything a survey holds.
struct Survey {
    std::string locationTable;    // the bytes of the location table it was read with
    std::string worksheetAsRead;  // worksheet_reset.csv: the worksheet as the reading run wrote it
    std::string worksheet;        // worksheet.csv as it now stands
    SummarySets selection;        // the channel selection: the current and the saved set
    std::string siteSettings;     // PrintData2, StandardValue and BCName as a settings text (siteSettingsText)
    std::string errorLog;         // errorlog.csv of its run
    Sj tablePath, dataFolder;     // where it was read from, as messages show paths
    std::int64_t readAt = 0;      // when it was read, seconds since 1970-01-01 UTC
    std::int64_t changedAt = 0;   // when it was last changed
};

// What changes while the user works on a survey.
struct SurveyState {
    std::string worksheet;  // worksheet.csv as it now stands
    SummarySets selection;
    std::string siteSettings;
    std::int64_t changedAt = 0;
};

// What the list of surveys shows and filters on.
struct SurveyListing {
    SurveyId id = 0;
    std::string property;    // 物件名 (PROPERNAME of PrintData2)
    std::string testDate;    // 試験日 (MEASUREDATE)
    std::string tester;      // 試験者 (MEASURENAME)
    int places = 0;          // whole places of the current worksheet
    std::string placeNames;  // their names (the place text of each level line), each followed by "\n"
    std::int64_t readAt = 0, changedAt = 0;
};

// The listing fields a survey's current worksheet and settings give.
SurveyListing listingOf(std::string_view worksheet, std::string_view siteSettings);

// Whether a listing meets the search text the user typed: the text, blanks around it
// ignored, found in the property, the tester or a place name. ASCII letters match in
// either case; the search goes character by character, so a double-byte character's
// second byte never matches an ASCII character. An empty text matches every listing.
bool listingMatches(const SurveyListing& listing, SjView searchText);

// The positions in `listings` of those meeting the search text, in list order.
std::vector<size_t> filterListings(const std::vector<SurveyListing>& listings, SjView searchText);

// The surveys to compare the survey `current` with: every other survey, those of the
// property `property` first, each group in list order (newest first).
std::vector<size_t> comparisonCandidates(const std::vector<SurveyListing>& listings, SurveyId current,
                                         std::string_view property);

// A survey's time as the list shows it, in local time: "2026/04/12 10:30".
std::string surveyTimeText(std::int64_t seconds);

// The current time for readAt and changedAt.
std::int64_t surveyNow();

// The channel selection as the library and the .mireva file keep it: ASCII, five
// fields separated by blanks (the current set's ColumnHasValue and ChannelHasValue as
// one digit 0 or 1 per entry, its BerPresent, MerPresent and CnPresent as three
// digits, then the saved set's two arrays).
std::string selectionText(const SummarySets& selection);
// False when the text is not such a selection.
bool readSelectionText(std::string_view text, SummarySets& selection);

}  // namespace mireva
