#include "panel/worksheet_history.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

#include "core/file_io.h"
#include "panel/line_delta.h"

namespace mireva {

namespace fs = std::filesystem;

struct WorksheetHistory::Held {
    explicit Held(std::string text) : bytes(std::move(text)), index(indexText(bytes)) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    const std::string bytes;
    IndexedText index;  // views into `bytes`
};

const char* editKindName(EditKind kind) {
    switch (kind) {
        case EditKind::Offset:
            return "オフセット";
        case EditKind::MoveUp:
            return "UP";
        case EditKind::MoveDown:
            return "DOWN";
        case EditKind::Move:
            return "移動";
        case EditKind::Delete:
            return "行の削除";
        case EditKind::Round:
            return "四捨五入";
        case EditKind::Reset:
            return "リセット";
    }
    return "";
}

WorksheetHistory::WorksheetHistory(fs::path folder) : WorksheetHistory(std::move(folder), Limits{}) {}

WorksheetHistory::WorksheetHistory(fs::path folder, Limits limits) : folder_(std::move(folder)), limits_(limits) {
    // Snapshots left behind by a run that ended abnormally belong to no history.
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

WorksheetHistory::~WorksheetHistory() {
    clear();
    finishDisposal();
    std::error_code ec;
    fs::remove(folder_, ec);  // only when empty
}

void WorksheetHistory::finishDisposal() {
    if (disposal_.joinable()) disposal_.join();
}

void WorksheetHistory::disposeOf(State state, std::unique_ptr<Held> held) {
    finishDisposal();
    // Where the system lets an open file's name go (not Windows), the name goes now and
    // the file, with its cached pages, when the thread closes it; elsewhere it goes here.
    std::FILE* open = openFile(state.file, "rb");
    std::error_code ec;
    fs::remove(state.file, ec);
    if (open && ec) {
        std::fclose(open);
        open = nullptr;
        fs::remove(state.file, ec);
    }
    const auto release = [](std::FILE* file, std::unique_ptr<Held> text) {
        if (file) std::fclose(file);
        text.reset();
    };
    try {
        disposal_ = std::thread(release, open, std::move(held));
    } catch (const std::system_error&) {
        if (open) std::fclose(open);  // no thread to be had: here and now
    }
}

void WorksheetHistory::clear() {
    finishDisposal();
    std::error_code ec;
    if (hasCurrent_) fs::remove(current_.file, ec);
    for (const Step& s : steps_) fs::remove(s.file, ec);
    hasCurrent_ = false;
    current_ = {};
    held_.reset();
    steps_.clear();
    cursor_ = 0;
    dropped_ = 0;
}

std::uintmax_t WorksheetHistory::bytesOnDisk() const {
    std::uintmax_t total = hasCurrent_ ? current_.size : 0;
    for (const Step& s : steps_) total += s.size;
    return total;
}

bool WorksheetHistory::keep(const fs::path& worksheet, State& state, std::string* error) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    state.file = folder_ / ("state_" + std::to_string(++serial_) + ".csv");
    fs::remove(state.file, ec);
    ec.clear();
    fs::create_hard_link(worksheet, state.file, ec);
    if (ec && !copyFileReplacing(worksheet, state.file, error)) {
        fs::remove(state.file, ec);
        return false;
    }
    state.size = fs::file_size(state.file, ec);
    if (ec) {
        if (error) *error = pathToUtf8(state.file) + ": " + ec.message();
        fs::remove(state.file, ec);
        return false;
    }
    return true;
}

bool WorksheetHistory::prepare(const fs::path& worksheet, std::string* error) {
    if (hasCurrent_) {
        // The worksheet is the current state unless something wrote it behind the
        // history's back; then the history cannot lead to it and starts anew.
        std::error_code ec1, ec2;
        const std::uintmax_t size = fs::file_size(worksheet, ec1);
        if (!ec1 && fs::exists(current_.file, ec2) && size == current_.size) return true;
        clear();
    }
    State first;
    if (!keep(worksheet, first, error)) return false;
    current_ = std::move(first);
    held_.reset();
    hasCurrent_ = true;
    cursor_ = 0;
    return true;
}

bool WorksheetHistory::readCurrent(std::string& bytes, std::string& error) const {
    if (!readWholeFile(current_.file, bytes)) {
        error = pathToUtf8(current_.file) + ": " + std::strerror(errno);
        return false;
    }
    if (bytes.size() != current_.size) {
        error = pathToUtf8(current_.file) + ": the kept state was changed";
        return false;
    }
    return true;
}

namespace {

bool writeWhole(const fs::path& file, std::string_view a, std::string_view b, std::string* error) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(openFile(file, "wb"), &std::fclose);
    bool ok = out != nullptr;
    if (ok) ok = std::fwrite(a.data(), 1, a.size(), out.get()) == a.size();
    if (ok) ok = std::fwrite(b.data(), 1, b.size(), out.get()) == b.size();
    if (out) ok = std::fclose(out.release()) == 0 && ok;
    if (!ok && error) *error = pathToUtf8(file) + ": " + std::strerror(errno);
    return ok;
}

}  // namespace

void WorksheetHistory::dropStep(size_t index) {
    std::error_code ec;
    fs::remove(steps_[index].file, ec);
    steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(index));
}

bool WorksheetHistory::record(EditKind kind, const fs::path& worksheet, PanelView before, PanelView after,
                              std::string* error) {
    if (!hasCurrent_) {
        if (error) *error = "no state before the edit";
        return false;
    }
    // A new edit after undoing: the undone steps cannot be redone any more.
    while (steps_.size() > cursor_) dropStep(steps_.size() - 1);

    // The new state is linked first and read through its link, which no writer changes:
    // the bytes held are the bytes kept.
    State next;
    std::string failure;
    const auto fail = [&](const std::string& what) {
        if (error) *error = what;
        std::error_code ec;
        if (!next.file.empty()) fs::remove(next.file, ec);
        clear();
        return false;
    };
    if (!keep(worksheet, next, &failure)) return fail(failure);
    std::string editedBytes;
    if (!readWholeFile(next.file, editedBytes)) return fail(pathToUtf8(next.file) + ": " + std::strerror(errno));
    if (editedBytes.size() != next.size) return fail(pathToUtf8(next.file) + ": the kept state was changed");
    if (!held_) {
        std::string oldBytes;
        if (!readCurrent(oldBytes, failure)) return fail(failure);
        held_ = std::make_unique<Held>(std::move(oldBytes));
    }
    auto edited = std::make_unique<Held>(std::move(editedBytes));
    edited->index.crc = textCrcOnTwoCores(edited->bytes);

    // The step: the new worksheet against the state before it, and back, on the two cores.
    // The way back reuses the current state's CRC when known; the new state's, computed
    // above in two halves, is reused by the next step in turn.
    std::string back;
    std::thread backward;
    try {
        backward = std::thread([&] { back = encodeLineDelta(edited->index, held_->index); });
    } catch (const std::system_error&) {
        back = encodeLineDelta(edited->index, held_->index);  // no thread to be had: one after the other
    }
    const std::string forward = encodeLineDelta(held_->index, edited->index);
    if (backward.joinable()) backward.join();
    Step step{kind, std::move(before), std::move(after), {}, forward.size() + back.size(), forward.size()};
    step.file = folder_ / ("step_" + std::to_string(++serial_) + ".delta");

    if (!writeWhole(step.file, forward, back, &failure)) {
        std::error_code ec;
        fs::remove(step.file, ec);
        return fail(failure);
    }
    disposeOf(std::move(current_), std::move(held_));
    current_ = std::move(next);
    held_ = std::move(edited);
    steps_.push_back(std::move(step));
    cursor_ = steps_.size();
    trim();
    return true;
}

void WorksheetHistory::trim() {
    const auto over = [this] { return steps_.size() > limits_.maxSteps || bytesOnDisk() > limits_.maxBytes; };
    while (steps_.size() > 1 && cursor_ > 1 && over()) {
        dropStep(0);
        --cursor_;
        ++dropped_;
    }
}

bool WorksheetHistory::rebuild(int direction, std::string& bytes, std::uint32_t& crc, std::string& error) const {
    const Step& step = steps_[direction < 0 ? cursor_ - 1 : cursor_];
    std::string here;
    if (!readCurrent(here, error)) return false;
    std::string both;
    if (!readWholeFile(step.file, both)) {
        error = pathToUtf8(step.file) + ": " + std::strerror(errno);
        return false;
    }
    if (both.size() != step.size) {
        error = pathToUtf8(step.file) + ": the step was changed";
        return false;
    }
    const std::string_view delta = direction < 0 ? std::string_view(both).substr(step.forwardSize)
                                                 : std::string_view(both).substr(0, step.forwardSize);
    if (!applyLineDelta(indexText(here), delta, bytes, &error, &crc)) {
        error = pathToUtf8(step.file) + ": " + error;
        return false;
    }
    return true;
}

HistoryMove WorksheetHistory::move(int direction, const WorksheetFiles& files) {
    HistoryMove move;
    std::string bytes;
    std::uint32_t crc = 0;
    if (!rebuild(direction, bytes, crc, move.error)) return move;
    if (!replaceFileContent(files.worksheet, bytes, &move.error)) return move;

    const Step& step = direction < 0 ? steps_[cursor_ - 1] : steps_[cursor_];
    move.done = true;
    move.view = direction < 0 ? step.before : step.after;
    move.summaryChanged = !(step.before.summary == step.after.summary);

    // The worksheet now holds the neighbouring state: it becomes the current one.
    State next;
    std::string error;
    if (!keep(files.worksheet, next, &error)) {
        clear();  // the worksheet is right, but the history can no longer lead away from it
        return move;
    }
    disposeOf(std::move(current_), std::move(held_));
    current_ = std::move(next);
    // The bytes just written are the new current state's, with the CRC they were checked
    // against: the next step is made from them without reading or summing them again.
    held_ = std::make_unique<Held>(std::move(bytes));
    held_->index.crc = crc;
    if (direction < 0) {
        --cursor_;
    } else {
        ++cursor_;
    }
    return move;
}

HistoryMove WorksheetHistory::undo(const WorksheetFiles& files) {
    if (!canUndo()) {
        HistoryMove move;
        move.error = "nothing to undo";
        return move;
    }
    return move(-1, files);
}

HistoryMove WorksheetHistory::redo(const WorksheetFiles& files) {
    if (!canRedo()) {
        HistoryMove move;
        move.error = "nothing to redo";
        return move;
    }
    return move(+1, files);
}

}  // namespace mireva
