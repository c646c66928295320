// libFuzzer entry for the reading path of record.sav: any file of up to 400 bytes is cut into
// the five places as the record file reads them, decoded, and turned into the window's texts.

#include "scores/HighScores.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 400)
        return 0;
    for (int place = 0; place < PlaceCount; ++place) {
        RecordFile::Record bytes{};
        const std::size_t offset = std::size_t(place) * RecordFile::RecordLength;
        if (offset + RecordFile::RecordLength <= size)
            std::memcpy(bytes.data(), data + offset, RecordFile::RecordLength);
        const PhbRecord record = DecodePhbRecord(bytes);
        const PhbRowText text = RowText(record);
        if (record.Name.size() != NameLength)
            std::abort();
        if (!std::isfinite(record.Date) && !text.Date.isEmpty())
            std::abort();
        if (DecodePhbRecord(EncodePhbRecord(record)).Name.size() != NameLength)
            std::abort();
    }
    return 0;
}
