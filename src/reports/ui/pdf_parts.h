// Joining PDF documents written apart (the pages of one report drawn on several
// threads) into one document, through libqpdf: the pages of each part follow those of
// the part before, their content streams copied as they are.
#pragma once

#include <QByteArray>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mireva::ui {

// One part of a document: a PDF holding a run of its pages, drawn first to last, or
// last to first when `reversed`.
struct PdfPart {
    QByteArray bytes;
    bool reversed = false;
};

// The parts' pages in document order (a reversed part's pages from its last to its
// first), the first part's catalog and document information kept, handed to `write`
// piece by piece as they are written. False, with the reason in `error`, when a part
// cannot be read; false with `error` left empty when `write` returned false (its
// caller knows why).
bool joinPdfParts(const std::vector<PdfPart>& parts, const std::function<bool(std::string_view)>& write,
                  std::string* error);

// The same for parts drawn first to last, into memory.
bool joinPdfParts(const std::vector<QByteArray>& parts, QByteArray* joined, std::string* error);

}  // namespace mireva::ui
