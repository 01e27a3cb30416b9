// The PDF exporter over QPdfWriter: one file per BeginDoc/EndDoc pair, each page sized by its
// StartPage. Between BeginDoc and the first StartPage, Canvas is a measuring canvas of the
// document's resolution (nothing drawn there reaches the file); from StartPage on it draws on
// the page. Files are written without encryption or password.
#pragma once

#include "Graphics.h"
#include "clsString.h"

#include <QImage>
#include <QPainter>

#include <memory>

class QPdfWriter;

enum TWPCanvasReference { wprefScreen = 0, wprefPrinter };

class TWPPDFPrinter {
public:
    TWPPDFPrinter();
    ~TWPPDFPrinter();
    TWPPDFPrinter(const TWPPDFPrinter&) = delete;
    TWPPDFPrinter& operator=(const TWPPDFPrinter&) = delete;

    // Changeable between documents.
    quilbase::clsString Filename;
    TWPCanvasReference CanvasReference = wprefScreen;
    // Dots per inch of the canvas of the next document.
    int Resolution = 600;

    // False, and no document, when the file cannot be created.
    bool BeginDoc();
    // A page of width x height pixels at xRes x yRes dots per inch; rotation is 0, 90, 180 or 270.
    bool StartPage(int width, int height, int xRes, int yRes, int rotation);
    bool EndPage();
    // Completes the file; false when no page was started (no file is left) or writing failed.
    bool EndDoc();
    // Closes the document and deletes its file.
    void Abort();
    bool Printing() const { return open_; }
    TCanvas* Canvas() const { return canvas_.get(); }

private:
    void Close();

    std::unique_ptr<QPdfWriter> writer_;
    QImage reference_;
    QPainter painter_;
    std::unique_ptr<TCanvas> canvas_;
    bool open_ = false;
    bool onPage_ = false;
    int pages_ = 0;
};
