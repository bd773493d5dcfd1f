// The .mireva file: one survey in one file, to carry it to another computer.
//
// Layout (integers little-endian):
//   18 bytes   "\x89MIREVA-SURVEY\r\n\x1a\n" (the line ends and the 0x1a show a file
//              mangled as text)
//   4 bytes    the format version, 1
//   records    a four-letter tag, the length of its bytes (8 bytes), the bytes:
//              TABL, WSRD, WSNW, SETT, ELOG  the packed texts (survey_packing.h): the
//                                            location table, the worksheet as read, the
//                                            worksheet as it stands (left out while it is
//                                            as read), the site's settings, the error log
//              SELE  the selection text      TPTH, DPTH  the paths it was read from
//              RDAT, CHAT  read at, changed at (8 bytes each, seconds since 1970 UTC)
//   END.       4 bytes: the CRC-32 of every byte before this record
// A reader takes each known tag once and passes over tags it does not know.
#pragma once

#include <string>
#include <string_view>

#include "core/sj.h"
#include "surveys/survey_packing.h"

namespace mireva {

inline constexpr std::string_view kSurveyFileExtension = ".mireva";

std::string surveyFileBytes(const PackedSurvey& survey);

enum class SurveyFileProblem {
    None,
    Foreign,  // not a survey file of this program
    Damaged,  // cut short, changed, or its contents do not unpack
    Newer,    // written by a later version in a format this one does not know
};

// Reads a .mireva file's bytes. Every packed text is unpacked on the way (so a damaged
// one is found here, not when the survey is opened later), into `survey`.
SurveyFileProblem readSurveyFile(std::string_view bytes, PackedSurvey& packed, Survey& survey);

// Whether bytes start as a survey file does (a .mireva file, whatever its name).
bool looksLikeSurveyFile(std::string_view bytes);

// Why a file was refused, in the user's words.
const Sj& surveyFileProblemText(SurveyFileProblem problem);

}  // namespace mireva
