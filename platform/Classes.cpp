/*
 * Implements component ownership, the in-memory byte stream and the thread wrapper. Components
 * keep two kinds of links, owner to owned and mutual free notifications, and the destructor undoes
 * both before the object is gone. A thread runs Execute and then DoTerminate, while Resume and
 * WaitFor share a mutex around the thread handle.
 */
#include "Classes.h"

#include "Files.h"

#include <QFile>

#include <algorithm>
#include <cstring>

TComponent::TComponent(TComponent* owner) : owner_(owner)
{
    if (owner_) {
        owner_->components_.push_back(this);
        // The new object is still only a TComponent here: its derived constructors have not run,
        // so the owner must not use it as its final class.
        owner_->Notification(this, opInsert);
    }
}

TComponent::~TComponent()
{
    Destroying();
    while (!freeNotifies_.empty()) {
        TComponent* other = freeNotifies_.back();
        // Both sides forget the link before the call, and the loop rereads the list each time, so
        // Notification may itself change the registrations.
        freeNotifies_.pop_back();
        auto& theirs = other->freeNotifies_;
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
        other->Notification(this, opRemove);
    }
    // Each owned component takes itself out of the list as it goes.
    while (!components_.empty()) delete components_.back();
    if (owner_) {
        auto& siblings = owner_->components_;
        // Done even when the owner is being destroyed, because the owner's own loop ends only when
        // its list is empty.
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        if (!owner_->destroying_) owner_->Notification(this, opRemove);
    }
}

TComponent* TComponent::Components(int index) const
{
    return index >= 0 && index < ComponentCount() ? components_[static_cast<size_t>(index)] : nullptr;
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::FreeNotification(TComponent* other)
{
    if (!other || other == this) return;
    // Links are added and removed on both sides together, so checking this list alone rules out
    // duplicates.
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), other) != freeNotifies_.end()) return;
    freeNotifies_.push_back(other);
    other->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* other)
{
    if (!other) return;
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), other), freeNotifies_.end());
    auto& theirs = other->freeNotifies_;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TMemoryStream::Write(const void* buffer, int count)
{
    if (count <= 0) return;
    const size_t end = static_cast<size_t>(position_) + static_cast<size_t>(count);
    // Writing 4 bytes at position 3 of a 5-byte stream gives end 7: two bytes are overwritten and
    // two added.
    if (end > bytes_.size()) bytes_.resize(end);
    std::memcpy(bytes_.data() + position_, buffer, static_cast<size_t>(count));
    position_ = static_cast<int>(end);
}

int TMemoryStream::Read(void* buffer, int count)
{
    const int n = std::max(0, std::min(count, Size() - position_));
    if (n > 0) std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

void TMemoryStream::SetPosition(int position) { position_ = std::clamp(position, 0, Size()); }

void TMemoryStream::Clear()
{
    bytes_.clear();
    position_ = 0;
}

bool TMemoryStream::SaveToFile(const AnsiString& fileName) const
{
    return ReplaceFileBytes(QFile::encodeName(fileName).constData(), bytes_.data(), bytes_.size());
}

bool TMemoryStream::LoadFromFile(const AnsiString& fileName)
{
    QFile file(fileName);
    // A failed open returns before the old contents and position are touched.
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = file.readAll();
    bytes_.assign(data.begin(), data.end());
    position_ = 0;
    return true;
}

// ---- TThread ----

TThread::TThread() = default;

TThread::~TThread()
{
    Terminate();
    WaitFor();
}

void TThread::Resume()
{
    std::lock_guard<std::mutex> guard(joinMutex_);
    if (started_) return;
    started_ = true;
    thread_ = std::thread(&TThread::Run, this);
}

void TThread::Run()
{
    try {
        Execute();
    } catch (...) {
        // a thread's failure ends the thread, never the program
    }
    try {
        DoTerminate();
    } catch (...) {
    }
    // Set last, so Finished() turns true only after DoTerminate has ended too.
    finished_ = true;
}

void TThread::WaitFor()
{
    std::lock_guard<std::mutex> guard(joinMutex_);
    // The lock lets one caller join; the next finds the thread no longer joinable. A thread cannot
    // join itself, hence the id test.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}
