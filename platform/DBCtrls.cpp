/*
 * Binds two controls to dataset fields through a field data link whose OnDataChange callback
 * drives them. The edit copies the field's text and then tells its listener. The lookup box
 * answers a change by rebuilding its items from the list source and selecting the one whose key
 * the field holds; a choice goes the other way, from item index to key to field. Item i of the box
 * and entry i of keys_ belong to the same record, so both are cleared and filled together.
 */
#include "DBCtrls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>

// ---- TDBEdit ----

TDBEdit::TDBEdit(TComponent* owner) : TComponent(owner)
{
    link_.OnDataChange = [this] { DataChange(); };
}

TDBEdit::~TDBEdit()
{
    Destroying();
    // text_ is declared after link_ and so is destroyed before it; a callback while the link goes
    // down would write to a dead string.
    link_.OnDataChange = nullptr;
}

void TDBEdit::DataChange()
{
    const TField* field = Field();
    try {
        text_ = field ? field->Text() : AnsiString();
    } catch (const Exception&) {
        text_.clear();
    }
    if (OnChange) OnChange(this);
}

// ---- TDBLookupComboBox ----

// The combo box hands every typed character to the control first.
class LookupComboWidget : public QComboBox {
public:
    explicit LookupComboWidget(TDBLookupComboBox* owner) : owner_(owner) {}
    void Forget() { owner_ = nullptr; }

    void showPopup() override
    {
        if (owner_) owner_->Fill();
        QComboBox::showPopup();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Only ASCII goes to KeyPress: 'a' arrives as 97, while an accented letter leaves ch at 0
        // and goes straight to Qt.
        char ch = event->key() == Qt::Key_Backspace ? '\b' : 0;
        if (!ch && event->text().size() == 1 && event->text()[0].unicode() < 0x80)
            ch = static_cast<char>(event->text()[0].unicode());
        if (ch && owner_) {
            // KeyPress is virtual and may destroy this widget, so no member or base call may
            // follow until the pointer has been checked.
            const QPointer<LookupComboWidget> alive(this);
            owner_->KeyPress(ch);
            if (!alive) return;
            if (!ch) return event->accept();
        }
        // Space types a blank, as in the class library, instead of opening Qt's list.
        if (event->key() == Qt::Key_Space) return event->accept();
        QComboBox::keyPressEvent(event);
    }

private:
    TDBLookupComboBox* owner_;
};

TDBLookupComboBox::TDBLookupComboBox(TComponent* owner) : TWinControl(owner, new LookupComboWidget(this))
{
    auto* box = static_cast<QComboBox*>(Widget());
    box->setEditable(false);
    link_.OnDataChange = [this] { ShowField(); };
    QObject::connect(box, &QComboBox::activated, box, [this](int index) {
        if (!IsDestroying()) Select(index);
    });
}

TDBLookupComboBox::~TDBLookupComboBox()
{
    Destroying();
    link_.OnDataChange = nullptr;
    // The widget belongs to the base part and can outlive this body, so it must lose its pointer
    // to the control.
    if (auto* box = static_cast<LookupComboWidget*>(Widget())) box->Forget();
    if (listSource_) listSource_->RemoveFreeNotification(this);
}

void TDBLookupComboBox::SetListSource(TDataSource* source)
{
    if (listSource_) listSource_->RemoveFreeNotification(this);
    listSource_ = source;
    if (listSource_) listSource_->FreeNotification(this);
    ShowField();
}

void TDBLookupComboBox::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == listSource_) listSource_ = nullptr;
}

void TDBLookupComboBox::SetKeyField(const AnsiString& name)
{
    keyField_ = name;
    ShowField();
}

void TDBLookupComboBox::SetListField(const AnsiString& name)
{
    listField_ = name;
    ShowField();
}

void TDBLookupComboBox::Fill()
{
    auto* box = static_cast<QComboBox*>(Widget());
    const QSignalBlocker quiet(box);
    box->clear();
    keys_.clear();
    TDataSet* list = listSource_ ? listSource_->DataSet() : nullptr;
    if (!list || !list->Active()) return;
    const TField* key = list->FindField(keyField_);
    const TField* text = list->FindField(listField_);
    if (!key || !text) return;
    // Read without moving the list's cursor: a data link over the whole list would do the same.
    TDataLink reader;
    reader.SetDataSource(listSource_);
    // The window is made as long as the list, so rows 0 to RecordCount() - 1 can each be made
    // active and read through key and text.
    reader.SetBufferCount(list->RecordCount());
    for (int row = 0; row < reader.RecordCount(); ++row) {
        reader.SetActiveRecord(row);
        keys_.push_back(key->Value());
        box->addItem(text->AsString());
    }
    // RecNo counts from 1 and rows from 0: record 3 is row 2. The list's own current record is
    // made active again before the reader lets go.
    reader.SetActiveRecord(list->RecNo() - 1);
    reader.SetDataSource(nullptr);
    // Qt selects the first item added to an empty box; this undoes it, so that a null or unknown
    // key shows nothing. If keys repeat, the last match wins.
    box->setCurrentIndex(-1);
    const TField* field = Field();
    for (size_t i = 0; field && i < keys_.size(); ++i)
        if (!field->IsNull() && keys_[i] == field->Value()) box->setCurrentIndex(static_cast<int>(i));
}

void TDBLookupComboBox::ShowField()
{
    if (IsDestroying()) return;
    try {
        Fill();
    } catch (const Exception&) {
    }
}

AnsiString TDBLookupComboBox::Text() const { return static_cast<QComboBox*>(Widget())->currentText(); }
int TDBLookupComboBox::ItemCount() const { return static_cast<QComboBox*>(Widget())->count(); }
AnsiString TDBLookupComboBox::Item(int index) const { return static_cast<QComboBox*>(Widget())->itemText(index); }
bool TDBLookupComboBox::ListVisible() const
{
    const auto* box = static_cast<QComboBox*>(Widget());
    return box->view() && box->view()->isVisible();
}

void TDBLookupComboBox::DropDown() { static_cast<QComboBox*>(Widget())->showPopup(); }
void TDBLookupComboBox::CloseUp() { static_cast<QComboBox*>(Widget())->hidePopup(); }

void TDBLookupComboBox::Select(int index)
{
    TField* field = Field();
    if (!field || index < 0 || index >= static_cast<int>(keys_.size())) return;
    // Copied, not referenced: writing the field can lead through ShowField to Fill, which clears
    // keys_.
    const QVariant key = keys_[static_cast<size_t>(index)];
    DataSource()->Edit();
    field->SetValue(key);
}

void TDBLookupComboBox::KeyPress(char&) {}
