// A window holding bound controls over a persons table of a fresh archive, with a plain line edit
// beside them to take the focus away; the window is active, so focus moves are real.
#pragma once

#include "ArchiveTestSupport.h"
#include "Controls.h"
#include "OrtanisDataSet.h"
#include "OrtanisDataSource.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace archivetest {

class BoundFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(archive.New(dir.File("dati.qls"), ""));
        ASSERT_TRUE(archive.CreateTable(Table("Persone", "idPersona,Nome,Note,Flag,Ambito,idCategoria", "LTTLLT", 0)));
        persons.SetName("datPersone");
        persons.SetOrtanisArchive(&archive);
        persons.SetSql("select * from Persone order by idPersona");
        source.SetName("dsPersone");
        source.SetOrtanisDataSet(&persons);
        new QVBoxLayout(&window);
        window.layout()->addWidget(&other);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void TearDown() override { window.hide(); }

    void AddPerson(const char* name, int flag = 0, int ambito = 0, const char* categoria = "")
    {
        const int handle = archive.SqlQuery("select * from Persone", "");
        ASSERT_GE(archive.SqlNewDataRow(handle, false), 0);
        archive.SqlSetTextFieldByName(handle, "Nome", name, -1);
        archive.SqlSetIntFieldByName(handle, "Flag", flag, -1);
        archive.SqlSetIntFieldByName(handle, "Ambito", ambito, -1);
        archive.SqlSetTextFieldByName(handle, "idCategoria", categoria, -1);
        archive.SqlClose(handle);
    }

    // Puts the control's widget in the window; the control still owns it.
    void Place(TWinControl& control)
    {
        window.layout()->addWidget(control.Widget());
        control.Widget()->show();
    }

    bool Connect()
    {
        persons.SetConnected(true);
        return persons.GetConnected() && source.GetConnected();
    }

    static void FocusIn(QWidget* widget)
    {
        widget->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    void FocusOut()
    {
        other.setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }

    std::string Text(const char* field, int row) { return S(persons.GetTextFieldByName(field, row, -1)); }

    TempDir dir;
    TOrtanisArchive archive{nullptr};
    TOrtanisDataSet persons{nullptr};
    TOrtanisDataSource source{nullptr};

    QWidget window;
    QLineEdit other{&window};
};

} // namespace archivetest
