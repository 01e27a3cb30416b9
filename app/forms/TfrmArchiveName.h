// The smallest main window, until the real one exists: it opens the program's archive as the
// main window does (the last archive, else the default one, then the upgrade), shows the
// archive's name and closes on its button, saving the archive and remembering its name.
#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class TOrtanisArchive;
class clsVCLApplication;

class TfrmArchiveName : public QWidget {
public:
    explicit TfrmArchiveName(clsVCLApplication& program);
    ~TfrmArchiveName() override;

    TOrtanisArchive& Archive() { return *archive_; }
    QLabel* NameLabel() const { return name_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OpenLastArchive();

    clsVCLApplication& program_;
    std::unique_ptr<TOrtanisArchive> archive_;
    QLabel* name_ = nullptr;
    bool opened_ = false;
};
