// Bytes of a file read front to back in large chunks, or of a buffer, so that
// decoders take their records from one window without a read per record.
#pragma once

#include "qdexport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class QD_API TByteSource {
public:
    static constexpr size_t kDefaultChunk = size_t(4) << 20;

    // Opens a file for reading (others may still be writing it); throws
    // Exception naming the file when it cannot be opened.
    static TByteSource FromFile(const std::string& path, size_t chunk = kDefaultChunk);
    // A buffer that must outlive the source.
    static TByteSource FromBytes(std::string_view bytes);

    TByteSource(TByteSource&& other) noexcept;
    TByteSource& operator=(TByteSource&&) = delete;
    ~TByteSource();

    // Makes at least n bytes available at the current position; false when the
    // data ends first (what is left stays available). Throws Exception on a read error.
    bool Ensure(size_t n);
    std::string_view Available() const { return FView.substr(FPos); }
    void Advance(size_t n) { FPos += n < FView.size() - FPos ? n : FView.size() - FPos; }
    // Bytes in the data: the file's size when it was opened, or the buffer's.
    uint64_t Size() const { return FSize; }
    // Bytes consumed so far.
    uint64_t Position() const { return FConsumed + FPos; }

private:
    TByteSource() = default;
    bool Refill(size_t n);

    int FFd = -1;
    std::string FPath;
    std::unique_ptr<char[]> FBuf;  // left uninitialised: filled by reads only
    size_t FCap = 0;
    std::string_view FView;  // the current window of the data
    size_t FPos = 0;  // position in FView
    uint64_t FConsumed = 0;  // bytes before FView
    uint64_t FSize = 0;
    bool FEof = false;
};
