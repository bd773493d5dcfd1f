#include "reports/ui/page_stream_compression.h"

#include <zlib.h>

namespace mireva::ui {

namespace {
constexpr int kAsAsked = -2;  // not Z_DEFAULT_COMPRESSION (-1), which is a level asked for
thread_local int threadLevel = kAsAsked;
}  // namespace

ScopedDeflateLevel::ScopedDeflateLevel(int level) : previous_(threadLevel) { threadLevel = level; }

ScopedDeflateLevel::~ScopedDeflateLevel() { threadLevel = previous_; }

int deflateLevelFor(int asked) { return threadLevel == kAsAsked ? asked : threadLevel; }

}  // namespace mireva::ui

// zlib's deflateInit() is a macro for deflateInit_(); zlib's own deflateInit_() is
// exactly this call with the level asked for.
extern "C" int deflateInit_(z_streamp stream, int level, const char* version, int streamSize) {
    constexpr int kDefaultMemoryLevel = 8;  // zlib's DEF_MEM_LEVEL
    return deflateInit2_(stream, mireva::ui::deflateLevelFor(level), Z_DEFLATED, MAX_WBITS, kDefaultMemoryLevel,
                         Z_DEFAULT_STRATEGY, version, streamSize);
}
