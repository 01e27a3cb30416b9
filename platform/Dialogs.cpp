/*
 * Runs modal Qt dialogs from the class library's settings. Execute turns the filter, extension and
 * option bits into QFileDialog settings, then loops until a choice is acceptable or the user
 * cancels. Both questions write their result only on acceptance, so a cancelled one leaves
 * FileName or value as it was.
 */
#include "Dialogs.h"

#include "Forms.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QApplication>
#include <QInputDialog>
#include <QStringList>

QString TOpenDialog::QtFilter(const AnsiString& filter)
{
    // An empty filter splits into one empty part, which is skipped, and gives the empty result
    // that Execute tests for.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList descriptions;
    // Pairs of description and pattern: the description already names the pattern.
    for (qsizetype i = 0; i < parts.size(); i += 2)
        if (!parts[i].isEmpty()) descriptions << parts[i];
    return descriptions.join(QStringLiteral(";;"));
}

bool TOpenDialog::Execute(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(Saving() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(Saving() ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!Title.isEmpty()) dialog.setWindowTitle(Title);
    // Without a filter the box of file types would stand empty: the default extension is offered.
    const QString filter = QtFilter(Filter);
    // A DefaultExt of "dat" gives "DAT (*.dat)".
    dialog.setNameFilter(filter.isEmpty() && !DefaultExt.isEmpty()
                             ? QStringLiteral("%1 (*.%2)").arg(DefaultExt.toUpper(), DefaultExt)
                             : filter);
    dialog.setDefaultSuffix(DefaultExt);
    // Qt's option is the negative of the class library's, so the bit is inverted.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(Options & ofOverwritePrompt));
    QString start = FileName;
    for (;;) {
        if (!start.isEmpty()) {
            const QFileInfo info(start);
            // When the folder is missing the dialog keeps its own, yet still offers the file name;
            // this is also the way back after the folder warning.
            if (info.dir().exists()) dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
        const QString chosen = dialog.selectedFiles().constFirst();
        // A folder typed that is not there is said, and the dialog comes back for another choice.
        if ((Options & ofPathMustExist) && !QFileInfo(chosen).dir().exists()) {
            Application->MessageBox(QStringLiteral("La cartella non esiste:\n%1\n\nScegli una cartella che esiste.")
                                        .arg(QDir::toNativeSeparators(QFileInfo(chosen).absolutePath())),
                                    Application->Title(), MB_OK | MB_ICONWARNING);
            start = chosen;
            continue;
        }
        FileName = chosen;
        return true;
    }
}

bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value)
{
    // Widgets need a QApplication; under a plain QCoreApplication, or none, the question counts as
    // not confirmed.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    if (dialog.exec() != QDialog::Accepted) return false;
    value = dialog.textValue();
    return true;
}
