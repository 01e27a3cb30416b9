// The credentials an archive's login is checked against. They live outside every archive, in
// the program's settings folder, one line a user: the name, a tab, and an Argon2id hash in the
// form crypto_pwhash_str writes. A missing or unreadable file accepts nobody. Passwords are
// compared only through the hash and never kept.
#pragma once

#include "clsString.h"

#include <string>

class clsCredentials {
public:
    explicit clsCredentials(const quilbase::clsString& path) : path_(path) {}
    virtual ~clsCredentials() = default;

    // True only when the file holds the user and the password matches its hash. A name the file
    // does not hold costs the same one hash as a wrong password (the password is checked against
    // the first entry's hash and refused whatever the outcome), so the time a refusal takes does
    // not tell which names exist.
    bool Accepts(const quilbase::clsString& user, const quilbase::clsString& password) const;

    // $XDG_CONFIG_HOME/Quil/Mibo/credentials ($XDG_CONFIG_HOME defaults to ~/.config).
    static quilbase::clsString DefaultPath();
    // Accepts, for the file at path.
    static bool Verify(const quilbase::clsString& path, const quilbase::clsString& user,
                       const quilbase::clsString& password);
    // The work a new hash takes. The program writes Interactive; Minimum is libsodium's floor,
    // for tests that write entries by the dozen. The hash text carries its own cost, so Verify
    // reads either.
    enum class HashCost { Interactive, Minimum };
    // Writes or replaces the user's line; the file is made with mode 0600 and replaced whole.
    // False for an empty name or one holding a tab or a line end, or when it cannot be written.
    static bool SetPassword(const quilbase::clsString& path, const quilbase::clsString& user,
                            const quilbase::clsString& password, HashCost cost = HashCost::Interactive);

protected:
    // One run of the hash: the password against a hash in crypto_pwhash_str's form.
    virtual bool HashMatches(const std::string& hash, const quilbase::clsString& password) const;

private:
    quilbase::clsString path_;
};
