// A run file's bytes in memory: both record readers take any content without
// crashing, hand over only whole records and stop inside the data, and a
// header rewrite keeps every record and puts exactly its own lines in place.
#include "RunFile.h"

#include <cstdlib>

namespace {

struct TCount {
    size_t Records = 0, Bytes = 0;
    void Expect(size_t) {}
    void Record(std::string_view data) {
        ++Records;
        Bytes += data.size();
    }
    void Columns(std::string_view data) { Bytes += data.size(); }
};

TCount Read(std::string_view s, bool old, TRunRead& end) {
    TByteSource source = TByteSource::FromBytes(s);
    TCount count;
    end = ReadRunRecords(source, old, count);
    if (end.Stop > s.size() || count.Bytes > s.size()) std::abort();
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view s(reinterpret_cast<const char*>(data), size);
    TRunRead end;
    TCount old = Read(s, true, end);
    if (old.Records != size / kOldRecordSize || end.Stop != old.Records * kOldRecordSize) std::abort();
    TCount before = Read(s, false, end);

    std::string out;
    if (!RewriteRunHeader(s, {{"a", "1"}, {"b", "2"}}, out)) std::abort();
    TRunRead endAfter;
    TCount after = Read(out, false, endAfter);
    if (after.Records != before.Records || endAfter.End != end.End) std::abort();
    int lines = 0;
    TByteSource source = TByteSource::FromBytes(out);
    ForEachRunHeaderLine(source, [&](std::string_view name, std::string_view value) {
        bool expected = (lines == 0 && name == "a" && value == "\"1\"") ||
                        (lines == 1 && name == "b" && value == "\"2\"");
        if (!expected) std::abort();
        ++lines;
    });
    if (lines != 2) std::abort();
    return 0;
}
