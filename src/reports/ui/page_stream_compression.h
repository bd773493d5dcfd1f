// The zlib level of the page streams Qt's PDF writer compresses. Qt compresses every
// page's content at zlib's default level (6) and offers no setting; at that level the
// compression is about a third of the time a report's PDF takes. A thread that draws
// PDF pages sets a faster level for itself while it draws: the streams decode to the
// same page content, only their bytes (and the file's size) differ.
//
// This works by providing zlib's deflateInit_ in the program itself, so that Qt's calls
// reach it first: it starts the stream exactly as zlib's own does (deflateInit2_ with
// zlib's default window and memory level), at the level the calling thread set, or at
// the level the caller asked for on every other thread and outside a scope. Nothing
// else in the program changes.
#pragma once

namespace mireva::ui {

// zlib's level 1: about twice as fast as the default on page streams, which come out
// about 40 % larger. Qt's own is zlib's default, Z_DEFAULT_COMPRESSION (-1, level 6).
inline constexpr int kFastPageStreamLevel = 1;
inline constexpr int kQtPageStreamLevel = -1;

// While alive, every zlib deflate stream this thread starts uses `level` (0 stores,
// 1 … 9), whatever level its caller asked for. Scopes nest; the inner one wins.
class ScopedDeflateLevel {
public:
    explicit ScopedDeflateLevel(int level);
    ~ScopedDeflateLevel();
    ScopedDeflateLevel(const ScopedDeflateLevel&) = delete;
    ScopedDeflateLevel& operator=(const ScopedDeflateLevel&) = delete;

private:
    int previous_;
};

}  // namespace mireva::ui
