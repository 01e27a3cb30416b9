// TfrmSceltaLista: the list chooser. In list mode the user picks one entry of a list of texts,
// or several, and reads each entry's explanation below the list; in query mode the user picks a
// row of a read-only grid over an archive query, which the filter edit narrows as it is typed.
#pragma once

#include "OrtanisDataSet.h"
#include "OrtanisDataSource.h"
#include "OrtanisGrid.h"
#include "clsCStrings.h"
#include "clsStrings.h"

#include <QDialog>

class QAction;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QToolBar;
class TOrtanisArchive;

class TfrmSceltaLista : public QDialog {
public:
    using clsString = quilbase::clsString;

    explicit TfrmSceltaLista(QWidget* parent = nullptr);
    ~TfrmSceltaLista() override;

    // An item shows its text before the first tab. The selection list is not owned and is
    // emptied here; null when the caller wants none.
    void PrepareList(const clsString& caption, const clsString& explanation, const quilbase::clsStrings& items,
                     bool multiple, quilbase::clsCInts* selection);
    // True when the query opened.
    bool PrepareQuery(TOrtanisArchive* archive, const clsString& caption, const clsString& explanation,
                      const clsString& query, const clsString& keyField, const clsString& hiddenColumns);
    // Detaches the dataset from the archive component.
    void ReleaseArchive();
    // -1 until the user confirms.
    int Result() const { return result_; }

    QToolBar* tlb = nullptr;
    QAction* actOk = nullptr;
    QAction* actCancel = nullptr;
    QLineEdit* txtFiltro = nullptr;
    QListWidget* lst = nullptr;
    TOrtanisDataSet tbl{nullptr};
    TOrtanisDataSource dat{nullptr};
    TOrtanisGrid grd{nullptr};
    QPlainTextEdit* mem = nullptr;

protected:
    // Escape and the window's border leave the result at -1.
    void reject() override;
    // Enter in the list confirms its entry, as a double click does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool QueryMode() const;
    void lstClick();
    void actOkExecute();
    void actCancelExecute();
    void txtFiltroChange();

    quilbase::clsStrings items_;
    clsString keyField_;
    clsString baseQuery_;
    quilbase::clsCInts* selection_ = nullptr;
    int result_ = -1;
};
