// fuzz-libs: mireva_surveys
// The .mireva reader on arbitrary bytes: it refuses or takes a file without reading
// past it, and a file it takes is written back by the writer into one it takes again,
// holding the same survey.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "surveys/survey_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    mireva::PackedSurvey packed;
    mireva::Survey survey;
    if (mireva::readSurveyFile(bytes, packed, survey) != mireva::SurveyFileProblem::None) return 0;
    mireva::PackedSurvey again;
    mireva::Survey back;
    if (mireva::readSurveyFile(mireva::surveyFileBytes(packed), again, back) != mireva::SurveyFileProblem::None)
        __builtin_trap();
    if (back.worksheet != survey.worksheet || back.worksheetAsRead != survey.worksheetAsRead ||
        back.siteSettings != survey.siteSettings || back.readAt != survey.readAt)
        __builtin_trap();
    return 0;
}
