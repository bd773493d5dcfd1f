// The labels the printed report and the workbook share, in one place: the band label
// over the first column of each band in the band strip, and the labels of a place's
// six table rows. Texts are UTF-8 (the workbook's); the printed report draws their
// code page 932 form, converted once.
#pragma once

#include <array>
#include <string_view>

#include "core/sj.h"

namespace mireva {

// By grouping band (groupingBandOf, reports/page_plan.h): 地デジ … PILOT.
inline constexpr std::array<std::string_view, 13> kReportBandLabels = {
    "地デジ", "BSCS(右旋)", "BSCS(左旋)", "CATV", "CATV上り",   "JCSAT-3A", "JCSAT-4B",
    "SCC-B",  "SCC-C",      "LTE",        "FM",   "スカパー！", "PILOT"};

// The six rows of a place: 周波数, 局発, レベル, BER, MER, then the C/N row, which the
// printed report labels "C/N" and the workbook "CN".
inline constexpr int kReportRowsPerPlace = 6;
enum class RowLabelForm { Printed, Workbook };
std::string_view reportRowLabel(int row, RowLabelForm form);

// The band label of a channel's band, UTF-8 and code page 932.
std::string_view reportBandLabel(int channelIndex);
const Sj& reportBandLabelSj(int channelIndex);
// The printed report's row label in code page 932.
const Sj& printedRowLabelSj(int row);

}  // namespace mireva
