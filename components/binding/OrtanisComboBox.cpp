/*
 * Translates between a stored key and the text of the matching row in a second dataset. ShowField
 * searches that dataset for the current key, while DropDown lists its rows and fills keys_ in the
 * same order, so that Select can turn an item's index into a key. Choices and Backspace write at
 * once through SetCurrentKey and do not use the base class's edited_ and WriteBack. Both walks
 * move the view dataset's cursor and leave it where they stop.
 */
#include "OrtanisComboBox.h"

#include "OrtanisDataSet.h"
#include "OrtanisDataSource.h"

#include <QComboBox>
#include <QKeyEvent>

#include <functional>

namespace {

// Hands the list's opening and every key to the control before the combo box's own handling.
class clsComboBoxWidget : public QComboBox {
public:
    std::function<void()> onDropDown;
    std::function<bool(char)> onKeyPress;

    void showPopup() override
    {
        if (onDropDown) onDropDown();
        QComboBox::showPopup();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Only Backspace is translated to a character; other keys give 0 and go straight to the
        // combo box's own handling.
        const char key = event->key() == Qt::Key_Backspace ? '\b' : 0;
        if (key && onKeyPress && onKeyPress(key)) {
            event->accept();
            return;
        }
        QComboBox::keyPressEvent(event);
    }
};

// Cursor kinds are left out because ShowField and DropDown move the view's cursor themselves. The
// mask is 2 + 8 = 10, which shares no bit with nmCursorChanged (64).
constexpr int32_t kViewMask = nmConnected | nmDestroyed;

} // namespace

TOrtanisComboBox::TOrtanisComboBox(TComponent* owner) : TOrtanisBoundControl(owner, new clsComboBoxWidget)
{
    auto* box = static_cast<clsComboBoxWidget*>(Box());
    box->setEditable(true);
    // Without this, Enter would add typed text as an item that has no key in keys_.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->onDropDown = [this] {
        if (!IsDestroying()) DropDown();
    };
    box->onKeyPress = [this](char key) { return !IsDestroying() && KeyPress(key); };
    // Qt emits activated only for a user's choice, so the setCurrentIndex calls in DropDown and
    // ShowEmpty write nothing to the field.
    QObject::connect(box, &QComboBox::activated, box, [this](int index) { Select(index); });
}

TOrtanisComboBox::~TOrtanisComboBox()
{
    Destroying();
    BeginDestroy();
    viewDataSource_ = nullptr;
}

QComboBox* TOrtanisComboBox::Box() const { return static_cast<QComboBox*>(Widget()); }

AnsiString TOrtanisComboBox::Text() const { return Box()->currentText(); }
int TOrtanisComboBox::ItemCount() const { return Box()->count(); }
AnsiString TOrtanisComboBox::Item(int index) const { return Box()->itemText(index); }
int TOrtanisComboBox::ItemIndex() const { return Box()->currentIndex(); }

void TOrtanisComboBox::SetViewDataSource(TOrtanisDataSource* dataSource)
{
    if (dataSource == viewDataSource_) return;
    // Also hears nmDestroyed, so that a view data source destroyed first is never used.
    Relink("FViewDataSource", viewDataSource_, dataSource, kViewMask);
    viewDataSource_ = dataSource;
}

void TOrtanisComboBox::LinkedDestroyed(clsNotifyReceiver* component)
{
    // Both pointers are checked, since one data source may serve as the bound source and the view.
    if (component == static_cast<clsNotifyReceiver*>(viewDataSource_)) viewDataSource_ = nullptr;
    TOrtanisBoundControl::LinkedDestroyed(component);
}

quilbase::clsString TOrtanisComboBox::GetCurrentKey() const
{
    try {
        if (TOrtanisDataSet* dataSet = ConnectedDataSet()) return dataSet->GetTextFieldByName(GetFieldName(), -3, -1);
    } catch (...) {
    }
    // An empty key can mean an empty field, no connected dataset or a failed read; callers cannot
    // tell these apart.
    return {};
}

void TOrtanisComboBox::SetCurrentKey(const clsString& key)
{
    bool written = false;
    try {
        if (TOrtanisDataSet* dataSet = ConnectedDataSet()) {
            dataSet->SetTextFieldByName(GetFieldName(), key, -3, -1);
            written = true;
        }
    } catch (...) {
    }
    // A write at the current row says nothing by itself: the grid beside shows the choice at once.
    if (written && GetOrtanisDataSource()) GetOrtanisDataSource()->AnnounceControlWrite();
}

void TOrtanisComboBox::ShowEmpty()
{
    Box()->setCurrentIndex(-1);
    // Needed besides the index: ShowField sets text without choosing an item, so the index may
    // already be -1 while a text is on screen.
    Box()->setEditText(AnsiString());
}

void TOrtanisComboBox::ShowField()
{
    // Moving the view's cursor can send notifications that lead back here; a nested call would
    // disturb the walk in progress.
    if (busy_) return;
    busy_ = true;
    AnsiString shown;
    try {
        if (TOrtanisDataSet* view = ConnectedDataSet(viewDataSource_)) {
            const clsString key = GetCurrentKey();
            for (view->First(); !view->Eof(); view->Next()) {
                // The first match wins: key "de" with rows AT/Austria and DE/Germany shows
                // "Germany". Without a match the text becomes empty, though the stored key stays.
                if (view->GetTextFieldByName(viewKeyFieldName_, -3, -1).CompareNoCase(key) == 0) {
                    shown = ToAnsiString(view->GetTextFieldByName(viewFieldName_, -3, -1));
                    break;
                }
            }
        }
    } catch (...) {
    }
    busy_ = false;
    // An unchanged text is left alone, as setting it again would move the edit cursor and drop the
    // selection.
    if (Box()->currentText() != shown) Box()->setEditText(shown);
}

void TOrtanisComboBox::DropDown()
{
    try {
        // Items and keys are emptied together before any early return, so without a connected view
        // Select finds no stale key.
        Box()->clear();
        keys_.Clear();
        const clsString key = GetCurrentKey();
        TOrtanisDataSet* view = ConnectedDataSet(viewDataSource_);
        if (!view) return;
        view->Reload(true);
        for (view->First(); !view->Eof(); view->Next()) {
            const clsString rowKey = view->GetTextFieldByName(viewKeyFieldName_, -3, -1);
            // Each pass adds a key and then its item, which keeps an item's index valid as an
            // index into keys_.
            keys_.AddValue(rowKey);
            Box()->addItem(ToAnsiString(view->GetTextFieldByName(viewFieldName_, -3, -1)));
            if (rowKey.CompareNoCase(key) == 0) Box()->setCurrentIndex(Box()->count() - 1);
        }
    } catch (...) {
    }
}

void TOrtanisComboBox::Select(int index)
{
    // An index outside keys_ is ignored, including -1 for no item. With keys AT and DE, index 1
    // writes "DE".
    if (!ConnectedDataSet(viewDataSource_) || index < 0 || index >= keys_.Count()) return;
    SetCurrentKey(keys_.ValueAt(index));
}

bool TOrtanisComboBox::KeyPress(char key)
{
    if (key != '\b') return false;
    ShowEmpty();
    SetCurrentKey(clsString());
    // Consumed even when nothing could be written, so Backspace does not go on to delete a single
    // character.
    return true;
}
