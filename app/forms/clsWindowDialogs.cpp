/*
 * Puts questions to the user through modal windows and returns the answers. Each method prepares
 * its window, shows it with ShowModal and then reads the result from it. The two choosers have
 * separate flags, so a list and a query chooser can be open together, but not two of one kind.
 */
#include "clsWindowDialogs.h"

#include "TfrmAsk.h"
#include "TfrmSceltaLista.h"

#include <QWidget>

using quilbase::clsCInts;
using quilbase::clsString;
using quilbase::clsStrings;

namespace {

// Clears its flag on every way out.
class OpenFlag {
public:
    explicit OpenFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~OpenFlag() { flag_ = false; }
    OpenFlag(const OpenFlag&) = delete;
    OpenFlag& operator=(const OpenFlag&) = delete;

private:
    bool& flag_;
};

// Shows the window modally, centred on the owner; what it raises while shown is not passed on.
void ShowModal(QDialog& window, const QWidget* owner)
{
    window.hide();
    if (owner) {
        // The size has to be settled before the centre is taken. With the owner's centre at (500,
        // 400) and a window of 200 by 100, whose own centre is (99, 49), the window moves to (401,
        // 351).
        window.adjustSize();
        window.move(owner->frameGeometry().center() - window.rect().center());
    }
    try {
        window.exec();
    } catch (...) {
    }
}

} // namespace

clsWindowDialogs::clsWindowDialogs(QWidget* owner) : owner_(owner) {}

clsWindowDialogs::~clsWindowDialogs() = default;

int clsWindowDialogs::AskOptionEx(const clsString& caption, const clsString& prompt1, clsString& text1, bool password,
                                  const clsString& prompt2, clsString& text2, const clsString& optionA,
                                  const clsString& optionB)
{
    if (!ask_) ask_ = std::make_unique<TfrmAsk>();
    ask_->Prepare(caption, prompt1, text1, password, prompt2, text2, optionA, optionB);
    ShowModal(*ask_, owner_);
    const int result = ask_->Result();
    // On a result of 0 the caller's two texts keep what they held before the question.
    if (result != 0) {
        text1 = ask_->Text1();
        text2 = ask_->Text2();
    }
    return result;
}

int clsWindowDialogs::ChooseFromList(const clsString& caption, const clsString& explanation, const clsStrings& items,
                                     bool multiple, clsCInts* selection)
{
    if (listOpen_) return -1;
    OpenFlag open(listOpen_);
    TfrmSceltaLista window;
    window.PrepareList(caption, explanation, items, multiple, selection);
    ShowModal(window, owner_);
    // For a multiple choice the answer is the number of entries in the caller's selection; without
    // a selection list it is the window's own result.
    return multiple && selection ? selection->Count() : window.Result();
}

int clsWindowDialogs::ChooseFromQuery(TOrtanisArchive* archive, const clsString& caption, const clsString& explanation,
                                      const clsString& query, const clsString& keyField,
                                      const clsString& hiddenColumns)
{
    if (queryOpen_) return -1;
    OpenFlag open(queryOpen_);
    TfrmSceltaLista window;
    int result = -1;
    if (window.PrepareQuery(archive, caption, explanation, query, keyField, hiddenColumns)) {
        ShowModal(window, owner_);
        result = window.Result();
    }
    // Reached also when the query could not be prepared, in which case the result is still -1.
    window.ReleaseArchive();
    return result;
}
