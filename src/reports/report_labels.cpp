/*
 * Maps a table row or a channel's band to its label; rows wrap every kReportRowsPerPlace, and only
 * the workbook form swaps the last row's label to CN. The code page 932 forms are built on first
 * use into function-local statics, converted once, and returned by reference.
 */
#include "reports/report_labels.h"

#include <string>
#include <vector>

#include "core/cp932.h"
#include "reports/page_plan.h"

namespace mireva {

namespace {

constexpr std::array<std::string_view, kReportRowsPerPlace> kRowLabels = {"周波数", "局発", "レベル",
                                                                          "BER",    "MER",  "C/N"};
constexpr std::string_view kWorkbookCnLabel = "CN";

template <size_t N>
std::vector<Sj> converted(const std::array<std::string_view, N>& labels) {
    std::vector<Sj> out;
    for (std::string_view label : labels) out.push_back(toCp932(label));
    return out;
}

}  // namespace

std::string_view reportRowLabel(int row, RowLabelForm form) {
    // Rows run on across places: row 11 gives 5, the C/N row.
    const int r = row % kReportRowsPerPlace;
    if (r == kReportRowsPerPlace - 1 && form == RowLabelForm::Workbook) return kWorkbookCnLabel;
    return kRowLabels[static_cast<size_t>(r)];
}

std::string_view reportBandLabel(int channelIndex) {
    return kReportBandLabels[static_cast<size_t>(groupingBandOf(channelIndex))];
}

const Sj& reportBandLabelSj(int channelIndex) {
    static const std::vector<Sj> labels = converted(kReportBandLabels);
    return labels[static_cast<size_t>(groupingBandOf(channelIndex))];
}

const Sj& printedRowLabelSj(int row) {
    static const std::vector<Sj> labels = converted(kRowLabels);
    return labels[static_cast<size_t>(row % kReportRowsPerPlace)];
}

}  // namespace mireva
