// libFuzzer entry for a typed name on its way into record.sav: any text (the input read as
// UTF-16) becomes at most 10 bytes of code page 936 in the record, which read back give a
// name of 10 characters that the typed text starts with, up to characters shown as "?".
#include "scores/HighScores.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString typed =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    const QString name = PhbName(typed);
    if (name.size() != NameLength)
        std::abort();
    PhbRecord record;
    record.Name = typed;
    record.Score = 1;
    const RecordFile::Record bytes = EncodePhbRecord(record);
    // The name field is the 10 bytes before the row count, padded with spaces.
    const PhbRecord back = DecodePhbRecord(bytes);
    if (back.Name.size() != NameLength || back.Score != 1 || back.Lines != 0)
        std::abort();
    // What is stored is what the name prompt's text becomes, and storing it again changes
    // nothing.
    if (back.Name != name || PhbName(back.Name) != back.Name)
        std::abort();
    if (EncodePhbRecord(back) != bytes)
        std::abort();
    return 0;
}
