// clsFieldStorage: the stored byte form of one value of each element type, on files and in
// buffers. Numbers are little-endian fixed width (bool and char 1, short 2, int and float 4,
// double and unsigned 64-bit 8, amount 16: scaled value, decimal count, 4 zero bytes). A text is
// a varint length and its bytes. A date is, on files, a text of its 8 packed bytes (empty for the
// null date) and, in buffers, the 8 packed bytes alone. With a non-zero key each value's bytes,
// never a length prefix, pass through the keyed transform as one block of their own.
#pragma once

#include "clsFile.h"
#include "clsString.h"

#include <cstdint>

namespace ortanis {

class clsFieldStorage {
public:
    // True when the whole value was read; a failed fixed-width read leaves value as it was.
    static bool ReadFromFile(uint64_t key, quilbase::clsFile& file, bool& value);
    static bool ReadFromFile(uint64_t key, quilbase::clsFile& file, char& value);
    static bool ReadFromFile(uint64_t key, quilbase::clsFile& file, short& value);
    static bool ReadFromFile(uint64_t key, quilbase::clsFile& file, int& value);
    static bool ReadFromFile(uint64_t key, quilbase::clsFile& file, float& value);
    static bool ReadFromFile(uint64_t key, quilbase::clsFile& file, double& value);
    static bool ReadFromFile(uint64_t key, quilbase::clsFile& file, uint64_t& value);
    static bool ReadFromFile(uint64_t key, quilbase::clsFile& file, quilbase::clsCurrency& value);
    // Raises "clsString: length overflow!" for a stored length above kMaxStringLength.
    static bool ReadFromFile(uint64_t key, quilbase::clsFile& file, quilbase::clsString& value);
    // Reads the legacy 4-byte day number while clsFile::LegacyDates is set.
    static bool ReadFromFile(uint64_t key, quilbase::clsFile& file, quilbase::clsDateTime& value);
    // A stored text straight into the room bytes at out: its length, or -1 when it is longer and
    // went into longer instead. Raises as ReadFromFile does.
    static int ReadTextInto(const quilbase::clsKeyStreamHead& keys, quilbase::clsFile& file, char* out, int room,
                            quilbase::clsString& longer);
    // A fixed-width value read as ReadFromFile reads it, under a key whose stream head is made.
    template <typename T>
    static bool ReadFixedFromFile(const quilbase::clsKeyStreamHead& keys, quilbase::clsFile& file, T& value);

    static bool WriteToFile(uint64_t key, quilbase::clsFile& file, const bool& value);
    static bool WriteToFile(uint64_t key, quilbase::clsFile& file, const char& value);
    static bool WriteToFile(uint64_t key, quilbase::clsFile& file, const short& value);
    static bool WriteToFile(uint64_t key, quilbase::clsFile& file, const int& value);
    static bool WriteToFile(uint64_t key, quilbase::clsFile& file, const float& value);
    static bool WriteToFile(uint64_t key, quilbase::clsFile& file, const double& value);
    static bool WriteToFile(uint64_t key, quilbase::clsFile& file, const uint64_t& value);
    static bool WriteToFile(uint64_t key, quilbase::clsFile& file, const quilbase::clsCurrency& value);
    // Refuses a text longer than kMaxStringLength, which no reader would accept.
    static bool WriteToFile(uint64_t key, quilbase::clsFile& file, const quilbase::clsString& value);
    static bool WriteToFile(uint64_t key, quilbase::clsFile& file, const quilbase::clsDateTime& value);

    static void AppendToBuffer(uint64_t key, quilbase::clsString& buffer, const bool& value);
    static void AppendToBuffer(uint64_t key, quilbase::clsString& buffer, const char& value);
    static void AppendToBuffer(uint64_t key, quilbase::clsString& buffer, const short& value);
    static void AppendToBuffer(uint64_t key, quilbase::clsString& buffer, const int& value);
    static void AppendToBuffer(uint64_t key, quilbase::clsString& buffer, const float& value);
    static void AppendToBuffer(uint64_t key, quilbase::clsString& buffer, const double& value);
    static void AppendToBuffer(uint64_t key, quilbase::clsString& buffer, const uint64_t& value);
    static void AppendToBuffer(uint64_t key, quilbase::clsString& buffer, const quilbase::clsCurrency& value);
    static void AppendToBuffer(uint64_t key, quilbase::clsString& buffer, const quilbase::clsString& value);
    static void AppendToBuffer(uint64_t key, quilbase::clsString& buffer, const quilbase::clsDateTime& value);
    // The text of the n bytes at data, as AppendToBuffer appends a text holding them.
    static void AppendToBuffer(uint64_t key, quilbase::clsString& buffer, const char* data, int n);

    // The bytes WriteToFile writes, put at out; the count put. out must have room for
    // kMaxFixedForm bytes, or for a text 5 more than its length.
    static constexpr int kMaxFixedForm = 16;
    static int PutFileForm(uint64_t key, char* out, const bool& value);
    static int PutFileForm(uint64_t key, char* out, const char& value);
    static int PutFileForm(uint64_t key, char* out, const short& value);
    static int PutFileForm(uint64_t key, char* out, const int& value);
    static int PutFileForm(uint64_t key, char* out, const float& value);
    static int PutFileForm(uint64_t key, char* out, const double& value);
    static int PutFileForm(uint64_t key, char* out, const uint64_t& value);
    static int PutFileForm(uint64_t key, char* out, const quilbase::clsCurrency& value);
    static int PutFileForm(uint64_t key, char* out, const quilbase::clsDateTime& value);
    // A text of the n bytes at data.
    static int PutFileForm(uint64_t key, char* out, const char* data, int n);
    // A varint of at most 5 bytes.
    static int PutVarUInt(char* out, uint32_t value);

    // Returns the bytes taken from data. extent 0: the caller does not know the value's size and
    // vouches that data holds a whole value; extent > 0: a value needing more is not read; a
    // negative extent reads nothing. A value not read is left as it was and 0 is returned, as for
    // a text longer than kMaxStringLength or with a malformed length.
    static int ReadFromBuffer(uint64_t key, const char* data, bool& value, int extent = 0);
    static int ReadFromBuffer(uint64_t key, const char* data, char& value, int extent = 0);
    static int ReadFromBuffer(uint64_t key, const char* data, short& value, int extent = 0);
    static int ReadFromBuffer(uint64_t key, const char* data, int& value, int extent = 0);
    static int ReadFromBuffer(uint64_t key, const char* data, float& value, int extent = 0);
    static int ReadFromBuffer(uint64_t key, const char* data, double& value, int extent = 0);
    static int ReadFromBuffer(uint64_t key, const char* data, uint64_t& value, int extent = 0);
    static int ReadFromBuffer(uint64_t key, const char* data, quilbase::clsCurrency& value, int extent = 0);
    static int ReadFromBuffer(uint64_t key, const char* data, quilbase::clsString& value, int extent = 0);
    static int ReadFromBuffer(uint64_t key, const char* data, quilbase::clsDateTime& value, int extent = 0);
    // A 32-bit varint (at most 5 bytes, never past a positive extent); the bytes taken, 0 when
    // it is cut short.
    static int ReadVarUInt(const char* data, uint32_t& value, int extent = 0);
};

} // namespace ortanis
