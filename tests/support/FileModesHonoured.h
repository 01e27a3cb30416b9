// File modes as a user who is not root meets them, for the calling thread while the object lives:
// a test run as root gives up the capabilities that let it write, create in and read past any
// folder or file whatever its mode (they stay permitted and come back with the object's end). As
// a user who is not root there is nothing to give up. Active() is false when root could not give
// them up; the test then says it skipped.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class FileModesHonoured {
public:
    FileModesHonoured()
    {
        if (::geteuid() != 0) {
            active_ = true;
            return;
        }
        if (!Get(saved_)) return;
        __user_cap_data_struct lowered[_LINUX_CAPABILITY_U32S_3];
        for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i) lowered[i] = saved_[i];
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            lowered[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
        dropped_ = Set(lowered);
        active_ = dropped_;
    }
    ~FileModesHonoured()
    {
        if (dropped_) Set(saved_);
    }
    FileModesHonoured(const FileModesHonoured&) = delete;
    FileModesHonoured& operator=(const FileModesHonoured&) = delete;

    bool Active() const { return active_; }

private:
    static bool Get(__user_cap_data_struct* data)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &header, data) == 0;
    }
    static bool Set(__user_cap_data_struct* data)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    __user_cap_data_struct saved_[_LINUX_CAPABILITY_U32S_3] = {};
    bool dropped_ = false;
    bool active_ = false;
};
