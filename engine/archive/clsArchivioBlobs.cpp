// Blobs: one ZSYSBLOBS row (idBlob, Type, FileName, CryptCode, BlobID) and one side file in the
// blob folder per blob. The side file holds the bytes as given, or, when the row's CryptCode is
// not 0, their keyed obfuscation as two hexadecimal digits a byte under the text of CryptCode
// followed by BlobKey.
#include "clsArchivio.h"
#include "clsRowSet.h"

#include <filesystem>
#include <system_error>

using quilbase::clsFile;
using quilbase::clsOrtaBlob;

namespace ortanis {

namespace {

const char* const kBlobTable = "ZSYSBLOBS";

// The key text of a CryptCode; empty for 0, which stores the bytes as they are.
clsString BlobKeyText(int cryptCode)
{
    if (cryptCode == 0) return clsString();
    clsString text;
    text.SetInt(cryptCode, 10, 0, false);
    return text + clsArchivio::BlobKey;
}

} // namespace

// 28 printable characters and 4 bytes above 127; a setting whose default must not change, or
// obfuscated side files written before no longer read back.
clsString clsArchivio::BlobKey("Mibo:blob-side-file/key#2718\xA7\xB6\xE9\xF1");

clsString clsArchivio::GetBlobPath(int id) const
{
    clsString name;
    name.SetHex(archiveId_, false, 8);
    clsString number;
    number.SetHex(static_cast<uint32_t>(id), false, 8);
    name += "_";
    name += number;
    name += ".blb";
    return clsString::CombinePath(blobFolder_, name);
}

clsRowSet* clsArchivio::FindBlobRow(int id)
{
    clsRowSet* blobs = FindRowSet(kBlobTable);
    if (!blobs || id <= 0) return nullptr;
    const int row = blobs->FindRowByIntName("idBlob", id, false, true);
    const clsRow* found = blobs->GetRow(row);
    if (!found || found->IsDeleted()) return nullptr;
    return blobs;
}

int clsArchivio::SetBlob(clsOrtaBlob& blob)
{
    clsRowSet* blobs = FindRowSet(kBlobTable);
    if (!blobs) return 0;
    const bool existing = FindBlobRow(blob.id) != nullptr;
    if (!existing && !blobs->CreateRow()) return 0;
    const int row = blobs->GetCurrentRow();
    const int id = blobs->GetIntFieldByName("idBlob", row, -1);
    const int oldType = blobs->GetIntFieldByName("Type", row, -1);
    const clsString oldName = blobs->GetTextFieldByName("FileName", row, -1);
    blobs->SetIntFieldByName("Type", blob.type, row, -1);
    blobs->SetTextFieldByName("FileName", blob.fileName, row, -1);
    if (!SaveBlobData(*blobs, blob)) {
        // No row may stand for bytes that are not there.
        if (existing) {
            blobs->SetIntFieldByName("Type", oldType, row, -1);
            blobs->SetTextFieldByName("FileName", oldName, row, -1);
        } else {
            blobs->RemoveRow(row);
        }
        return 0;
    }
    blob.id = id;
    SetModified();
    return id;
}

bool clsArchivio::SaveBlobData(clsRowSet& blobs, const clsOrtaBlob& blob)
{
    // Without a blob folder the side file would land in whatever folder the process runs in.
    if (blobFolder_.IsEmpty()) return false;
    const int row = blobs.GetCurrentRow();
    clsString data = blob.data;
    const clsString key = BlobKeyText(blobs.GetIntFieldByName("CryptCode", row, -1));
    if (!key.IsEmpty()) data.ScrambleToHex(key);
    const clsString path = GetBlobPath(blobs.GetIntFieldByName("idBlob", row, -1));
    if (data.SaveToFile(path, true)) return true;
    // An empty blob writes an empty file, which SaveToFile reports as nothing written.
    return data.IsEmpty() && clsFile::Size(path) == 0;
}

bool clsArchivio::LoadBlobData(clsRowSet& blobs, const clsOrtaBlob& blob, clsString& data)
{
    data.Clear();
    if (blobFolder_.IsEmpty()) return false;
    const int row = blobs.GetCurrentRow();
    data.LoadFromFile(GetBlobPath(blob.id));
    const clsString key = BlobKeyText(blobs.GetIntFieldByName("CryptCode", row, -1));
    if (!key.IsEmpty()) data.UnscrambleFromHex(key);
    return true;
}

bool clsArchivio::DeleteBlobData(clsRowSet& blobs)
{
    const int row = blobs.GetCurrentRow();
    const int id = blobs.GetIntFieldByName("idBlob", row, -1);
    if (blobFolder_.IsEmpty()) return false;
    std::error_code error;
    std::filesystem::remove(GetBlobPath(id).c_str(), error);
    // A side file that is already gone is no reason to keep the row for ever.
    if (error) return false;
    blobs.DeleteRow(row);
    SetModified();
    return true;
}

std::unique_ptr<clsOrtaBlob> clsArchivio::GetBlob(int id)
{
    clsRowSet* blobs = FindBlobRow(id);
    if (!blobs) return nullptr;
    const int row = blobs->GetCurrentRow();
    auto blob = std::make_unique<clsOrtaBlob>();
    blob->id = id;
    blob->type = blobs->GetIntFieldByName("Type", row, -1);
    blob->fileName = blobs->GetTextFieldByName("FileName", row, -1);
    clsString data;
    LoadBlobData(*blobs, *blob, data);
    blob->data = data;
    return blob;
}

clsString clsArchivio::GetBlobFileName(int id)
{
    clsRowSet* blobs = FindBlobRow(id);
    return blobs ? blobs->GetTextFieldByName("FileName", blobs->GetCurrentRow(), -1) : clsString();
}

int clsArchivio::DeleteBlob(int id)
{
    clsRowSet* blobs = FindBlobRow(id);
    return blobs && DeleteBlobData(*blobs) ? 1 : 0;
}

} // namespace ortanis
