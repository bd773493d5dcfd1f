#include "reports/ui/pdf_parts.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>

namespace mireva::ui {

bool joinPdfParts(const std::vector<QByteArray>& parts, QByteArray* joined, std::string* error) {
    if (parts.empty()) {
        if (error) *error = "no pages to join";
        return false;
    }
    if (parts.size() == 1) {
        *joined = parts.front();
        return true;
    }
    try {
        // Every part stays open until the joined file is written: the copied pages'
        // streams are read from their own part only then.
        std::vector<std::unique_ptr<QPDF>> documents;
        for (size_t i = 0; i < parts.size(); ++i) {
            auto document = std::make_unique<QPDF>();
            document->setSuppressWarnings(true);
            const std::string name = "part " + std::to_string(i + 1);
            document->processMemoryFile(name.c_str(), parts[i].constData(), static_cast<size_t>(parts[i].size()));
            documents.push_back(std::move(document));
        }
        QPDFPageDocumentHelper pages(*documents.front());
        for (size_t i = 1; i < documents.size(); ++i)
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*documents[i]).getAllPages())
                pages.addPage(page, false);
        QPDFWriter writer(*documents.front());
        writer.setOutputMemory();
        // The streams go into the joined file as each part wrote them: already
        // compressed page contents are neither decoded nor compressed again.
        writer.setCompressStreams(false);
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setObjectStreamMode(qpdf_o_disable);
        writer.write();
        const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        *joined =
            QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), static_cast<qsizetype>(buffer->getSize()));
        return true;
    } catch (const std::exception& e) {
        if (error) *error = std::string("cannot join the pages: ") + e.what();
        return false;
    }
}

}  // namespace mireva::ui
