/*
 * Lends one archive component to the program object for as long as the window lives. The first
 * show registers the component, gives it a name and has the program open it; closing stores the
 * name and closes the archive; destruction withdraws the pointer.
 */
#include "TfrmArchiveName.h"

#include "OrtanisArchive.h"
#include "clsVCLApplication.h"

#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmArchiveName::TfrmArchiveName(clsVCLApplication& program)
    : program_(program), archive_(std::make_unique<TOrtanisArchive>(nullptr))
{
    setWindowTitle(QString::fromLatin1("Mibo"));
    auto* layout = new QVBoxLayout(this);
    name_ = new QLabel(this);
    name_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(name_);
    auto* close = new QPushButton(QString::fromLatin1("Chiudi"), this);
    layout->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

TfrmArchiveName::~TfrmArchiveName()
{
    // Covers a window destroyed without a close event; after closeEvent this is a second call.
    program_.CloseArchive();
    // archive_ is still alive here and is freed after this body, so the program must let go of it
    // now. A component registered by someone else stays.
    if (program_.ArchiveComponent() == archive_.get()) program_.SetArchiveComponent(nullptr);
}

void TfrmArchiveName::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again after each hide; the archive is opened on the first one.
    if (opened_) return;
    opened_ = true;
    OpenLastArchive();
    // Announced once the window is up, so a slow site never delays it.
    QTimer::singleShot(0, this, [this] { program_.AnnounceStart(); });
}

void TfrmArchiveName::OpenLastArchive()
{
    program_.SetArchiveComponent(archive_.get());
    archive_->SetArchive(program_.ReadSetting("Archive", program_.ReadSetting("dlgOpen:FileName", "")));
    program_.PrepareDefaultArchive();
    program_.OpenArchive(archive_->GetArchive());
    program_.UpgradeArchive();
    const quilbase::clsString& name = archive_->GetArchive();
    QString text = QFile::decodeName(QByteArray(name.c_str(), name.Length()));
    if (!archive_->GetConnected()) text += QString::fromLatin1(" (non aperto)");
    name_->setText(text);
}

void TfrmArchiveName::closeEvent(QCloseEvent* event)
{
    program_.WriteSetting("Archive", archive_->GetArchive());
    program_.CloseArchive();
    QWidget::closeEvent(event);
}
