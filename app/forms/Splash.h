// TfrmSplash: the borderless start-up picture: the product's name, its subject and the maker's
// credit line on a framed field. A key, or a click on the frame or on the subject, closes it;
// the logo and the credit line open the product page and leave it up. Closing deletes it. The
// same window is the about box, shown modally as a frameless dialog.
#pragma once

#include "Classes.h"

#include <QWidget>

class QEventLoop;

class TImage;
class TQuilLabel;
class clsVCLApplication;

class TfrmSplash : public QWidget, public TComponent {
public:
    explicit TfrmSplash(clsVCLApplication& program);
    ~TfrmSplash() override;
    MIBO_CLASS_NAME(TfrmSplash, TComponent)

    // The frame over the whole window, in client coordinates (left, top, width, height).
    static constexpr int kFrame[4] = {8, 8, 585, 241};

    TImage* imgSplash = nullptr;
    TImage* imgquil = nullptr;
    TQuilLabel* lblTab = nullptr;
    TQuilLabel* QuilLabel1 = nullptr;
    TQuilLabel* lblCopyA = nullptr;

    // Shows the window modally and returns once it is closed (and then deleted) or destroyed.
    void ShowModal();
    // Shows the window and runs the events other than the user's until it has been painted on
    // the screen, at most for the time given; true when it was painted. The window may be gone
    // afterwards (frmSplash says).
    bool ShowPainted(int boundMs);

    void FormKeyPress();
    // A press of any button on the frame rectangle.
    void shp0MouseDown();
    void QuilLabel1Click();
    void imgquilClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CentreOnScreen();
    TQuilLabel* Label(const char* name, const char* caption, int left, int top, int width, int height,
                      int fontPixels);

    clsVCLApplication& program_;
    // The loop of ShowModal while it runs.
    QEventLoop* modalLoop_ = nullptr;
    // A paint event has reached the window since it was last shown.
    bool painted_ = false;
};

// The splash window while it is up; null before it is made and once it is closed.
extern TfrmSplash* frmSplash;
