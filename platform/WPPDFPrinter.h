// The PDF exporter over QPdfWriter: one file per BeginDoc/EndDoc pair, each page sized by its
// StartPage. Between BeginDoc and the first StartPage, Canvas is a measuring canvas of the
// document's resolution (nothing drawn there reaches the file); from StartPage on it draws on
// the page. Files are written without encryption or password. The document is made in memory
// and becomes the file's content only when EndDoc has written it whole, as OutputFile writes:
// a failure leaves an older file as it was, and a file that may not be written is refused.
#pragma once

#include "Graphics.h"
#include "clsString.h"

#include <QImage>
#include <QPainter>

#include <memory>

class QBuffer;
class QPdfWriter;

namespace quilbase {
class OutputFile;
}

enum TWPCanvasReference { wprefScreen = 0, wprefPrinter };

class TWPPDFPrinter {
public:
    TWPPDFPrinter();
    ~TWPPDFPrinter();
    TWPPDFPrinter(const TWPPDFPrinter&) = delete;
    TWPPDFPrinter& operator=(const TWPPDFPrinter&) = delete;

    // In the file system's bytes, not Windows-1252 text; changeable between documents.
    quilbase::clsString Filename;
    TWPCanvasReference CanvasReference = wprefScreen;
    // Dots per inch of the canvas of the next document.
    int Resolution = 600;

    // False, and no document, when the file cannot be created.
    bool BeginDoc();
    // A page of width x height pixels at xRes x yRes dots per inch; rotation is 0, 90, 180 or 270.
    bool StartPage(int width, int height, int xRes, int yRes, int rotation);
    bool EndPage();
    // Completes the file; false when no page was started (nothing is written) or writing failed.
    bool EndDoc();
    // Closes the document; nothing is written.
    void Abort();
    bool Printing() const { return open_; }
    // Why the last BeginDoc or EndDoc could not write the file: an errno value, EIO when the
    // system gave none; 0 when nothing failed to be written.
    int WriteError() const { return writeError_; }
    // True when the file, written in place, may have been left cut by a failed write.
    bool TargetCut() const { return targetCut_; }
    TCanvas* Canvas() const { return canvas_.get(); }

private:
    bool Close();
    bool Failed(int error);

    std::unique_ptr<quilbase::OutputFile> file_;
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QPdfWriter> writer_;
    QImage reference_;
    QPainter painter_;
    std::unique_ptr<TCanvas> canvas_;
    bool open_ = false;
    bool onPage_ = false;
    int pages_ = 0;
    int writeError_ = 0;
    bool targetCut_ = false;
};
