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
#include <QAction>
#include <QMenu>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace apptest;

namespace {

// Clicks the documents page's button in a real main window and checks when a document window
// appears and what closing it leaves in the archive. A test opens the window through the fixture,
// puts rows in the archive or the table, and makes one current, because the button acts on the
// current rows. The modal window is handled by a callback set up before the click. One test leaves
// the button aside and writes fields directly, to see which writes set the two date fields.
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

    // Both are handed to the window and belong to the fixture, so they outlive the window each
    // test holds as a local.
    clsMibo program;
    clsFunzioni calc;
};

TEST_F(DocumentsPage, TheDocumentButtonOpensTheCurrentDocumentAndDoesNothingWithoutOne)
{
    auto window = Open();
    const int cond = AddRow(*window->archivio, "Condomini", "idCondominio", {{"Nome", "Aurora"}});
    // AddRow writes to the archive, so the table is reloaded before row 0 can be made current.
    window->tblCondomini->Reload(true);
    window->tblCondomini->SetCurrentRow(0);
    // The button is enabled even without a document, so the null frmDocument below shows that the
    // click was received and opened nothing.
    ASSERT_TRUE(window->cmdApriDocumento->isEnabled());
    QTest::mouseClick(window->cmdApriDocumento, Qt::LeftButton);
    EXPECT_EQ(window->frmDocument, nullptr);

    const int id = AddRow(*window->archivio, "Documenti", "idDocumento", {{"Nome", "Perizia"}, {"idCondominio", cond}});
    window->tblDocumenti->Reload(true);
    window->tblDocumenti->SetCurrentRow(0);
    bool shownModal = false;
    // Registered before the click, since a modal window holds the click until it is closed, which
    // the callback does at its end.
    WhenShown<TfrmDocument>([&](TfrmDocument& document) {
        shownModal = document.isModal();
        // The ten reports of the condominium, in their order, as ready-made tables.
        const std::vector<std::string> names{"Coefficienti", "Tabelle", "Superficie Porzioni", "Superficie Unità",
                                             "Volume Porzioni", "Volume Unità", "Superficie Radiante Porzioni",
                                             "Superficie Radiante Unità", "Potenza Termica Porzioni",
                                             "Potenza Termica Unità"};
        ASSERT_EQ(document.mnuPredefinedTables->actions().size(), 10);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(document.mnuPredefinedTables->actions()[i]->text().toStdString(), names[size_t(i)]);
            EXPECT_NE(S(document.PredefinedTables.ValueAt(i)).find("<Module Name=\"" + S(ToClsString(QString::fromStdString(names[size_t(i)]))) + "\""),
                      std::string::npos);
        }
        EXPECT_EQ(document.DocumentId(), id);
        document.rve->Editor()->setPlainText(QStringLiteral("scritto"));
        document.close();
    });
    QTest::mouseClick(window->cmdApriDocumento, Qt::LeftButton);
    ASSERT_NE(window->frmDocument, nullptr);
    EXPECT_TRUE(shownModal);
    // Closing only hides the window: frmDocument still points to it.
    EXPECT_FALSE(window->frmDocument->isVisible());
    // The row was added without Testo, so text here comes from the save on closing.
    EXPECT_FALSE(window->tblDocumenti->GetTextFieldByName("Testo", 0, -1).IsEmpty());
}

TEST_F(DocumentsPage, CreatoIsSetOnANewRowAndModificatoOnlyWhenTheTextIsSaved)
{
    auto window = Open();
    const int cond = AddRow(*window->archivio, "Condomini", "idCondominio", {{"Nome", "Aurora"}});
    window->tblCondomini->Reload(true);
    window->tblCondomini->SetCurrentRow(0);
    TOrtanisDataSet& docs = *window->tblDocumenti;
    const int row = docs.NewDataRow(true, true);
    ASSERT_GE(row, 0);
    docs.SetIntFieldByName("idCondominio", cond, row, -1);
    EXPECT_FALSE(S(docs.GetDateFieldByName("Creato", row, -1).ToString()).empty());
    EXPECT_TRUE(S(docs.GetDateFieldByName("Modificato", row, -1).ToString()).empty());
    docs.SetTextFieldByName("Nome", "Perizia", row, -1);
    EXPECT_TRUE(S(docs.GetDateFieldByName("Modificato", row, -1).ToString()).empty());
    // Writing idCondominio and Nome left Modificato empty; writing Testo fills it.
    docs.SetTextFieldByName("Testo", "testo", row, -1);
    EXPECT_FALSE(S(docs.GetDateFieldByName("Modificato", row, -1).ToString()).empty());
}

TEST_F(DocumentsPage, NoCondominiumOpensNothing)
{
    auto window = Open();
    // Row -1 means no current condominium, so the click has nothing to open a document for.
    window->tblCondomini->SetCurrentRow(-1);
    QTest::mouseClick(window->cmdApriDocumento, Qt::LeftButton);
    EXPECT_EQ(window->frmDocument, nullptr);
}

} // namespace
