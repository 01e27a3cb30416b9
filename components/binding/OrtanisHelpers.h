// Small pieces the data-aware controls share: a query cursor closed however a walk over it ends,
// a flag restored however a block ends, a canvas at the screen's resolution for turning pixels
// into tenths of a millimetre and back, the link of a grid-like control to its data source, and
// what a control writes for the text the user typed into a field.
#pragma once

#include "Graphics.h"
#include "OrtanisArchive.h"
#include "OrtanisDataSet.h"
#include "OrtanisDataSource.h"
#include "Utilitiescomuni.h"
#include "clsField.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>

class clsQueryCursor {
public:
    clsQueryCursor(TOrtanisArchive& archive, const quilbase::clsString& sql)
        : archive_(archive), handle_(archive.SqlQuery(sql, ""))
    {
    }
    ~clsQueryCursor()
    {
        try {
            if (handle_ >= 0) archive_.SqlClose(handle_);
        } catch (...) {
        }
    }
    clsQueryCursor(const clsQueryCursor&) = delete;
    clsQueryCursor& operator=(const clsQueryCursor&) = delete;

    int Handle() const { return handle_; }

private:
    TOrtanisArchive& archive_;
    int handle_;
};

class clsFlagGuard {
public:
    explicit clsFlagGuard(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~clsFlagGuard() { flag_ = was_; }
    clsFlagGuard(const clsFlagGuard&) = delete;
    clsFlagGuard& operator=(const clsFlagGuard&) = delete;

private:
    bool& flag_;
    bool was_;
};

class ScreenCanvas {
public:
    explicit ScreenCanvas(const QWidget* widget) : image_(1, 1, QImage::Format_RGB32)
    {
        constexpr double kInchesPerMetre = 1 / 0.0254;
        image_.setDotsPerMeterX(qRound(widget->logicalDpiX() * kInchesPerMetre));
        image_.setDotsPerMeterY(qRound(widget->logicalDpiY() * kInchesPerMetre));
        painter_.begin(&image_);
    }
    TCanvas* Canvas() { return &canvas_; }

private:
    QImage image_;
    QPainter painter_;
    TCanvas canvas_{&painter_};
};

// Moves the client's link from the current data source to the next: it leaves the old one's
// clients and joins the next one's for every kind, recorded under the property so that
// destroying the client unlinks it.
inline void RelinkDataSource(clsNotifyReceiver& client, clsComponentNotify& notify, const char* property,
                             TOrtanisDataSource*& current, TOrtanisDataSource* next)
{
    if (next == current) return;
    if (current) {
        if (current->Notifier()) current->Notifier()->RemoveClient(&client);
        notify.RemoveLinked(current);
    }
    current = next;
    if (!current) return;
    if (current->Notifier()) current->Notifier()->AddClient(&client, kNotifyAllKinds);
    notify.Link(property, current);
}

// The data source's dataset when it is connected, else null.
inline TOrtanisDataSet* ConnectedDataSetOf(const TOrtanisDataSource* source)
{
    TOrtanisDataSet* dataSet = source ? source->GetOrtanisDataSet() : nullptr;
    return dataSet && dataSet->GetConnected() ? dataSet : nullptr;
}

// Whether a column of the type holds numbers, and whole ones (the windows' integers).
// A text's bytes, embedded zeros included.
inline std::string Std(const quilbase::clsString& text)
{
    return std::string(text.c_str(), static_cast<size_t>(text.Length()));
}

inline bool IsNumberFieldType(char type)
{
    using namespace ortanis;
    const char numbers[] = {ftCurrency, ftDouble, ftShort, ftInt, ftFloat, ftUInt64};
    return std::find(std::begin(numbers), std::end(numbers), type) != std::end(numbers);
}
inline bool IsIntegerFieldType(char type) { return type == ortanis::ftShort || type == ortanis::ftInt; }
// Whether a column of the type holds numbers with decimals, whose text a window shows with the
// session's decimal separator.
inline bool IsDecimalFieldType(char type)
{
    return type == ortanis::ftDouble || type == ortanis::ftCurrency || type == ortanis::ftFloat;
}
// The text a window shows for a field of the type: a number with decimals as ShownNumber gives it.
inline AnsiString ShownFieldText(char type, const quilbase::clsString& text)
{
    return IsDecimalFieldType(type) ? ShownNumber(ToAnsiString(text)) : ToAnsiString(text);
}

// The text to write for what the user typed into a field of the column type. A number column
// takes it only as a number, read with either decimal separator and written in the engine's own
// form (an integer column refuses decimals); when it is none the box names the field and nothing
// is to be written. A boolean or a character column, a formula and an array column (its
// elements shown as one text) take the text.
inline std::optional<quilbase::clsString> TypedFieldText(char type, const AnsiString& typed, const AnsiString& field)
{
    if (!IsNumberFieldType(type)) return ToClsString(typed);
    const std::optional<TypedNumber> number =
        IsIntegerFieldType(type) ? ReadIntegerField(typed, field) : ReadNumberField(typed, field);
    if (!number) return std::nullopt;
    return quilbase::clsString(number->text.c_str());
}

// A pasted or imported piece for a column of the type, read as a typed one but with no box: none
// when it is no number of the column's kind, the piece itself for a column of another type.
inline std::optional<quilbase::clsString> PastedFieldText(char type, const quilbase::clsString& piece)
{
    if (!IsNumberFieldType(type)) return piece;
    std::optional<TypedNumber> number = ReadTypedNumber(std::string_view(piece.c_str(), piece.Length()));
    if (number && IsIntegerFieldType(type)) {
        if (std::trunc(number->value) != number->value || number->value < INT_MIN || number->value > INT_MAX)
            return std::nullopt;
        number->text = number->text.substr(0, number->text.find('.'));
    }
    if (!number) return std::nullopt;
    return quilbase::clsString(number->text.c_str());
}
