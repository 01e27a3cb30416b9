// clsWindowDialogs: the program's questions asked through its real windows. The option dialog
// is made on first use and kept; a list chooser lives for one question, and while one is open
// a second question of the same kind gets -1 at once.
#pragma once

#include "clsDialogs.h"

#include <memory>

class QWidget;
class TfrmAsk;
class TfrmSceltaLista;

class clsWindowDialogs : public clsDialogs {
public:
    // The windows are centred on the owner (none: on the screen), which must outlive this.
    explicit clsWindowDialogs(QWidget* owner = nullptr);
    ~clsWindowDialogs() override;
    clsWindowDialogs(const clsWindowDialogs&) = delete;
    clsWindowDialogs& operator=(const clsWindowDialogs&) = delete;

    int AskOptionEx(const clsString& caption, const clsString& prompt1, clsString& text1, bool password,
                    const clsString& prompt2, clsString& text2, const clsString& optionA,
                    const clsString& optionB) override;
    int ChooseFromList(const clsString& caption, const clsString& explanation, const quilbase::clsStrings& items,
                       bool multiple, quilbase::clsCInts* selection) override;
    int ChooseFromQuery(TOrtanisArchive* archive, const clsString& caption, const clsString& explanation,
                        const clsString& query, const clsString& keyField, const clsString& hiddenColumns) override;

    // The kept option dialog; null before the first question.
    TfrmAsk* AskWindow() const { return ask_.get(); }

private:
    QWidget* owner_;
    std::unique_ptr<TfrmAsk> ask_;
    bool listOpen_ = false;
    bool queryOpen_ = false;
};
