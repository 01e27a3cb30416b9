// The lesson file: opening, writing frames, the sound track and saving.
#include "QuilVorzel.h"

#include "clsArchivio.h"
#include "clsTableInfo.h"
#include "Utilitiesgrafiche.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include <filesystem>
#include <system_error>

using quilbase::clsString;

namespace quilgrafica {

namespace {

// Creates, fills and saves the lesson archive. Open loads or builds it and opens the frames cursor
// with this select, whose order gives the row numbers that LinkedFrame stores; PushFrame then adds
// rows, and CloseOutput puts the sound in its row before saving. archive_ and frames_ are set and
// dropped together. Methods that go to the sound's row leave the cursor there, while FrameBytes
// puts it back.
constexpr const char* kFramesSelect = "select * from Frames order by Timer,idFrame";

clsString PathBytes(const AnsiString& path) { return clsString(path.toLocal8Bit().constData()); }

} // namespace

// The error_code overload turns a failed lookup into false instead of an exception. A directory
// doesn't count.
bool TQuilVorzel::ArchiveExists() const
{
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(archivePath_.toLocal8Bit().constData()), error);
}

bool TQuilVorzel::Open(bool ForRecording, bool KeepExisting, bool)
{
    // The old lesson goes first and the new one is built in a local, so any early return leaves no
    // lesson open.
    archive_.reset();
    frames_ = -1;
    recordAudioRow_ = -1;
    playAudioRow_ = -1;
    auto archive = std::make_unique<ortanis::clsArchivio>();
    const clsString path = PathBytes(archivePath_);
    // An existing file is loaded for playing, or for recording with KeepExisting. Otherwise a new
    // archive is made, even when ForRecording is false and there is no file.
    if ((KeepExisting || !ForRecording) && ArchiveExists()) {
        ortanis::clsArchivio::clsLoadArchive options;
        options.Key = Key;
        if (archive->LoadArchive(path, options) != 1 || archive->IsCorrupted()) return false;
        Code = ToAnsiString(archive->GetOption("VORZEL_CODE"));
        Type = ToAnsiString(archive->GetOption("VORZEL_TYPE"));
    } else {
        if (!archive->New(path, clsString(), Key, false)) return false;
        // The letters pair off with the fifteen column names, T for the text columns Type, Frame
        // and Text. A new column needs its letter at the same place.
        const ortanis::clsTableInfo frames(
            nullptr, "Frames", "idFrame,Timer,Type,Frame,Text,LinkedFrame,MouseX,MouseY,MouseFlags,X,Y,W,H,TxtStart,TxtTicks",
            "LLTTTLLLLLLLLLL", "idFrame", "Timer,idFrame", clsString(), 0, nullptr, 2, 0, 1, 0, nullptr, clsString(), 0);
        if (!archive->CreateTable(frames)) return false;
        archive->SetOption("VORZEL_CODE", ToClsString(Code), false);
    }
    archive_ = std::move(archive);
    frames_ = archive_->SqlQuery(kFramesSelect, ortanis::clsArchivio::omQuery, clsString());
    if (ForRecording) {
        // A start frame never links to a picture of an earlier recording.
        lastPicture_ = clsString();
        lastPictureRow_ = -1;
        // Needs archive_ and frames_ set, since it pushes the sound's row at Timer 0. The start
        // row follows at Timer 1 and so sorts after it.
        OpenAudio();
        PushFrame(1, true, clsString(), 0, 0, 0, 0, 0, 0);
    }
    return true;
}

bool TQuilVorzel::SetCodeAndType(const AnsiString& archive, const AnsiString& code, const AnsiString& type)
{
    SetArchive(archive);
    if (!Open(false, false, true)) return false;
    // Open has just replaced Code and Type with the file's values, so the arguments are applied
    // afterwards; an empty one keeps what is there.
    if (!code.isEmpty()) Code = code;
    if (!type.isEmpty()) Type = type;
    archive_->SetOption("VORZEL_CODE", ToClsString(Code), false);
    archive_->SetOption("VORZEL_TYPE", ToClsString(Type), false);
    return archive_->SaveAs(PathBytes(archivePath_), 1, Key, true, false, false, clsString());
}

int TQuilVorzel::PushFrame(int Timer, bool MouseOnly, const clsString& Text, int X, int Y, int W, int H,
                           int TxtStart, int TxtTicks)
{
    const TTryLock held(mutex_);
    // Returns -1 at once while ShowFrame or another PushFrame holds the mutex; the row is not
    // queued.
    if (!held.Held() || !archive_) return -1;
    clsString type;
    clsString data;
    int mouseX = -1, mouseY = -1;
    if (frame_ && frame_->Widget()) {
        // Relative to the recorded control, as its picture is. Without a control both stay -1.
        const QPoint at = frame_->Widget()->mapFromGlobal(QCursor::pos());
        mouseX = at.x();
        mouseY = at.y();
        if (QGuiApplication::mouseButtons() & Qt::LeftButton) clickFlag_ = true;
        if (!MouseOnly) {
            type = "jpg";
            TJPEGImage picture;
            picture.CompressionQuality = Quality;
            TMemoryStream stream;
            ControlToBmp(frame_, &stream, &picture, nullptr);
            data.SetBytes(stream.Memory(), stream.Size());
            // Compressed before the comparison below, which therefore works on the stored form of
            // both pictures.
            data.Compress(compressor_, false);
        }
    }
    const int row = archive_->SqlNewDataRow(frames_, false);
    if (row < 0) return -1;
    if (!MouseOnly) {
        // If rows 5 and 6 have the same picture, row 5 holds the bytes and links to itself, while
        // row 6 is stored empty with LinkedFrame 5.
        if (lastPicture_.IsEmpty() || !data.Compare(lastPicture_, quilbase::scExact)) {
            lastPicture_ = data;
            lastPictureRow_ = row;
        } else {
            data = clsString();
        }
    } else {
        type = "mou";
        data = clsString();
    }
    archive_->SqlSetIntFieldByName(frames_, "Timer", Timer, -1);
    // Pointer rows carry the link too, or -1 before the first picture.
    archive_->SqlSetIntFieldByName(frames_, "LinkedFrame", lastPictureRow_, -1);
    archive_->SqlSetIntFieldByName(frames_, "MouseX", mouseX, -1);
    archive_->SqlSetIntFieldByName(frames_, "MouseY", mouseY, -1);
    archive_->SqlSetIntFieldByName(frames_, "MouseFlags", clickFlag_ ? 1 : 0, -1);
    archive_->SqlSetTextFieldByName(frames_, "Type", type, -1);
    archive_->SqlSetTextFieldByName(frames_, "Frame", data, -1);
    archive_->SqlSetTextFieldByName(frames_, "Text", Text, -1);
    archive_->SqlSetIntFieldByName(frames_, "X", X, -1);
    archive_->SqlSetIntFieldByName(frames_, "Y", Y, -1);
    archive_->SqlSetIntFieldByName(frames_, "W", W, -1);
    archive_->SqlSetIntFieldByName(frames_, "H", H, -1);
    archive_->SqlSetIntFieldByName(frames_, "TxtStart", TxtStart, -1);
    archive_->SqlSetIntFieldByName(frames_, "TxtTicks", TxtTicks, -1);
    // One click marks one row. The early returns above leave the flag pending for the next call.
    clickFlag_ = false;
    return row;
}

void TQuilVorzel::CloseInput()
{
    archive_.reset();
    frames_ = -1;
}

void TQuilVorzel::CloseOutput()
{
    // The sound must be in its row before the archive is saved, and CloseInput drops the archive
    // last.
    CloseAudio(true);
    if (archive_) archive_->SaveToCurrentFile(false, false);
    CloseInput();
}

// Replaces the sound last played, or else the one recorded, and saves the lesson at once. Refuses
// without a media player or a sound row, and when the file is empty or can't be read.
bool TQuilVorzel::ReplaceAudio(const clsString& wavFile)
{
    if (!mediaPlayer_) return false;
    StopMediaPlayer();
    const int audioRow = AudioRow();
    if (!archive_ || audioRow < 0) return false;
    clsString bytes;
    if (bytes.LoadFromFile(wavFile) <= 0) return false;
    bytes.Compress(compressor_, false);
    if (archive_->SqlSetCurrentRow(frames_, audioRow) != audioRow) return false;
    archive_->SqlSetTextFieldByName(frames_, "Frame", bytes, -1);
    archive_->SqlSetTextFieldByName(frames_, "Type", "wav", -1);
    return archive_->SaveToCurrentFile(false, false);
}

// Works without a media player, as StopMediaPlayer then does nothing. The sound is written
// decompressed.
bool TQuilVorzel::ExportAudio(const clsString& wavFile)
{
    StopMediaPlayer();
    const int audioRow = AudioRow();
    if (!archive_ || audioRow < 0 || archive_->SqlSetCurrentRow(frames_, audioRow) != audioRow) return false;
    clsString bytes = archive_->SqlGetTextFieldByName(frames_, "Frame", -1);
    bytes.Decompress(compressor_);
    return bytes.SaveToFile(wavFile, true);
}

int TQuilVorzel::GetTickLast()
{
    if (!archive_) return 0;
    // Descending order puts the highest Timer first: rows at 0, 1 and 1500 give 1500.
    return archive_->QueryInt("select Timer from Frames order by Timer desc", 0, false);
}

int TQuilVorzel::GetTickPosition()
{
    if (!archive_) return 0;
    // Depends on where the cursor stands, so moving to the sound's row changes the answer.
    return archive_->SqlGetIntFieldByName(frames_, "Timer", -1);
}

// Follows LinkedFrame to the row that holds the picture, then comes back.
clsString TQuilVorzel::FrameBytes()
{
    const int here = archive_->SqlGetCurrentRow(frames_);
    const int linked = archive_->SqlGetIntFieldByName(frames_, "LinkedFrame", -1);
    clsString bytes;
    // A row that links to itself, or has a negative link, uses its own bytes.
    if (linked != here && linked >= 0) {
        if (archive_->SqlSetCurrentRow(frames_, linked) == linked) bytes = archive_->SqlGetTextFieldByName(frames_, "Frame", -1);
        // Done even if the move failed, because ShowFrame goes on reading the same row after the
        // picture.
        archive_->SqlSetCurrentRow(frames_, here);
    } else {
        bytes = archive_->SqlGetTextFieldByName(frames_, "Frame", -1);
    }
    // Data that is no compressed block is the picture itself.
    bytes.Decompress(compressor_);
    return bytes;
}

// No open lesson counts as the end, so a loop over the rows stops.
bool TQuilVorzel::FramesEof() const { return !archive_ || archive_->SqlEof(frames_); }

} // namespace quilgrafica
