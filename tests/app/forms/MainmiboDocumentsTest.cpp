// The documents page hands its current document to the document window: nothing without a
// document, and the window shown modally otherwise, saving into that document when it closes.
#include "AppTestSupport.h"
#include "Mainmibo.h"
#include "ModalWindows.h"
#include "OrtanisArchive.h"
#include "OrtanisDataSet.h"
#include "TfrmDocument.h"
#include "WorkedCondominium.h"
#include "clsFunzioni.h"
#include "clsMibo.h"

#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace apptest;

namespace {

class DocumentsPage : public ScratchHome {
protected:
    std::unique_ptr<TfrmMainMibo> Open()
    {
        auto window = std::make_unique<TfrmMainMibo>(program, calc);
        window->SplashPause = 0;
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->SelectPage(window->tbsDocumenti);
        return window;
    }

    clsMibo program;
    clsFunzioni calc;
};

TEST_F(DocumentsPage, TheDocumentButtonOpensTheCurrentDocumentAndDoesNothingWithoutOne)
{
    auto window = Open();
    const int cond = AddRow(*window->archivio, "Condomini", "idCondominio", {{"Nome", "Aurora"}});
    window->tblCondomini->Reload(true);
    window->tblCondomini->SetCurrentRow(0);
    ASSERT_TRUE(window->cmdApriDocumento->isEnabled());
    QTest::mouseClick(window->cmdApriDocumento, Qt::LeftButton);
    EXPECT_EQ(window->frmDocument, nullptr);

    const int id = AddRow(*window->archivio, "Documenti", "idDocumento", {{"Nome", "Perizia"}, {"idCondominio", cond}});
    window->tblDocumenti->Reload(true);
    window->tblDocumenti->SetCurrentRow(0);
    bool shownModal = false;
    WhenShown<TfrmDocument>([&](TfrmDocument& document) {
        shownModal = document.isModal();
        EXPECT_EQ(document.DocumentId(), id);
        document.rve->Editor()->setPlainText(QStringLiteral("scritto"));
        document.close();
    });
    QTest::mouseClick(window->cmdApriDocumento, Qt::LeftButton);
    ASSERT_NE(window->frmDocument, nullptr);
    EXPECT_TRUE(shownModal);
    EXPECT_FALSE(window->frmDocument->isVisible());
    EXPECT_FALSE(window->tblDocumenti->GetTextFieldByName("Testo", 0, -1).IsEmpty());
}

} // namespace
