#include "ByteSource.h"

#include "Exception.h"
#include "FileIO.h"
#include "Text.h"
#include "Translate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The chunk buffer of the last file this thread read, kept for the next one: a
// fresh 4 MB buffer costs a thousand page faults each time it is first filled.
struct TSpareBuffer {
    std::unique_ptr<char[]> Buf;
    size_t Cap = 0;
};
thread_local TSpareBuffer spare;
constexpr size_t kMaxSpare = size_t(16) << 20;

}  // namespace

TByteSource TByteSource::FromFile(const std::string& path, size_t chunk) {
    TByteSource s;
    s.FPath = path;
    s.FFd = OpenFileForLoading(path, s.FSize);
    // A small file is read in one go; a big one a chunk at a time.
    s.FCap = std::max<size_t>(std::min<uint64_t>(chunk, s.FSize + 1), 4096);
    if (spare.Buf && spare.Cap >= s.FCap) {
        s.FBuf = std::move(spare.Buf);
        s.FCap = spare.Cap;
        spare.Cap = 0;
    } else {
        s.FBuf.reset(new char[s.FCap]);
    }
    s.FView = std::string_view(s.FBuf.get(), 0);
    return s;
}

TByteSource TByteSource::FromBytes(std::string_view bytes) {
    TByteSource s;
    s.FView = bytes;
    s.FSize = bytes.size();
    s.FEof = true;
    return s;
}

TByteSource::TByteSource(TByteSource&& o) noexcept
    : FFd(o.FFd),
      FPath(std::move(o.FPath)),
      FBuf(std::move(o.FBuf)),
      FCap(o.FCap),
      FView(o.FView),
      FPos(o.FPos),
      FConsumed(o.FConsumed),
      FSize(o.FSize),
      FEof(o.FEof) {
    o.FFd = -1;
}

TByteSource::~TByteSource() {
    if (FFd >= 0) close(FFd);
    if (FBuf && FCap > spare.Cap && FCap <= kMaxSpare) {
        spare.Buf = std::move(FBuf);
        spare.Cap = FCap;
    }
}

bool TByteSource::Ensure(size_t n) {
    if (FView.size() - FPos >= n) return true;
    return Refill(n);
}

bool TByteSource::Refill(size_t n) {
    if (FFd < 0 || FEof) return false;
    // Keep the unread rest at the front of the buffer (a bigger one if n needs
    // it), then fill up behind it.
    size_t rest = FView.size() - FPos;
    if (n > FCap) {
        std::unique_ptr<char[]> bigger(new char[n]);
        std::memcpy(bigger.get(), FView.data() + FPos, rest);
        FBuf = std::move(bigger);
        FCap = n;
    } else {
        std::memmove(FBuf.get(), FView.data() + FPos, rest);
    }
    FConsumed += FPos;
    FPos = 0;
    size_t have = rest;
    while (have < FCap) {
        ssize_t got = read(FFd, FBuf.get() + have, FCap - have);
        if (got < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            FView = std::string_view(FBuf.get(), have);
            throw Exception(FormatText(_("Не удаётся прочитать файл \"%s\": %s"), FPath, std::strerror(err)));
        }
        if (got == 0) {
            FEof = true;
            break;
        }
        have += size_t(got);
    }
    FView = std::string_view(FBuf.get(), have);
    // A file that keeps growing while it is read must not be read without end.
    if (FConsumed + have > LoadSizeBound())
        throw Exception(
            FormatText(_("Не удаётся прочитать файл \"%s\": %s"), FPath, _("он растёт во время чтения")));
    if (FConsumed + have > FSize) FSize = FConsumed + have;  // the file grew meanwhile
    return have >= n;
}
