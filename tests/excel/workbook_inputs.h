// What a workbook is made from in the excel tests: a worksheet with the channels it
// holds values in selected, and the default report data.
#pragma once

#include "core/aggregation_summary.h"
#include "core/worksheet_document.h"
#include "excel/workbook_layout.h"

namespace mireva::excel {

inline WorkbookInputs inputsFor(const WorksheetDocument& ws) {
    WorkbookInputs in;
    in.worksheet = &ws;
    in.selection = summaryFromWorksheet(ws);
    in.settings = ReportSettings::defaults();
    return in;
}

}  // namespace mireva::excel
