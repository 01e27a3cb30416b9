// Where an archive component sends its operation log: one line of text per operation. The TCP
// client of the remote archive implements it; until one is configured no log is sent at all.
#pragma once

#include "clsString.h"

class TOrtanisLogClient {
public:
    virtual ~TOrtanisLogClient() = default;
    virtual bool Connected() const = 0;
    // Sends the text's bytes as they are; 0 when nothing was sent.
    virtual int SendMessage(const quilbase::clsString& text) = 0;
};

// A log client that is never connected.
class TNullLogClient : public TOrtanisLogClient {
public:
    bool Connected() const override { return false; }
    int SendMessage(const quilbase::clsString&) override { return 0; }
};
