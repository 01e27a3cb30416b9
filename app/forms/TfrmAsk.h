// TfrmAsk: the option dialog. It asks for one text (and a second one, hidden when it has no
// prompt, shown as "#" for passwords) and a choice between two options, each a caption with an
// explanation under it. The window is kept between questions; each question prepares it anew.
#pragma once

#include "clsString.h"

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolBar;

class TfrmAsk : public QDialog {
public:
    using clsString = quilbase::clsString;

    explicit TfrmAsk(QWidget* parent = nullptr);

    // An option is "caption=explanation"; without "=" the whole text is the caption.
    void Prepare(const clsString& caption, const clsString& prompt1, const clsString& text1, bool password,
                 const clsString& prompt2, const clsString& text2, const clsString& optionA, const clsString& optionB);
    // 0 cancelled, 1 option A, 2 option B.
    int Result() const { return result_; }
    clsString Text1() const;
    clsString Text2() const;

    QToolBar* tlb = nullptr;
    QAction* actOk = nullptr;
    QAction* actCancel = nullptr;
    QWidget* panText = nullptr;
    QLabel* lblText1 = nullptr;
    QLineEdit* txtText1 = nullptr;
    QLabel* lblText2 = nullptr;
    QLineEdit* txtText2 = nullptr;
    QWidget* panOptions = nullptr;
    QRadioButton* radA = nullptr;
    QLabel* lblA = nullptr;
    QRadioButton* radB = nullptr;
    QLabel* lblB = nullptr;

protected:
    // Escape and the window's border close it as cancelled.
    void reject() override;
    // A double click on the tool bar.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The window is kept between questions: each opens with the focus where typing answers it.
    void showEvent(QShowEvent* event) override;

private:
    // The size the question's texts need, the explanations wrapped whole.
    void FitToTexts();
    void actOkExecute();
    void actCancelExecute();
    // A picture of the window, saved and opened.
    void tlbDblClick();

    int result_ = 0;
};
