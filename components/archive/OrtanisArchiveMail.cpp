// The archive component's blobs, stored mail and statistics. A blob is a ZSYSBLOBS row and a
// side file in the blob folder; a stored mail is a ZSYSMAILS row with one ZSYSMAILATT row per
// attachment, each attachment kept as a blob.
#include "OrtanisArchive.h"

#include "Utilitiescomuni.h"
#include "clsOrtaBlob.h"

using quilbase::clsCStrings;
using quilbase::clsString;

// ---- blobs ----

clsString TOrtanisArchive::GetBlob(int id)
{
    if (!Ready()) return {};
    const std::unique_ptr<quilbase::clsOrtaBlob> blob = engine_->GetBlob(id);
    return blob ? blob->data : clsString();
}

clsString TOrtanisArchive::GetBlobFileName(int id) { return Ready() ? engine_->GetBlobFileName(id) : clsString(); }

int TOrtanisArchive::SetBlob(int id, const clsString& data, const clsString& fileName, int flag)
{
    if (!Ready()) return 0;
    quilbase::clsOrtaBlob blob;
    blob.id = id;
    blob.type = 1;
    blob.flag = flag;
    blob.data = data;
    blob.fileName = fileName;
    // 0 when the side file could not be written: the engine then keeps no row for it.
    return engine_->SetBlob(blob);
}

int TOrtanisArchive::DeleteBlob(int id) { return Ready() ? engine_->DeleteBlob(id) : 0; }

// ---- stored mail ----
// Only through the component's own operations, so that a remote component stores the mail on
// its server.

int TOrtanisArchive::StoreMail(const clsString& to, const clsString& cc, const clsString& hiddenCc,
                               const clsString& subject, const clsString& text, const clsString& attachments,
                               const clsString& extra, archivio_mailtypes type, int cryptCode)
{
    // Never a valid idMail, which counts from 1.
    constexpr int kNotStored = -1;
    const int mails = SqlQuery("select * from ZSYSMAILS where idMail=0", clsString());
    if (mails < 0) return kNotStored;
    const clsString date = ToClsString(DateToText(Now(), false));
    if (SqlNewDataRow(mails, false) < 0) {
        SqlClose(mails);
        return kNotStored;
    }
    const int idMail = SqlGetIntFieldByName(mails, "idMail", -1);
    SqlSetIntFieldByName(mails, "idUser", GetUserId(), -1);
    SqlSetIntFieldByName(mails, "Type", 0, -1);
    SqlSetTextFieldByName(mails, "Date", date, -1);
    SqlSetTextFieldByName(mails, "To", to, -1);
    SqlSetTextFieldByName(mails, "CC", cc, -1);
    SqlSetTextFieldByName(mails, "CCN", hiddenCc, -1);
    SqlSetTextFieldByName(mails, "Subject", subject, -1);
    SqlSetTextFieldByName(mails, "Text", text, -1);
    SqlSetTextFieldByName(mails, "Extra", extra, -1);

    clsString number;
    number.SetInt(idMail);
    const int files = SqlQuery("select * from ZSYSMAILATT where idMail=" + number, clsString());
    if (files >= 0) {
        // An apostrophe quotes a part that holds "|".
        const clsCStrings parts(attachments, '|', false, '\'', true);
        for (int i = 0; i < parts.Count(); ++i) {
            const clsString part = parts.ValueAt(i);
            if (part.IsEmpty()) continue;
            clsString bytes;
            if (bytes.LoadFromFile(part) <= 0) continue;
            const int idBlob = SetBlob(0, bytes, part, cryptCode);
            if (idBlob == 0 || SqlNewDataRow(files, false) < 0) continue;
            SqlSetIntFieldByName(files, "idMail", idMail, -1);
            SqlSetIntFieldByName(files, "idBlob", idBlob, -1);
            SqlSetIntFieldByName(files, "CryptCode", cryptCode, -1);
        }
        SqlClose(files);
    }
    if (type != mtInitial) SqlSetIntFieldByName(mails, "Type", type, -1);
    SqlClose(mails);
    return idMail;
}

// ---- statistics ----

int TOrtanisArchive::GetStatistic(int kind) { return Ready() ? engine_->GetStatistic(kind) : 0; }
