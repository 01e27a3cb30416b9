// The class library's object and component bases. Class names are kept, so a test by class
// name sees the same hierarchy; components own the components created with them as owner and
// destroy them, newest first, when they go.
#pragma once

#include "AnsiString.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
    virtual const char* ClassName() const { return "TObject"; }
    // True when the object's class or one of its ancestors has exactly this name.
    virtual bool ClassNameIsOrInherits(std::string_view name) const { return name == "TObject"; }
};

// Declares a class's name and its parent in the class-name hierarchy.
#define MIBO_CLASS_NAME(Class, Parent)                                                                          \
    const char* ClassName() const override { return #Class; }                                                 \
    bool ClassNameIsOrInherits(std::string_view name) const override                                          \
    {                                                                                                           \
        return name == #Class || Parent::ClassNameIsOrInherits(name);                                          \
    }

// An event handler told which object raised it; empty when none is assigned.
using TNotifyEvent = std::function<void(TObject* sender)>;

enum TOperation { opInsert = 0, opRemove = 1 };

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    MIBO_CLASS_NAME(TComponent, TObject)

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    // Null out of range.
    TComponent* Components(int index) const;

    const AnsiString& Name() const { return name_; }
    void SetName(const AnsiString& name) { name_ = name; }
    intptr_t Tag() const { return tag_; }
    void SetTag(intptr_t tag) { tag_ = tag; }

    // Set from the start of the destructor, before the owned components go: derived classes and
    // the components they notify can tell a dying component from a live one.
    bool IsDestroying() const { return destroying_; }

    // The other component is told (Notification, opRemove) when this one is destroyed, and this
    // one when the other is: a component that keeps a reference to another it does not own asks
    // for it, so the reference never dangles.
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);

protected:
    // A derived destructor calls it first, since its base destructor runs only after its own state
    // is gone.
    void Destroying() { destroying_ = true; }
    // Told when a component is added to or removed from those this one owns.
    virtual void Notification(TComponent* component, TOperation operation);

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    AnsiString name_;
    intptr_t tag_ = 0;
    bool destroying_ = false;
};

// Bytes in memory read and written at a position, as the class library's memory stream.
class TMemoryStream {
public:
    // Writes at the position, growing the stream; the position moves past what was written.
    void Write(const void* buffer, int count);
    // Up to count bytes from the position; the number read.
    int Read(void* buffer, int count);
    const unsigned char* Memory() const { return bytes_.data(); }
    int Size() const { return static_cast<int>(bytes_.size()); }
    int Position() const { return position_; }
    void SetPosition(int position);
    void Clear();
    // The whole stream in place of the file; false, with the cause in errno, when it cannot be
    // written whole (the old file then stays as it was).
    bool SaveToFile(const AnsiString& fileName) const;
    bool LoadFromFile(const AnsiString& fileName);

private:
    std::vector<unsigned char> bytes_;
    int position_ = 0;
};

// The class library's thread. It is always created suspended (a thread started by the base
// constructor would run Execute before the derived constructor had finished); Resume starts it.
// Termination is cooperative: Execute polls Terminated. A derived destructor terminates and
// waits for the thread before its own members go; the base destructor waits as a last resort.
class TThread {
public:
    TThread();
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts the thread the first time; later calls do nothing.
    void Resume();
    void Start() { Resume(); }
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    // Waits for the thread to end; returns at once when it never started or is the caller.
    void WaitFor();
    bool Started() const { return started_; }
    bool Finished() const { return finished_; }

protected:
    virtual void Execute() = 0;
    // Runs on the thread after Execute has returned.
    virtual void DoTerminate() {}

private:
    void Run();

    std::atomic<bool> terminated_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> finished_{false};
    std::mutex joinMutex_;
    std::thread thread_;
};
