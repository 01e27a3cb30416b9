/*
 * Loads an external call library, registers one user with it and exchanges requests for replies.
 * Load must succeed before Execute does any work; both of them rely on a user handle above 0
 * meaning a usable library.
 */
#include "clsQuilCall.h"

#include "clsXML.h"

#include <vector>

using quilbase::clsString;

clsQuilCall::~clsQuilCall() { Release(); }

void clsQuilCall::Release()
{
    // The user is freed while the library still exists; resetting first would lose the object to
    // call.
    if (library_ && user_ > 0) library_->CallFreeUser(user_);
    library_.reset();
    user_ = 0;
}

bool clsQuilCall::Load(const clsString& name)
{
    if (library_) return true;
    user_ = 0;
    name_ = name;
    if (!loader_) return false;
    try {
        library_ = loader_(name);
        if (!library_) return false;
        user_ = library_->CallRegisterUser();
    } catch (...) {
        // An exception counts as a failed load and takes the same cleanup.
        user_ = 0;
    }
    if (user_ > 0) return true;
    library_.reset();
    user_ = 0;
    return false;
}

bool clsQuilCall::Execute(const quilbase::clsXML& request, clsString& reply)
{
    reply = clsString();
    if (!library_ || user_ <= 0) return true;
    clsString text = request.ToString(clsString(), true);
    text.Scramble(key_);
    if (library_->CallExecute(user_, text.c_str(), text.Length()) != 0) return true;
    std::vector<char> piece;
    for (;;) {
        const int size = library_->CallGetBufferSize(user_);
        // The library writes the whole announced size: never hand it a smaller buffer.
        piece.assign(static_cast<size_t>(size > 0 ? size : 0) + 1, 0);
        if (library_->CallPopBuffer(user_, piece.data()) != 0) break;
        if (size > 0) reply.Append(piece.data(), size);
    }
    return false;
}
