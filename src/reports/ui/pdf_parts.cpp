/*
 * Joins PDF parts into one document with libqpdf. Every part is parsed from memory, and the first
 * one becomes the output. Its own pages are put in reverse order when asked, then each later
 * part's pages are appended in that part's order. QPDFWriter streams the result through
 * WriteThrough to the caller's write function. A refused piece unwinds the writer by throwing
 * WriteRefused, which is told apart from a read failure by leaving error empty. The QByteArray
 * overload collects the pieces in memory.
 */
#include "reports/ui/pdf_parts.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <exception>
#include <memory>

namespace mireva::ui {

namespace {

// Thrown only by WriteThrough::write, so a refusal can leave QPDFWriter::write without being
// mistaken for a libqpdf error.
struct WriteRefused {};

// The end of libqpdf's output: every piece goes to `write` as it comes; the first one
// refused stops the writing.
class WriteThrough : public Pipeline {
public:
    explicit WriteThrough(const std::function<bool(std::string_view)>& write)
        : Pipeline("joined document", nullptr), write_(write) {}
    // Empty pieces never reach the caller's function, so it only ever sees bytes.
    void write(unsigned char const* data, size_t length) override {
        if (length > 0 && !write_(std::string_view(reinterpret_cast<const char*>(data), length))) throw WriteRefused();
    }
    // Nothing is buffered here, so finishing has nothing to flush.
    void finish() override {}

private:
    const std::function<bool(std::string_view)>& write_;
};

}  // namespace

bool joinPdfParts(const std::vector<PdfPart>& parts, const std::function<bool(std::string_view)>& write,
                  std::string* error) {
    if (parts.empty()) {
        if (error) *error = "no pages to join";
        return false;
    }
    // A single part in page order is already the whole document, so its bytes go out unparsed. A
    // refusal clears error just as it does below.
    if (parts.size() == 1 && !parts.front().reversed) {
        const QByteArray& only = parts.front().bytes;
        if (write(std::string_view(only.constData(), static_cast<size_t>(only.size())))) return true;
        if (error) error->clear();
        return false;
    }
    try {
        // Every part stays open until the joined file is written: the copied pages'
        // streams are read from their own part only then.
        std::vector<std::unique_ptr<QPDF>> documents;
        for (size_t i = 0; i < parts.size(); ++i) {
            auto document = std::make_unique<QPDF>();
            document->setSuppressWarnings(true);
            // The description libqpdf gives this input in its messages, numbered from 1 as the
            // parts are.
            const std::string name = "part " + std::to_string(i + 1);
            document->processMemoryFile(name.c_str(), parts[i].bytes.constData(),
                                        static_cast<size_t>(parts[i].bytes.size()));
            documents.push_back(std::move(document));
        }
        QPDFPageDocumentHelper pages(*documents.front());
        // Each page is removed and then appended again in reverse order, so a reversed first part
        // ends up from its last page to its first.
        if (parts.front().reversed) {
            std::vector<QPDFPageObjectHelper> own = pages.getAllPages();
            for (QPDFPageObjectHelper& page : own) pages.removePage(page);
            std::reverse(own.begin(), own.end());
            for (QPDFPageObjectHelper& page : own) pages.addPage(page, false);
        }
        for (size_t i = 1; i < documents.size(); ++i) {
            std::vector<QPDFPageObjectHelper> more = QPDFPageDocumentHelper(*documents[i]).getAllPages();
            if (parts[i].reversed) std::reverse(more.begin(), more.end());
            // The pages are appended after everything already in the first document, so the parts
            // follow each other in vector order.
            for (QPDFPageObjectHelper& page : more) pages.addPage(page, false);
        }
        WriteThrough output(write);
        QPDFWriter writer(*documents.front());
        writer.setOutputPipeline(&output);
        // The streams go into the joined file as each part wrote them: already
        // compressed page contents are neither decoded nor compressed again.
        writer.setCompressStreams(false);
        // No stream is decoded, so filters already applied stay as they are.
        writer.setDecodeLevel(qpdf_dl_none);
        // Objects are written one by one instead of being packed into object streams.
        writer.setObjectStreamMode(qpdf_o_disable);
        writer.write();
        return true;
    } catch (const WriteRefused&) {
        if (error) error->clear();
        return false;
    } catch (const std::exception& e) {
        if (error) *error = std::string("cannot join the pages: ") + e.what();
        return false;
    }
}

// Every part is taken in page order. The pieces are gathered in a local buffer, and joined is only
// replaced on success, so on failure it keeps its previous contents.
bool joinPdfParts(const std::vector<QByteArray>& parts, QByteArray* joined, std::string* error) {
    std::vector<PdfPart> inOrder;
    inOrder.reserve(parts.size());
    for (const QByteArray& part : parts) inOrder.push_back({part, false});
    QByteArray bytes;
    const bool done = joinPdfParts(
        inOrder,
        [&](std::string_view piece) {
            bytes.append(piece.data(), static_cast<qsizetype>(piece.size()));
            return true;
        },
        error);
    if (done) *joined = std::move(bytes);
    return done;
}

}  // namespace mireva::ui
