#include "Splash.h"
#include "WindowLook.h"

#include "ExtCtrls.h"
#include "Quillabel.h"
#include "clsVCLApplication.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

TfrmSplash* frmSplash = nullptr;

namespace {

constexpr TColor kSplashColor = 12895311; // 0xC4C44F

// A white outline of a block of flats: the start-up picture.
std::unique_ptr<TGraphic> BuildingPicture()
{
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawRect(48, 64, 160, 168);
    painter.drawLine(40, 64, 128, 24);
    painter.drawLine(128, 24, 216, 64);
    painter.setPen(QPen(Qt::white, 2));
    for (int floor = 0; floor < 4; ++floor)
        for (int column = 0; column < 4; ++column) painter.drawRect(64 + column * 36, 80 + floor * 34, 20, 22);
    painter.drawRect(116, 206, 24, 26);
    painter.end();
    auto picture = std::make_unique<TBitmap>();
    picture->SetImage(image);
    return picture;
}

// The maker's mark: a ring around a "Q".
std::unique_ptr<TGraphic> MakerLogo()
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawEllipse(4, 4, 56, 56);
    QFont face = VerdanaFace(34);
    face.setBold(true);
    painter.setFont(face);
    painter.drawText(QRect(0, 0, 64, 64), Qt::AlignCenter, QStringLiteral("Q"));
    painter.end();
    auto picture = std::make_unique<TBitmap>();
    picture->SetImage(image);
    return picture;
}

} // namespace

TfrmSplash::TfrmSplash(clsVCLApplication& program) : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint),
                                                      TComponent(nullptr), program_(program)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Mibo"));
    setFixedSize(602, 257);
    CentreOnScreen();
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ColorToQColor(kSplashColor));
    setPalette(colours);
    setFont(VerdanaFace(13));

    imgSplash = new TImage(this);
    imgSplash->SetName(QStringLiteral("imgSplash"));
    imgSplash->Picture.SetGraphic(BuildingPicture());
    imgSplash->Widget()->setParent(this);
    imgSplash->Widget()->setGeometry(1, 1, 256, 256);
    // The frame lies over the picture: a press there is the frame's.
    imgSplash->Widget()->setAttribute(Qt::WA_TransparentForMouseEvents);

    lblTab = Label("lblTab", "Mibo", 379, 24, 89, 42, 35);
    imgquil = new TImage(this);
    imgquil->SetName(QStringLiteral("imgquil"));
    imgquil->Picture.SetGraphic(MakerLogo());
    imgquil->Widget()->setParent(this);
    imgquil->Widget()->setGeometry(391, 80, 64, 64);
    imgquil->Widget()->setCursor(Qt::PointingHandCursor);
    imgquil->OnClick = [this](TObject*) { imgquilClick(); };
    QuilLabel1 = Label("QuilLabel1", "calcolo tabelle millesimali", 279, 168, 288, 25, 21);
    QuilLabel1->OnClick = [this](TObject*) { QuilLabel1Click(); };
    lblCopyA = Label("lblCopyA", "\xC2\xA9 Quil - tutti i diritti riservati", 270, 221, 306, 13, 11);
    lblCopyA->OnClick = [this](TObject*) { imgquilClick(); };
    lblCopyA->Widget()->setCursor(Qt::PointingHandCursor);
    // The start-up picture is the program's icon too.
    setWindowIcon(QIcon(QPixmap::fromImage(imgSplash->Picture.Graphic()->Image())));
}

TfrmSplash::~TfrmSplash()
{
    Destroying();
    if (frmSplash == this) frmSplash = nullptr;
}

TQuilLabel* TfrmSplash::Label(const char* name, const char* caption, int left, int top, int width, int height,
                              int fontPixels)
{
    auto* label = new TQuilLabel(this);
    label->SetName(QString::fromLatin1(name));
    label->SetCaption(QString::fromUtf8(caption));
    label->SetAlignment(taCenter);
    label->SetTransparent(true);
    label->SetShadowWidth(1);
    label->Font.Name = QStringLiteral("Verdana");
    label->Font.Color = clWhite;
    // The form gives sizes in pixels; points follow the screen's 96 dots an inch.
    label->Font.Size = fontPixels * 72 / 96;
    label->Widget()->setParent(this);
    label->Widget()->setGeometry(left, top, width, height);
    return label;
}

void TfrmSplash::ShowModal()
{
    QPointer<TfrmSplash> alive(this);
    QEventLoop loop;
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Modality counts only from the next time the window is shown. As a dialog it takes the
    // keyboard from every window manager, and showing it runs no events of its own.
    hide();
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    CentreOnScreen();
    modalLoop_ = &loop;
    show();
    raise();
    activateWindow();
    // A window closed while it was being shown leaves nothing to wait for.
    if (alive && isVisible()) loop.exec(QEventLoop::DialogExec);
    if (!alive) return;
    modalLoop_ = nullptr;
    setWindowModality(Qt::NonModal);
}

bool TfrmSplash::ShowPainted(int boundMs)
{
    QPointer<TfrmSplash> alive(this);
    show();
    raise();
    // A window manager maps the window in its own time, and only then is it exposed and painted:
    // the events run meanwhile, the user's input waiting for the main window.
    const QDeadlineTimer deadline(std::max(boundMs, 0));
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!alive) return false;
        if (painted_) return true;
        if (deadline.hasExpired()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void TfrmSplash::CentreOnScreen()
{
    ::CentreOnScreen(*this);
}

void TfrmSplash::FormKeyPress() { close(); }
void TfrmSplash::shp0MouseDown() { close(); }
void TfrmSplash::QuilLabel1Click() { close(); }
void TfrmSplash::imgquilClick() { program_.OpenProductPage(); }

void TfrmSplash::paintEvent(QPaintEvent*)
{
    painted_ = true;
    QPainter painter(this);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::NoBrush);
    // The frame's right and bottom edges lie inside its size, as the class library drew them.
    painter.drawRect(kFrame[0], kFrame[1], kFrame[2] - 1, kFrame[3] - 1);
}

void TfrmSplash::keyPressEvent(QKeyEvent*) { FormKeyPress(); }

void TfrmSplash::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    painted_ = false;
}

void TfrmSplash::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (modalLoop_) modalLoop_->quit();
}

void TfrmSplash::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // A press that a label or the logo passed on is theirs, not the frame's.
    if (QWidget* child = childAt(at); child && child != imgSplash->Widget()) return;
    if (QRect(kFrame[0], kFrame[1], kFrame[2], kFrame[3]).contains(at)) shp0MouseDown();
}
