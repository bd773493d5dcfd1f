// Joining PDF documents written apart (the pages of one report drawn on several
// threads) into one document, through libqpdf: the pages of each part follow those of
// the part before, their content streams copied as they are.
#pragma once

#include <QByteArray>

#include <string>
#include <vector>

namespace mireva::ui {

// The parts' pages in order in one document, the first part's catalog and document
// information kept. False, with the reason in `error`, when a part cannot be read.
bool joinPdfParts(const std::vector<QByteArray>& parts, QByteArray* joined, std::string* error);

}  // namespace mireva::ui
