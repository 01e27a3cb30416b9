// A window over an in-memory dataset of the class library: records with an auto-increment key,
// a name, a parent link and an order number, a data source over it, and a line edit beside the
// control under test to take the focus away. The locale characters are pinned to the Italian ones.
#pragma once

#include "DB.h"
#include "FormatSettings.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace classdataset {

inline std::string S(const QString& text) { return text.toStdString(); }

// Appends and posts a record; the key it got.
inline int AddRecord(TDataSet& dataSet, const char* name, int parent = 0, int order = 0)
{
    dataSet.Append();
    dataSet.FieldByName("Nome")->SetAsString(name);
    dataSet.FieldByName("Padre")->SetAsInteger(parent);
    dataSet.FieldByName("Ordine")->SetAsInteger(order);
    dataSet.Post();
    return dataSet.FieldByName("id")->AsInteger();
}

class DataSetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = FormatSettings;
        FormatSettings.DecimalSeparator = ',';
        FormatSettings.ThousandSeparator = '.';
        FormatSettings.DateSeparator = '/';
        FormatSettings.TimeSeparator = ':';
        records.SetName("tblNodi");
        records.AddField("id", ftAutoInc);
        records.AddField("Nome", ftString);
        records.AddField("Padre", ftInteger);
        records.AddField("Ordine", ftInteger);
        records.Open();
        source.SetDataSet(&records);
        new QVBoxLayout(&window);
        window.layout()->addWidget(&other);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void TearDown() override
    {
        window.hide();
        FormatSettings = saved;
    }

    void Place(QWidget* widget)
    {
        window.layout()->addWidget(widget);
        widget->show();
    }

    TFormatSettings saved;
    TDataSet records{nullptr};
    TDataSource source{nullptr};
    QWidget window;
    QLineEdit other;
};

} // namespace classdataset
