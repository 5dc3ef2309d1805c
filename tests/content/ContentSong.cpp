/*
 * Reads an XM module through the engine's VxXmReader and turns it into an XmSong: the non-empty
 * cells in playing order, each with the time its row plays. reader.read hands each decoded cell to
 * a CellCollector, which files cells by pattern, counts them and keeps the first problem it meets.
 * readXm then checks the header values, truncation and each pattern's cell count, and expands the
 * order list into timed cells.
 */
#include "ContentSong.h"

#include "platform/audio/VxXmReader.h"

namespace {

// Keeps each pattern's non-empty cells and finds what the timing cannot follow.
class CellCollector : public IVxXmCellVisitor {
public:
    // Patterns are grown on demand because the visitor can be called before readXm knows the
    // pattern count. Every cell is counted, empty or not, so that readXm can compare the count
    // with rows times channels.
    void visitCell(unsigned pattern, unsigned row, unsigned channel, const VxXmCell& cell) override {
        if (pattern >= patterns.size()) {
            patterns.resize(pattern + 1);
            cellCounts.resize(pattern + 1, 0);
        }
        ++cellCounts[pattern];
        // In XM, effects 0x0B, 0x0D and 0x0F are position jump, pattern break and set speed/tempo.
        // Any of them would break the fixed seconds-per-row timing used below.
        if (cell.effect == 0x0B || cell.effect == 0x0D || cell.effect == 0x0F) {
            fail("speed change or jump in pattern " + std::to_string(pattern));
        }
        if (!(cell.note || cell.instrument || cell.volume || cell.effect || cell.param)) return;
        XmCell kept;
        kept.row = static_cast<int>(row);
        kept.channel = static_cast<int>(channel);
        kept.note = cell.note;
        kept.instrument = cell.instrument;
        kept.volume = cell.volume;
        kept.effect = cell.effect;
        kept.param = cell.param;
        patterns[pattern].push_back(kept);
    }
    // A non-zero bytesLeft at the end of a pattern is recorded as a failure.
    void visitPatternEnd(unsigned pattern, size_t bytesLeft) override {
        if (bytesLeft != 0) fail("pattern " + std::to_string(pattern) + " has bytes left over");
    }
    // Keeps only the first failure, so the reason reported is the earliest problem met.
    void fail(const std::string& reason) {
        if (error.empty()) error = reason;
    }

    std::vector<std::vector<XmCell>> patterns;
    std::vector<unsigned> cellCounts;
    std::string error;
};

}  // namespace

bool readXm(const std::vector<uint8_t>& bytes, XmSong& song, std::string& error) {
    song = XmSong();
    CellCollector collector;
    VxXmReader reader;
    if (!reader.read(bytes.data(), bytes.size(), &collector)) {
        error = reader.getError();
        return false;
    }
    const unsigned channels = reader.getChannelCount();
    if (reader.getOrderCount() == 0 || channels > 32 || reader.getTempo() == 0) {
        error = "bad header values";
        return false;
    }
    // Resized to the header's pattern count so that patterns that sent no cells still have empty
    // entries, and indexing by p below stays in range.
    collector.patterns.resize(reader.getPatternCount());
    collector.cellCounts.resize(reader.getPatternCount(), 0);
    if (reader.isTruncated()) {
        error = "patterns cut short";
        return false;
    }
    for (unsigned p = 0; p < reader.getPatternCount() && collector.error.empty(); ++p) {
        // Every cell of every row must have been visited, empty ones included; a pattern of 64
        // rows on 8 channels needs 512.
        if (collector.cellCounts[p] != reader.getRowCount(p) * channels)
            collector.fail("pattern " + std::to_string(p) + " has fewer cells than rows");
    }
    if (!collector.error.empty()) {
        error = collector.error;
        return false;
    }
    song.channels = static_cast<int>(channels);
    song.patterns = static_cast<int>(reader.getPatternCount());
    song.instruments = static_cast<int>(reader.getInstrumentCount());
    song.speed = static_cast<int>(reader.getSpeed());
    song.bpm = static_cast<int>(reader.getTempo());
    // An XM tick lasts 2.5 / bpm seconds and a row lasts speed ticks, so at speed 6 and bpm 125 a
    // row is 0.12 s.
    double secondsPerRow = song.speed * 2.5 / song.bpm;
    long rowsBefore = 0;
    for (unsigned i = 0; i < reader.getOrderCount(); ++i) {
        const unsigned p = reader.getOrder(i);
        if (p >= reader.getPatternCount()) {
            error = "order " + std::to_string(i) + " names a missing pattern";
            return false;
        }
        song.order.push_back(static_cast<int>(p));
        for (XmCell cell : collector.patterns[p]) {
            cell.order = static_cast<int>(i);
            // rowsBefore counts the rows of all earlier orders. With a 64-row pattern in order 0,
            // a cell on row 4 of order 1 plays at (64 + 4) × 0.12 = 8.16 s.
            cell.seconds = (rowsBefore + cell.row) * secondsPerRow;
            song.cells.push_back(cell);
        }
        rowsBefore += reader.getRowCount(p);
    }
    song.seconds = rowsBefore * secondsPerRow;
    return true;
}
