// Surveys for tests: worksheets from the worksheet fixture, site settings naming a
// property and a tester, and an error log, all told apart by a number.
#pragma once

#include <string>

#include "core/aggregation_summary.h"
#include "core/worksheet_document.h"
#include "settings/settings_file.h"
#include "support/test_support.h"
#include "support/worksheet_fixture.h"
#include "surveys/survey.h"

namespace mireva::test {

// The site sections of a settings file naming the property, test date and tester.
inline std::string siteSettingsNaming(std::string_view property, std::string_view tester,
                                      std::string_view testDate = "2026/04/12") {
    ReportSettings settings = ReportSettings::defaults();
    settings.printData2.properName = cp(property);
    settings.printData2.measureName = cp(tester);
    settings.printData2.measureDate = cp(testDate);
    settings.standardValues[kStdUhf] = "60";
    settings.broadcasterNames[0] = cp("ＮＨＫ総合");
    return siteSettingsText(settings);
}

// A worksheet of `places` places whose levels of the first channels tell `variant`.
inline std::string variantWorksheet(int places, int variant) {
    return makeWorksheet(places, [variant](int place, int channel) {
        return channel < 4 ? std::to_string(40 + (place + variant) % 50) + "." + std::to_string(channel)
                           : std::string();
    });
}

inline Survey makeSurvey(int places, int variant, std::string_view property = "グランドメゾン北棟",
                         std::string_view tester = "山田") {
    Survey s;
    s.worksheetAsRead = variantWorksheet(places, variant);
    s.worksheet = s.worksheetAsRead;
    WorksheetDocument doc;
    doc.parse(s.worksheet);
    s.selection.takeRun(summaryFromWorksheet(doc));
    s.locationTable = cp("NO,DATA_TYPE,DATE,FILE_TYPE,FILE_NAME,PLACEMENT1,PLACEMENT2\r\n1,SINGLE,20260412,CSV,S" +
                         std::to_string(variant) + ".csv,1F,101\r\n");
    s.siteSettings = siteSettingsNaming(property, tester);
    s.errorLog = cp("日時,ファイル名,エラー内容\r\n2026/04/12 10:00:00,/card/S9.csv,ファイルを開けません\r\n");
    s.tablePath = toCp932("/media/カード/list.csv");
    s.dataFolder = toCp932("/media/カード/data");
    s.readAt = 1775950000 + variant;
    s.changedAt = s.readAt + 60;
    return s;
}

inline bool sameSurvey(const Survey& a, const Survey& b) {
    return a.locationTable == b.locationTable && a.worksheetAsRead == b.worksheetAsRead && a.worksheet == b.worksheet &&
           a.selection.current == b.selection.current &&
           a.selection.savedColumnHasValue == b.selection.savedColumnHasValue &&
           a.selection.savedChannelHasValue == b.selection.savedChannelHasValue && a.siteSettings == b.siteSettings &&
           a.errorLog == b.errorLog && a.tablePath == b.tablePath && a.dataFolder == b.dataFolder &&
           a.readAt == b.readAt && a.changedAt == b.changedAt;
}

}  // namespace mireva::test
